// BACnet/IP broadcast management between real services, in a network
// namespace of the test's own with three subnets 10.0.N.0/24: BBMDs join the
// subnets, a service registers as a foreign device, and plain sockets play
// the stations and devices on each subnet.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "bip_peer.h"
#include "nl_harness.h"
#include "pipe_app.h"
#include "service_process.h"

namespace {

using namespace tsmltest;
using dltest::bvll;
using dltest::ipv4;
using dltest::Peer;

const Bytes kWhoIs{0x01, 0x00, 0x10, 0x08};
const std::string kWhoIsNpdu(kWhoIs.begin(), kWhoIs.end());
constexpr uint8_t kWhoIsChoice = 8;

std::string bdt_entry_text(uint32_t network) {
    return "/IP:\"10.0." + std::to_string(network) + ".1\" /UDP:\"" +
           std::to_string(nltest::udp_of(network)) + "\" /SUBNET:\"255.255.255.255\"";
}

// The service of one subnet, at 10.0.N.host on the subnet's UDP port.
struct Node {
    plxtest::StackEnv env;
    ServiceProcess service{env};
    Config config;
    std::string bip = "Nl\\Port_Table\\Entry0\\Bip";

    Node(uint32_t network, uint32_t host) {
        const std::string entry = "Nl\\Port_Table\\Entry0";
        config.string("Tsml", "ConnIPC", std::string("\\\\.\\pipe\\") + kPipeName)
            .dword("Nl\\Port_Table", "Num_Entries", 1)
            .dword(entry, "Port", 1)
            .dword(entry, "Dnet", 0)
            .dword(entry, "Type", 0)
            .dword(entry, "Protocol", 1)
            .string(entry, "Nic", "10.0." + std::to_string(network) + "." + std::to_string(host))
            .string(entry, "Secondary_Info", "/UDP:" + std::to_string(nltest::udp_of(network)))
            .dword(entry, "Connected", 1)
            .string(bip, "This_Subnet_Mask", "255.255.255.0");
    }
    // A BBMD whose table lists the BBMDs at 10.0.N.1 of the networks.
    Node& bbmd(const std::vector<uint32_t>& peers) {
        config.dword(bip, "Bbmd", 1).dword(bip, "Fdt_Present", 1);
        config.dword(bip, "Num_Bdt_Entries", static_cast<uint32_t>(peers.size()));
        for (size_t i = 0; i < peers.size(); ++i)
            config.string(bip, "Bdt_Entry" + std::to_string(i), bdt_entry_text(peers[i]));
        return *this;
    }
    bool start() {
        config.write(env.registry());
        env.use();
        return service.start_running();
    }
    ~Node() {
        if (service.signal(SIGTERM))
            service.wait_exit();
    }
};

// A station's unicast socket and the broadcasts of its subnet.
struct Station {
    Peer unicast;
    Peer broadcasts;
    Station(uint32_t network, uint32_t host)
        : unicast(ipv4(ip(network, host), nltest::udp_of(network))),
          broadcasts(ipv4(ip(network, 255), nltest::udp_of(network)), true) {}
    static std::string ip(uint32_t network, uint32_t host) {
        return "10.0." + std::to_string(network) + "." + std::to_string(host);
    }
};

std::string originator(uint32_t network, uint32_t host) {
    return dltest::bip_mac(ipv4(Station::ip(network, host), nltest::udp_of(network)));
}

// The copies of a frame a socket gets within the time, its own frames aside.
size_t copies(Peer& peer, const std::string& frame, std::chrono::milliseconds quiet) {
    size_t n = 0;
    for (int i = 0; i < 50; ++i) {
        auto d = peer.receive(quiet);
        if (!d)
            break;
        n += d->octets == frame ? 1 : 0;
    }
    return n;
}

TEST(Bbmd, WhoIsCrossesToTheOtherSubnetOnce) {
    NL_IN_NETNS();
    Node a(1, 1);
    Node b(2, 1);
    ASSERT_TRUE(a.bbmd({2}).start()) << a.service.log();
    ASSERT_TRUE(b.bbmd({1}).start()) << b.service.log();
    Station sender(1, 2);
    Station device(2, 2);
    ASSERT_TRUE(sender.unicast.send(bvll(11, kWhoIsNpdu), ipv4("10.0.1.255", nltest::udp_of(1))));
    EXPECT_EQ(copies(device.broadcasts, bvll(4, originator(1, 2) + kWhoIsNpdu),
                     std::chrono::milliseconds(1500)),
              1u)
        << a.service.log() << b.service.log();
}

// Two BBMDs on subnet 1 each broadcast what their common peer forwards; each
// hears the other's broadcast and delivers it without sending it on again.
TEST(Bbmd, TwoBbmdsOnOneSubnetDoNotLoop) {
    NL_IN_NETNS();
    Node a(1, 1);
    Node a2(1, 3);
    Node b(2, 1);
    b.bbmd({1});
    b.config.dword(b.bip, "Num_Bdt_Entries", 2)
        .string(b.bip, "Bdt_Entry1", "/IP:\"10.0.1.3\" /UDP:\"47808\" /SUBNET:\"255.255.255.255\"");
    ASSERT_TRUE(a.bbmd({2}).start()) << a.service.log();
    ASSERT_TRUE(a2.bbmd({2}).start()) << a2.service.log();
    ASSERT_TRUE(b.start()) << b.service.log();
    Station sender(2, 2);
    Station listener(1, 2);
    ASSERT_TRUE(sender.unicast.send(bvll(11, kWhoIsNpdu), ipv4("10.0.2.255", nltest::udp_of(2))));
    EXPECT_EQ(copies(listener.broadcasts, bvll(4, originator(2, 2) + kWhoIsNpdu),
                     std::chrono::milliseconds(1500)),
              2u)
        << "one from each BBMD, then quiet";
}

// The foreign device's entry in a Read-FDT-Ack of the BBMD at 10.0.1.1: its
// time-to-live and time remaining, or none.
std::optional<std::pair<int, int>> fdt_entry(Peer& asker, const std::string& device) {
    if (!asker.send(bvll(6, ""), ipv4("10.0.1.1", nltest::udp_of(1))))
        return std::nullopt;
    auto ack = asker.receive(std::chrono::seconds(5));
    if (!ack || ack->octets.size() < 4 || ack->octets[1] != 7)
        return std::nullopt;
    for (size_t at = 4; at + 10 <= ack->octets.size(); at += 10) {
        const auto* e = reinterpret_cast<const uint8_t*>(ack->octets.data() + at);
        if (ack->octets.compare(at, 6, device) == 0)
            return std::make_pair(e[6] << 8 | e[7], e[8] << 8 | e[9]);
    }
    return std::nullopt;
}

TEST(Bbmd, ForeignDeviceRegistersRenewsAndItsBroadcastsAreDistributed) {
    NL_IN_NETNS();
    Node a(1, 1);
    Node b(2, 1);
    Node fd(3, 1);
    fd.config.dword(fd.bip, "Foreign_Device", 1)
        .string(fd.bip, "Fd_Bbmd_Ip", "10.0.1.1")
        .dword(fd.bip, "Fd_Bbmd_Udp", nltest::udp_of(1))
        .dword(fd.bip, "Fd_Time_To_Live", 2);
    ASSERT_TRUE(a.bbmd({2}).start()) << a.service.log();
    ASSERT_TRUE(b.bbmd({1}).start()) << b.service.log();
    ASSERT_TRUE(fd.start()) << fd.service.log();

    Peer asker(ipv4("10.0.1.4", 47900));
    const std::string fdAddress = originator(3, 1);
    ASSERT_TRUE(plxtest::wait_until([&] { return fdt_entry(asker, fdAddress).has_value(); },
                                    std::chrono::seconds(15)))
        << a.service.log() << fd.service.log();
    // The BBMD lists the entry as soon as it answers; the foreign device sends
    // broadcasts only once that answer has reached it.
    ASSERT_TRUE(plxtest::wait_until(
        [&] {
            return fd.service.log().find("NL: Received connect-confirm(1) from B/IP port") !=
                   std::string::npos;
        },
        std::chrono::seconds(15)))
        << fd.service.log();
    Peer otherFd(ipv4("10.0.3.2", nltest::udp_of(3)));
    ASSERT_TRUE(
        otherFd.send(bvll(5, std::string("\x00\x3C", 2)), ipv4("10.0.1.1", nltest::udp_of(1))));
    auto registered = otherFd.receive();
    ASSERT_TRUE(registered.has_value());
    EXPECT_EQ(registered->octets, bvll(0, std::string("\x00\x00", 2)));

    // An application of the foreign device sends a Who-Is to everyone.
    PipeApp app(fd.service.pipe_path());
    auto ack = app.register_app(register_request({kWhoIsChoice}));
    ASSERT_TRUE(ack && ack->status == TSML_STATUS_OK);
    Station subnet1(1, 2);
    Station subnet2(2, 2);
    const NADDRESS everyone{0x82, 1, 0xFFFF, 0, {}};
    ASSERT_EQ(app.status(transaction_request(HIGH_REQ_UNCONF_SERV, 0, 1, ack->data.own_addr,
                                             everyone, kWhoIsChoice, {0x10, 0x08})),
              TSML_STATUS_OK);
    for (Peer* p : {&subnet1.broadcasts, &subnet2.broadcasts, &otherFd}) {
        auto d = p->receive(std::chrono::seconds(5));
        ASSERT_TRUE(d.has_value()) << a.service.log();
        EXPECT_EQ(d->octets.substr(0, 2), std::string("\x81\x04", 2));
        EXPECT_EQ(d->octets.substr(4, 6), fdAddress);
    }

    // Renewed every two seconds, the entry never leaves the table.
    bool renewed = false;
    int last = 2;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        auto e = fdt_entry(asker, fdAddress);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->first, 2);
        renewed = renewed || e->second > last;
        last = e->second;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(renewed);
}

} // namespace
