// B/IP broadcasts between ports and a peer on one subnet, inside a network
// namespace of the test's own.
#include "bip_peer.h"
#include "dl_netns.h"
#include "dl_test_env.h"

namespace {

using dltest::bvll;
using dltest::ipv4;
using dltest::Peer;

constexpr uint16_t kUdp = 47808;

std::string mask(uint32_t entry, const char* text) {
    return dltest::kParams + "\\Nl\\Port_Table\\Entry" + std::to_string(entry) +
           "\\Bip]\n\"This_Subnet_Mask\"=\"" + text + "\"\n\n";
}

class BipBroadcast : public dltest::Frame {
protected:
    static DL_PORT* bind(const char* ip, uint32_t entry) {
        DL_PORT* port = nullptr;
        EXPECT_EQ(DlBind(1, nullptr, ip, "", entry, -1, &port), DL_OK) << ip;
        return port;
    }
    // The next datagram the listener gets that is not one of the peer's own.
    static std::optional<Peer::Datagram> heard(Peer& listener) {
        for (int i = 0; i < 8; ++i) {
            auto d = listener.receive();
            if (!d || dltest::bip_mac(d->from) != dltest::bip_mac(ipv4("10.1.0.9", kUdp)))
                return d;
        }
        return std::nullopt;
    }
    // The ports that received the NPDU, each once; nothing else is queued.
    std::vector<DL_PORT*> receivers(const std::string& npdu, size_t expected) {
        std::vector<DL_PORT*> ports;
        for (size_t i = 0; i < expected; ++i) {
            Received r;
            if (!receive(&r))
                break;
            EXPECT_EQ(data_of(r.record.data.pdu), npdu);
            EXPECT_EQ(uint32_t{r.record.data.destination.macLen}, 0u) << "delivered as a broadcast";
            PDUDereference(r.record.data.pdu);
            ports.push_back(r.port);
        }
        EXPECT_TRUE(drain().empty());
        return ports;
    }
};

TEST_F(BipBroadcast, PortsHearEachOthersBroadcastsButNotTheirOwn) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(start(mask(0, "255.255.255.0") + mask(1, "255.255.255.0")), DL_OK);
    DL_PORT* a = bind("10.1.0.1", 0);
    DL_PORT* b = bind("10.1.0.2", 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Peer subnet(ipv4("10.1.0.255", kUdp), true);
    ASSERT_TRUE(subnet.bound());

    const uint32_t own = DlGetCounter(DL_CNT_OWN_BROADCAST);
    ASSERT_EQ(DlSend(a, nullptr, npdu("\x01\x08\x20"), 0, 0), DL_OK);
    auto wire = heard(subnet);
    ASSERT_TRUE(wire.has_value());
    EXPECT_EQ(wire->octets, std::string("\x81\x0B\x00\x07\x01\x08\x20", 7));
    EXPECT_EQ(dltest::bip_mac(wire->from), dltest::bip_mac(ipv4("10.1.0.1", kUdp)));
    EXPECT_TRUE(plxtest::wait_until([&] { return DlGetCounter(DL_CNT_OWN_BROADCAST) == own + 1; }));
    EXPECT_EQ(receivers("\x01\x08\x20", 1), std::vector<DL_PORT*>{b});

    ASSERT_EQ(DlSend(b, nullptr, npdu("\x01\x08\x21"), 0, 0), DL_OK);
    EXPECT_EQ(receivers("\x01\x08\x21", 1), std::vector<DL_PORT*>{a});

    // A global broadcast of another device reaches both ports once each.
    Peer peer(ipv4("10.1.0.9", kUdp));
    ASSERT_TRUE(peer.send(bvll(11, "\x01\x08\x22"), ipv4("255.255.255.255", kUdp)));
    std::vector<DL_PORT*> got = receivers("\x01\x08\x22", 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0], got[1]);

    const DL_ADDRESS toB = dltest::dl_address(ipv4("10.1.0.2", kUdp));
    ASSERT_EQ(DlSend(a, &toB, npdu("\x01\x08\x23"), 0, 0), DL_OK);
    Received r;
    ASSERT_TRUE(receive(&r));
    EXPECT_EQ(r.port, b);
    EXPECT_EQ(uint32_t{r.record.data.destination.macLen}, 6u);
    PDUDereference(r.record.data.pdu);
}

// A mask of 0.0.0.0 is used as it stands, with a warning: the port's local
// broadcast address is then 255.255.255.255.
TEST_F(BipBroadcast, ZeroSubnetMaskBroadcastsGlobally) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(start(mask(0, "255.255.255.0") + mask(2, "0.0.0.0")), DL_OK);
    DL_PORT* a = bind("10.1.0.1", 0);
    DL_PORT* c = bind("10.1.0.3", 2);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(log().find("B/IP subDL: invalid IP subnet mask 0.0.0.0 specified"),
              std::string::npos);
    Peer global(ipv4("255.255.255.255", kUdp), true);
    ASSERT_TRUE(global.bound());
    ASSERT_EQ(DlSend(c, nullptr, npdu("\x01\x08\x30"), 0, 0), DL_OK);
    auto wire = heard(global);
    ASSERT_TRUE(wire.has_value());
    EXPECT_EQ(wire->octets, std::string("\x81\x0B\x00\x07\x01\x08\x30", 7));
    EXPECT_EQ(receivers("\x01\x08\x30", 1), std::vector<DL_PORT*>{a});

    // The port keeps working: it hears unicasts and the others' broadcasts.
    ASSERT_EQ(DlSend(a, nullptr, npdu("\x01\x08\x31"), 0, 0), DL_OK);
    EXPECT_EQ(receivers("\x01\x08\x31", 1), std::vector<DL_PORT*>{c});
}

// Without a configured mask the port takes its interface's: on 10.1.0.0/24
// it broadcasts to 10.1.0.255, where the class mask would have given
// 10.255.255.255, an address the port cannot bind.
TEST_F(BipBroadcast, PortWithoutMaskTakesItsInterfacesMask) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(start(mask(0, "255.255.255.0")), DL_OK);
    DL_PORT* a = bind("10.1.0.1", 0);
    DL_PORT* d = bind("10.1.0.3", 3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(d, nullptr);
    Peer subnet(ipv4("10.1.0.255", kUdp), true);
    ASSERT_TRUE(subnet.bound());
    ASSERT_EQ(DlSend(d, nullptr, npdu("\x01\x08\x40"), 0, 0), DL_OK);
    auto wire = heard(subnet);
    ASSERT_TRUE(wire.has_value());
    EXPECT_EQ(dltest::bip_mac(wire->from), dltest::bip_mac(ipv4("10.1.0.3", kUdp)));
    EXPECT_EQ(receivers("\x01\x08\x40", 1), std::vector<DL_PORT*>{a});
}

} // namespace
