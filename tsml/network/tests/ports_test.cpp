// Starting the layer on port tables: which entries are bound, which port an
// application gets, and the start failures.
#include <gtest/gtest.h>

#include "nl_harness.h"

namespace {

const std::string kEntry =
    "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Pelorix\\Parameters\\Nl\\"
    "Port_Table\\Entry";

// A table entry of a virtual port after the B/IP entries of the specs.
std::string with_virtual(const std::vector<nltest::PortSpec>& ports, uint32_t index, uint32_t id,
                         uint32_t dnet) {
    std::string body = nltest::store_body(ports, {{"Hop_Decrement", 2}});
    const std::string count = "\"Num_Entries\"=dword:0000000" + std::to_string(ports.size());
    body.replace(body.find(count), count.size(),
                 "\"Num_Entries\"=dword:0000000" + std::to_string(ports.size() + 1));
    body += kEntry + std::to_string(index) + "]\n\"Port\"=dword:0000000" + std::to_string(id) +
            "\n\"Dnet\"=dword:0000000" + std::to_string(dnet) +
            "\n\"Type\"=dword:00000001\n\"Label\"=\"virt\"\n\n";
    return body;
}

TEST(NlPorts, FirstPhysicalPortForPortIdZeroAndTheRefusals) {
    NL_IN_NETNS();
    // Entry 0 is B/IP on network 1, taken down; entry 1 B/IP on network 2;
    // entry 2 virtual network 5. Port id 0 skips nothing bound but down ports
    // are refused.
    nltest::Stack stack(with_virtual({{1, 1, 1, 0}, {2, 2, 2}}, 2, 5, 5));
    ASSERT_EQ(stack.init_status(), 0u);
    EXPECT_EQ(stack.open_port(0), NL_ST_PORT_NOT_UP);
    EXPECT_EQ(stack.open_port(9), NL_ST_NO_SUCH_PORT);
    NL_PORT* port = nullptr;
    ASSERT_EQ(stack.open_port(2, &port), 0u);
    int32_t id = 0;
    stack.on_worker([&] { id = NlGetPortId(port); });
    EXPECT_EQ(id, 2);
    EXPECT_EQ(stack.open_port(5), 0u) << "a virtual port serves applications";
    const std::string log = stack.log();
    EXPECT_NE(log.find("NL: Used config: Hop_Decrement=2"), std::string::npos);
    EXPECT_NE(log.find("NL: Used config: To_App_Queue=150"), std::string::npos);
    stack.close();
    EXPECT_TRUE(stack.pdus_balanced());
}

TEST(NlPorts, InvalidEntriesAreSkippedAndAnEmptyTableFails) {
    NL_IN_NETNS();
    {
        // The second entry repeats network 1: skipped, the first still serves.
        nltest::Stack stack(nltest::store_body({{1, 1, 1}, {2, 1, 2}}, {}));
        ASSERT_EQ(stack.init_status(), 0u);
        EXPECT_EQ(stack.open_port(2), NL_ST_NO_SUCH_PORT);
        EXPECT_NE(stack.log().find("NL: InitNlPorts: {2}: Port 2: (Nic: '10.0.2.1'): Invalid "
                                   "configuration"),
                  std::string::npos);
    }
    {
        nltest::Stack stack(nltest::store_body({}, {}));
        EXPECT_EQ(stack.init_status(), NL_ST_EMPTY_TABLE);
        EXPECT_NE(stack.log().find("NL: Port table is empty; cannot proceed"), std::string::npos);
    }
    {
        // Only a virtual port: nothing physical to bind.
        nltest::Stack stack(with_virtual({}, 0, 5, 5));
        EXPECT_EQ(stack.init_status(), NL_ST_EMPTY_TABLE);
        EXPECT_NE(stack.log().find("NL: No physical ports binding; cannot proceed"),
                  std::string::npos);
    }
}

} // namespace
