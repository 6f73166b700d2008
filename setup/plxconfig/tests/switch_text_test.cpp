// The switch readers: the grammar of the service, the unquoted run and the
// number conversion of this library, and quotes doubled on the way out.
#include <gtest/gtest.h>

#include "switch_text.h"

namespace {

using plxcfg::GetSwitchNumber;
using plxcfg::GetSwitchString;
using plxcfg::HasSwitch;

TEST(SwitchText, Numbers) {
    struct Case {
        const char* text;
        const char* name;
        int32_t expected;
    };
    const Case cases[] = {
        {"/UDP:0xBAC0", "UDP", 47808},
        {"-udp:47808", "UDP", 47808},
        {"/UDP:\"47808\"", "UDP", 0}, // a quoted number does not convert
        {"/UDPX:1", "UDP", -7},       // a longer name is another switch
        {"/UDPX:1 /udp:12", "UDP", 12},
        {"/UDP", "UDP", -7},    // present without a value
        {"/UDP:010", "UDP", 8}, // octal, as "%i" reads it
        {"/UDP:abc", "UDP", 0},
        {"/a:1 -b:2 /c:3", "b", 2},
        {"", "UDP", -7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSwitchNumber(c.text, c.name, -7), c.expected) << c.text;
}

TEST(SwitchText, Strings) {
    struct Case {
        const char* text;
        size_t size;
        const char* expected;
        bool found;
    };
    const Case cases[] = {
        {"/name:\"a\"\"b\"", 64, "a\"b", true}, {"/name:\"10.0.0.1\" /x", 64, "10.0.0.1", true},
        {"/name:10.0.0.1", 64, "10", true}, // unquoted: letters, digits and '_'
        {"/name:ab_9-x", 64, "ab_9", true},     {"/name:\"unterminated", 64, "unterminated", true},
        {"/name:\"abcdef\"", 4, "abc", true},   {"/other:\"x\"", 64, "dflt", false},
        {"/name", 64, "dflt", false},
    };
    for (const Case& c : cases) {
        std::string value;
        EXPECT_EQ(GetSwitchString(c.text, "NAME", value, c.size, "dflt"), c.found) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

TEST(SwitchText, PresenceWithOrWithoutValue) {
    EXPECT_TRUE(HasSwitch("/mode:\"9600\" /modem /x", "modem"));
    EXPECT_TRUE(HasSwitch("-server:3", "SERVER"));
    EXPECT_FALSE(HasSwitch("/server_port:80", "server"));
    EXPECT_FALSE(HasSwitch("server:1", "server"));
}

TEST(SwitchText, QuotesInsideAValueAreDoubledAndReadBack) {
    const std::string written = "/host:" + plxcfg::Quoted("a\" b\"") + " /next:2";
    EXPECT_EQ(written, "/host:\"a\"\" b\"\"\" /next:2");
    std::string value;
    ASSERT_TRUE(GetSwitchString(written, "host", value, 256, ""));
    EXPECT_EQ(value, "a\" b\"");
    EXPECT_EQ(GetSwitchNumber(written, "next", 0), 2);
}

} // namespace
