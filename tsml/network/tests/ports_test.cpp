// Starting the layer on port tables: which entries are bound, which port an
// application gets, and the start failures.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "nl_harness.h"
#include "util_timer.h"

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

NADDRESS address(uint8_t remote, uint16_t net, const nltest::Octets& mac) {
    NADDRESS a{};
    a.form = DL_SAP;
    a.remote = remote;
    a.net = net;
    a.mac_len = static_cast<uint8_t>(mac.size());
    std::copy(mac.begin(), mac.end(), a.mac);
    return a;
}

// The address as text with its network, for messages that say what differs.
std::string text(const NADDRESS& a) {
    char out[UTIL_NADDRESS_TEXT];
    UtilNAddressText(&a, out, sizeof out);
    return std::to_string(a.remote) + "/" + std::to_string(a.net) + "/" + out;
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

// An application's APDU for a network of another of this router's ports
// reaches the applications there as a frame from the network would: from the
// sender's network, to their own address or their network's broadcast with
// no network number, which is the only form their link takes.
TEST(NlPorts, ApduForAnotherPortOfTheRouterArrivesAsFromTheNetwork) {
    NL_IN_NETNS();
    nltest::Stack stack(with_virtual({{1, 1, 1}}, 1, 5, 5));
    ASSERT_EQ(stack.init_status(), 0u);
    NL_PORT* bip = nullptr;
    NL_PORT* virt = nullptr;
    ASSERT_EQ(stack.open_port(1, &bip), 0u);
    ASSERT_EQ(stack.open_port(5, &virt), 0u);
    const nltest::Octets bip_mac = nltest::mac_of(1, 1);
    const nltest::Octets room{0x00, 0x02};
    struct Case {
        const char* what;
        NL_PORT* from;
        NADDRESS source, destination; // as the sender gives them
        int port_id;
        NADDRESS arrives_from, arrives_to;
    };
    const Case cases[] = {
        {"to a station of the virtual network", bip, address(0, 0, bip_mac), address(1, 5, room), 5,
         address(1, 1, bip_mac), address(0, 0, room)},
        {"to the virtual network's broadcast", bip, address(0, 0, bip_mac), address(1, 5, {}), 5,
         address(1, 1, bip_mac), address(0, 0, {})},
        {"back to the B/IP port's own address", virt, address(0, 0, room), address(1, 1, bip_mac),
         1, address(1, 5, room), address(0, 0, bip_mac)},
    };
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(stack.transmit(c.from, c.source, c.destination, {0x10, 0x08}), 0u);
        ASSERT_TRUE(stack.wait_delivered(++count));
        const nltest::Delivered d = stack.delivered()[count - 1];
        EXPECT_EQ(d.port_id, c.port_id);
        EXPECT_EQ(text(d.source), text(c.arrives_from));
        EXPECT_EQ(text(d.destination), text(c.arrives_to));
    }
    stack.close();
    EXPECT_TRUE(stack.pdus_balanced());
}

} // namespace
