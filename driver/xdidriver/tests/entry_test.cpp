// The plug-in's entry without a stack: the operation codes and their
// answers, the driver description.
#include <gtest/gtest.h>

#include <cstring>

#include "client_test_support.h"
#include "plugin_loader.h"
#include "plx_packed.h"

namespace {

// Loads the plug-in, sends operation codes through its single entry and checks the return value,
// the caller's buffer and the log or stderr text. gtest builds a new fixture per test, so no test
// sees another's directory, plug-in or context. Every test first asserts that loading worked,
// because the calls depend on it.
class Entry : public ::testing::Test {
protected:
    // The driver log's current and earlier sessions.
    std::string driver_logs() const { return dir_.read("BACnetHis.log") + dir_.read("BACnet.log"); }

    // Declared before plugin_, so the directory is created first and destroyed last.
    brxtest::WorkDir dir_;
    xditest::LoadedPlugin plugin_;
    XDI_DRIVER_CONTEXT context_{};
};

TEST_F(Entry, OperationCodesAnswerAsTabled) {
    ASSERT_TRUE(plugin_.loaded()) << plugin_.error();
    alignas(8) unsigned char scratch[64] = {};
    EXPECT_EQ(plugin_.call(&context_, 0, scratch), 2);
    // The exit line carries the number the call returned, so 2 here and 1 for operation 18 need
    // different lines.
    EXPECT_NE(driver_logs().find("XdiwnBac: Exited XdiMain() #2"), std::string::npos);
    EXPECT_EQ(plugin_.call(&context_, 18, scratch), 1);
    EXPECT_NE(driver_logs().find("XdiwnBac: Exited XdiMain() #1"), std::string::npos);
    for (uint32_t empty : {4u, 6u, 8u, 9u, 10u, 12u, 13u, 15u, 17u})
        EXPECT_EQ(plugin_.call(&context_, empty, scratch), 2) << "operation " << empty;
    EXPECT_EQ(plugin_.call(&context_, XDI_OP_WARM_START, nullptr), 0);
    // Tag operations before any start are refused.
    XDI_TAG_DEF def{};
    def.address = "1.AI.3";
    def.tagType = 3;
    EXPECT_EQ(plugin_.call(&context_, XDI_OP_PARSE, &def), 1);
}

// Without a QApplication there is no dialog to show.
TEST_F(Entry, BrowseWithoutAGuiLeavesTheBufferAlone) {
    ASSERT_TRUE(plugin_.loaded()) << plugin_.error();
    char text[256] = "unchanged";
    // browse points at text, so anything written through it would show in the comparison below.
    XDI_BROWSE_TEXT browse{text};
    EXPECT_EQ(plugin_.call(&context_, XDI_OP_BROWSE, &browse), 0);
    EXPECT_STREQ(text, "unchanged");
    EXPECT_EQ(plugin_.call(&context_, XDI_OP_BROWSE, nullptr), 0);
}

TEST_F(Entry, InfoWritesItsFieldsAndLeavesTheRest) {
    ASSERT_TRUE(plugin_.loaded()) << plugin_.error();
    XDI_INFO info;
    // The fill makes unwritten bytes recognizable: a skipped field would hold 0xA5 bytes instead
    // of 82, for instance.
    std::memset(&info, 0xA5, sizeof info);
    // Must exist before the call, or the enter line would be missed.
    brxtest::StderrCapture err;
    EXPECT_EQ(plugin_.call(&context_, XDI_OP_INFO, &info), 0);
    EXPECT_EQ(plxtest::copy(info.value82), 82u);
    ASSERT_NE(plxtest::copy(info.title), nullptr);
    EXPECT_STREQ(info.title, "BACnet Client");
    // Stops the test on null, which strstr must not be given.
    ASSERT_NE(plxtest::copy(info.banner), nullptr);
    EXPECT_NE(std::strstr(info.banner, "BACnet"), nullptr);
    EXPECT_EQ(plxtest::copy(info.value16), 16u);
    EXPECT_EQ(plxtest::copy(info.value2), 2u);
    EXPECT_EQ(plxtest::copy(info.value36), 36u);
    for (unsigned char b : info.reserved)
        EXPECT_EQ(b, 0xA5);
    EXPECT_NE(err.text().find("BACnet: Info, XDIDRIVER, GetXdiInfo enter"), std::string::npos);
}

} // namespace
