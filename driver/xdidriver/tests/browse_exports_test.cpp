// The browse list and the control-tag cross-reference, loaded beside the
// host runtime in the test process, against the host side's service.
#include <cstring>

#include "AllPropPages.h"
#include "brx_sim.h"
#include "client_test_support.h"
#include "driver_host.h"
#include "plugin_loader.h"

namespace {

// Device 12 holds analog-input 1 and a notification class, which is not listed.
const char* const kTree = R"(<?xml version="1.0"?>
<ObjTree RefreshTime="1">
  <Network Id="1">
    <Device Instance="12" Name="Twelve">
      <Type Id="0"><Object Instance="1" Name="Outside"/></Type>
      <Type Id="15"><Object Instance="1" Name="Alarms"/></Type>
    </Device>
  </Network>
</ObjTree>)";

// Calls the plug-in's exported functions directly in the test process instead of through brxhost.
// Members are constructed in the order of their declaration, so the scratch folder in dir_ exists
// before plugin_ is set up, and it is removed only after plugin_ has gone.
class BrowseExports : public xditest::DriverHost {
protected:
    void SetUp() override {
        dir_.write("objtree.xml", kTree);
        BrxSimSetWorkDir(std::filesystem::current_path().c_str());
    }
    brxtest::WorkDir dir_;
    xditest::LoadedPlugin plugin_;
};

TEST_F(BrowseExports, BadRecordsAreLeftUntouched) {
    ASSERT_TRUE(plugin_.loaded()) << plugin_.error();
    EXPECT_EQ(plugin_.browse()(0, nullptr), 1);
    EXPECT_EQ(plugin_.browse_free()(0, nullptr), 1);
    XDI_BROWSE_ENTRY marker{};
    // None of these sizes is accepted, so both calls must return 1 before touching the other
    // fields. The marker lies on the stack: a free that ignored the size would try to release
    // memory that was never allocated.
    for (uint32_t size : {0u, 12u, 24u}) {
        XDI_BROWSE b{size, 77, &marker};
        EXPECT_EQ(plugin_.browse()(0, &b), 1) << size;
        EXPECT_EQ(plugin_.browse_free()(0, &b), 1) << size;
        EXPECT_EQ(b.size, size);
        EXPECT_EQ(b.count, 77u);
        EXPECT_EQ(b.entries, &marker);
    }
}

TEST_F(BrowseExports, ListsTheObjectsOfTheTree) {
    XDI_IN_OWN_NETWORK();
    // The service binds an address that exists only inside the test's own network, so this has to
    // follow the macro.
    start_host_side();
    ASSERT_TRUE(plugin_.loaded()) << plugin_.error();
    // Switches this process to the host side's environment. It has to come before the browse call,
    // which looks for the service from within this process.
    host_side_.env.use();
    XDI_BROWSE b{sizeof(XDI_BROWSE), 0, nullptr};
    ASSERT_EQ(plugin_.browse()(0, &b), 0);
    ASSERT_EQ(b.count, 1u);
    ASSERT_NE(b.entries, nullptr);
    EXPECT_STREQ(b.entries[0].address, "12.AI.1");
    EXPECT_EQ(b.entries[0].tagType, BRX_TYPE_FLOAT);
    // Freeing also clears the count and the pointer, so the record holds no stale address
    // afterwards.
    EXPECT_EQ(plugin_.browse_free()(0, &b), 0);
    EXPECT_EQ(b.count, 0u);
    EXPECT_EQ(b.entries, nullptr);
}

TEST_F(BrowseExports, WithoutTheServiceTheListFails) {
    ASSERT_TRUE(plugin_.loaded()) << plugin_.error();
    host_side_.env.use();
    // The count starts at 5 so that the 0 below proves the failing call wrote it. Code 3 sets this
    // failure apart from the 1 for a bad record.
    XDI_BROWSE b{sizeof(XDI_BROWSE), 5, nullptr};
    EXPECT_EQ(plugin_.browse()(0, &b), 3);
    EXPECT_EQ(b.count, 0u);
}

// The cross-reference reads dmq.ini into its own record: the live settings
// keep their unsaved edits.
TEST_F(BrowseExports, CrossReferenceListsTheControlTags) {
    ASSERT_TRUE(plugin_.loaded()) << plugin_.error();
    AllPropPages stored;
    stored.history.controlTag = "HISTCTL";
    // Three cases: a name the host knows, an empty name, which gets no entry, and a name the host
    // lacks, which stays listed with the id 0xFFFFFFFF.
    stored.general.networkTags = {{"NET5", 5, 0}, {"", 6, 0}, {"UNKNOWN", 7, 0}};
    ASSERT_TRUE(storeAllProp(dir_.file("dmq.ini").c_str(), stored));
    // The simulator numbers tags from 0 in the order they are added: OTHER 0, NET5 1, HISTCTL 2.
    // The ids expected below depend on this order.
    for (const char* name : {"OTHER", "NET5", "HISTCTL"}) {
        BRX_SIM_TAG tag{};
        tag.name = name;
        tag.address = name;
        tag.type = BRX_TYPE_FLOAT;
        tag.driver = 2;
        uint32_t id = 0;
        ASSERT_EQ(BrxSimAddTag(&tag, &id), BRX_OK);
    }
    // Values that differ from the stored file, so that reading the live record, or overwriting it,
    // would show.
    allPropPages.history.controlTag = "LIVE";
    allPropPages.general.networkTags = {{"LIVENET", 9, 4}};

    auto get = plugin_.xref();
    auto release = plugin_.xref_release();
    ASSERT_NE(get, nullptr);
    XDI_XREF_ENTRY* entries = nullptr;
    uint16_t count = 0;
    // Here 1 means success, unlike the browse calls, where success is 0.
    ASSERT_EQ(get(&entries, &count), 1);
    // One history tag and three network tags make four candidates; the empty name drops out, and
    // the history tag comes first.
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(entries[0].name, "HISTCTL");
    EXPECT_EQ(entries[0].tagId, 2u);
    EXPECT_STREQ(entries[1].name, "NET5");
    EXPECT_EQ(entries[1].tagId, 1u);
    EXPECT_STREQ(entries[2].name, "UNKNOWN");
    EXPECT_EQ(entries[2].tagId, 0xFFFFFFFFu);
    EXPECT_EQ(release(entries), 1);
    EXPECT_EQ(release(nullptr), 1);

    EXPECT_EQ(allPropPages.history.controlTag, "LIVE");
    ASSERT_EQ(allPropPages.general.networkTags.size(), 1u);
    EXPECT_EQ(allPropPages.general.networkTags[0].tagName, "LIVENET");
    EXPECT_EQ(allPropPages.general.networkTags[0].hostTagId, 4u);
}

} // namespace
