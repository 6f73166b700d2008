// A B/IP port as a BBMD and as a foreign device, inside a network namespace
// of the test's own: the BDT services and their rules, forwarding between
// the subnet, peers and foreign devices, the FDT, the management codes, and a
// foreign device's registration with a BBMD played by a plain socket.
#include <arpa/inet.h>

#include "bip_peer.h"
#include "dl_bip_ioctl.h"
#include "dl_netns.h"
#include "dl_test_env.h"
#include "plx_packed.h"

namespace {

using dltest::bvll;
using dltest::ipv4;
using dltest::Peer;

// The standard BACnet/IP port, 0xBAC0.
constexpr uint16_t kUdp = 47808;
const std::string kAllOnes("\xFF\xFF\xFF\xFF", 4);
// The length is given because the mask ends in a zero octet, which would otherwise end the string
// after three.
const std::string kSubnetMask("\xFF\xFF\xFF\x00", 4);

// Registry text for one port: kParams leaves a section name open, which this completes for the
// given entry. The values must be whole lines. Texts for several entries can be joined, as
// ManagementCodes does for ports 0 and 1.
std::string port_values(uint32_t entry, const std::string& values) {
    return dltest::kParams + "\\Nl\\Port_Table\\Entry" + std::to_string(entry) + "\\Bip]\n" +
           "\"This_Subnet_Mask\"=\"255.255.255.0\"\n" + values + "\n";
}
// Switches on both the BBMD and its foreign-device table; tests append further lines to it.
const std::string kBbmd = "\"Bbmd\"=dword:00000001\n\"Fdt_Present\"=dword:00000001\n";
// A BDT of one peer BBMD, 10.1.0.3 on UDP port 47809.
const std::string kPeerBbmd = "\"Num_Bdt_Entries\"=dword:00000001\n"
                              "\"Bdt_Entry0\"=\"/IP:\\\"10.1.0.3\\\" /UDP:\\\"47809\\\" "
                              "/SUBNET:\\\"255.255.255.255\\\"\"\n";

// The 6-octet B/IP address and a 10-octet BDT entry.
std::string address(const char* ip, uint16_t udp) {
    return dltest::bip_mac(ipv4(ip, udp));
}
// Six octets of address and port, then the four of the mask. A mask of another length would shift
// every entry after it.
std::string bdt_entry(const char* ip, uint16_t udp, const std::string& mask) {
    return address(ip, udp) + mask;
}
// A BVLC-Result, its code with the high octet first: 0x0010 becomes 00 10. Code 0 means success;
// the others used here each refuse one kind of request.
std::string result(uint16_t code) {
    return bvll(0, std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
}
// A Forwarded-NPDU, which names the first sender ahead of the data, so the receiver learns the
// source even though a BBMD sent the datagram.
std::string forwarded(const char* ip, uint16_t udp, const std::string& npdu) {
    return bvll(4, address(ip, udp) + npdu);
}
// Two octets, high one first: 60 gives 00 3C. It also builds the time remaining, since a table
// entry is the address, the time-to-live and the time remaining, ten octets in all.
std::string ttl(uint16_t seconds) {
    return std::string{static_cast<char>(seconds >> 8), static_cast<char>(seconds & 0xFF)};
}

// Management arguments in the tag codec's form.
std::string octet_arg(const std::string& octets) {
    // 0x65 is the BACnet application tag of an octet string whose length follows in an octet of
    // its own. That form is right for 5 to 253 octets, which covers the 6, 9 and 10 used here.
    return std::string{'\x65', static_cast<char>(octets.size())} + octets;
}

// Valid peers 10.2.x.y, each with its own address.
std::string many_peers(uint32_t count) {
    std::string table;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string ip =
            "10.2." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
        table += bdt_entry(ip.c_str(), kUdp, kAllOnes);
    }
    return table;
}

// Helpers shared by the tests: binding ports, asking the BBMD over a socket, calling management
// codes and reading what the network layer gets.
class Bbmd : public dltest::Frame {
protected:
    // Each of the peers gets the frame.
    static void expect_heard(std::initializer_list<Peer*> peers, const std::string& frame) {
        // The next datagram of each socket must be the expected one, so anything left over from an
        // earlier step fails here too. A failed ASSERT leaves only this helper, not the test.
        for (Peer* p : peers) {
            auto d = p->receive();
            ASSERT_TRUE(d.has_value());
            EXPECT_EQ(d->octets, frame);
        }
    }
    // The label follows from the entry, P0 for entry 0, and the log lines the tests look for
    // contain it. Without a status pointer a failed bind is itself a test failure and shows the
    // log.
    DL_PORT* bind(const char* ip, uint32_t entry, uint32_t* status = nullptr) {
        DL_PORT* port = nullptr;
        const std::string label = "P" + std::to_string(entry);
        const uint32_t s = DlBind(1, label.c_str(), ip, "", entry, -1, &port);
        if (status != nullptr)
            *status = s;
        else
            EXPECT_EQ(s, DL_OK) << ip << "\n" << log();
        return port;
    }
    // The BBMD's answer to a frame.
    static std::string ask(Peer& peer, const std::string& frame, const char* to = "10.1.0.1") {
        // Takes the next datagram that reaches the socket as the answer, so nothing older may be
        // waiting there. Silence gives a text that equals no frame, and the comparison shows it.
        EXPECT_TRUE(peer.send(frame, ipv4(to, kUdp)));
        auto answer = peer.receive();
        return answer ? answer->octets : std::string("(nothing)");
    }
    // DlIoctl itself must succeed; the outcome of the management code is in the returned octets,
    // which begin with 0x91 and a result octet. argc counts the encoded values in args, not its
    // octets.
    static std::string ioctl(DL_PORT* port, uint32_t code, const std::string& args = "",
                             uint32_t argc = 0) {
        // The reader points into args without copying, so args must outlive the call.
        IO_READER reader{reinterpret_cast<const uint8_t*>(args.data()),
                         static_cast<uint32_t>(args.size())};
        dltest::StringWriter w;
        EXPECT_EQ(DlIoctl(port, code, &reader, &w.base, argc), DL_OK);
        return w.octets;
    }
    // The data of the next message the network layer gets, and its source.
    std::string delivered(std::string* source = nullptr) {
        Received r;
        // An event in place of data also counts as nothing, so a test must take expected events
        // before it calls this.
        if (!receive(&r) || r.kind != DL_RCV_KIND_DATA)
            return "(nothing)";
        // The data is copied before the reference to the PDU is given back; the source lies in the
        // record and can be read afterwards.
        const std::string data = data_of(r.record.data.pdu);
        PDUDereference(r.record.data.pdu);
        if (source != nullptr)
            source->assign(reinterpret_cast<const char*>(r.record.data.source.mac),
                           r.record.data.source.macLen);
        return data;
    }
};

// Checks that a Write-BDT is taken whole or not at all, and that an accepted table is answered,
// stored and logged.
TEST_F(Bbmd, WriteBdtRulesAndReadBdtAnswers) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(start(port_values(0, kBbmd)), DL_OK);
    ASSERT_NE(bind("10.1.0.1", 0), nullptr);
    Peer peer(ipv4("10.1.0.9", kUdp));
    const std::string own = bdt_entry("10.1.0.1", kUdp, kAllOnes);
    const std::string peerEntry = bdt_entry("10.2.0.1", kUdp, kAllOnes);
    EXPECT_EQ(ask(peer, bvll(2, "")), bvll(3, own)) << "an empty table lists the own entry";

    struct Case {
        const char* what;
        std::string table;
    };
    // Each table breaks one rule. Those about peers start with the own entry, so its absence is
    // not the cause. The first is 10 + 10 + 5 = 25 octets, no multiple of 10. The last is 60,010
    // octets, which still fits one UDP datagram.
    const Case refused[] = {
        {"25 octets", own + peerEntry.substr(0, 10) + "12345"},
        {"peers only", peerEntry},
        {"own entry twice", own + own},
        {"own mask neither all ones nor the subnet's",
         bdt_entry("10.1.0.1", kUdp, "\xFF\xFF\x00\x00")},
        {"a peer with mask 0", own + bdt_entry("10.2.0.1", kUdp, std::string(4, '\0'))},
        {"a peer at 0.0.0.0", own + bdt_entry("0.0.0.0", kUdp, kAllOnes)},
        {"a peer without UDP port", own + bdt_entry("10.2.0.1", 0, kAllOnes)},
        {"a table longer than the receive buffer", own + many_peers(6000)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ask(peer, bvll(1, c.table)), result(0x0010));
        // Read back after every refusal, as a table taken in part would still be answered with the
        // right refusal code.
        EXPECT_EQ(ask(peer, bvll(2, "")), bvll(3, own)) << "the old table stays";
    }

    // The subnet mask on the own entry is one-hop mode, kept in the registry.
    const std::string oneHop = bdt_entry("10.1.0.1", kUdp, kSubnetMask);
    // The peer is written first, but the answer below lists the own entry first: the BBMD keeps
    // its own order, not the writer's.
    EXPECT_EQ(ask(peer, bvll(1, peerEntry + oneHop)), result(0x0000));
    EXPECT_EQ(ask(peer, bvll(2, "")), bvll(3, oneHop + peerEntry));
    std::string registry = plxtest::slurp(env.registry());
    EXPECT_NE(registry.find("\"Two_Hops\"=dword:00000000"), std::string::npos) << registry;
    EXPECT_NE(
        registry.find("/IP:\\\"10.2.0.1\\\" /UDP:\\\"47808\\\" /SUBNET:\\\"255.255.255.255\\\""),
        std::string::npos)
        << registry;
    EXPECT_NE(
        log().find("B/IP P0: broadcast distribution table of 2 entries written by 10.1.0.9:47808"),
        std::string::npos);

    // All ones on the own entry goes back to two hops. This shows that the stored value follows
    // each write and was not merely set once.
    EXPECT_EQ(ask(peer, bvll(1, own + peerEntry)), result(0x0000));
    EXPECT_EQ(ask(peer, bvll(2, "")), bvll(3, own + peerEntry));
    registry = plxtest::slurp(env.registry());
    EXPECT_NE(registry.find("\"Two_Hops\"=dword:00000001"), std::string::npos) << registry;
}

// Of the three stored entries the first is the port itself and the second has UDP port 0; only the
// third may get into the table.
TEST_F(Bbmd, RegistryTableSkipsBadAndOwnEntries) {
    RUN_INSIDE_NAMESPACE();
    const std::string table = "\"Num_Bdt_Entries\"=dword:00000003\n"
                              "\"Bdt_Entry0\"=\"/IP:\\\"10.1.0.1\\\" /UDP:\\\"47808\\\" "
                              "/SUBNET:\\\"255.255.255.255\\\"\"\n"
                              "\"Bdt_Entry1\"=\"/IP:\\\"10.3.0.1\\\" /UDP:\\\"0\\\" "
                              "/SUBNET:\\\"255.255.255.255\\\"\"\n"
                              "\"Bdt_Entry2\"=\"/IP:\\\"10.2.0.1\\\" /UDP:\\\"47809\\\" "
                              "/SUBNET:\\\"255.255.0.0\\\"\"\n";
    ASSERT_EQ(start(port_values(0, kBbmd + table)), DL_OK);
    ASSERT_NE(bind("10.1.0.1", 0), nullptr);
    // Skipping is logged by entry number, so the bad line can be found in the registry, and the
    // bind above still succeeds.
    EXPECT_NE(log().find("B/IP P0: BDT entry 0 denotes this device; it is ignored"),
              std::string::npos);
    EXPECT_NE(log().find("B/IP P0: Invalid BDT entry 1"), std::string::npos);
    Peer peer(ipv4("10.1.0.9", kUdp));
    // The own entry is there although the stored one was ignored: the BBMD supplies it itself. The
    // remaining peer keeps its UDP port and its mask.
    EXPECT_EQ(ask(peer, bvll(2, "")),
              bvll(3, bdt_entry("10.1.0.1", kUdp, kAllOnes) +
                          bdt_entry("10.2.0.1", 47809, std::string("\xFF\xFF\x00\x00", 4))));
}

// Follows one table through registering, refreshing, filling up, refusing, deleting and reuse of
// the freed slot. The steps build on each other, so their order matters.
TEST_F(Bbmd, ForeignDeviceTable) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(start(port_values(0, kBbmd)), DL_OK);
    DL_PORT* bbmd = bind("10.1.0.1", 0);
    ASSERT_NE(bbmd, nullptr);
    Peer device(ipv4("10.1.0.9", 40000));
    EXPECT_EQ(ask(device, bvll(6, "")), bvll(7, "")) << "an empty table";
    EXPECT_EQ(ask(device, bvll(5, ttl(10))), result(0x0000));
    // Read straight after registering, so the time remaining still equals the time-to-live. The
    // grace period is not part of either number.
    EXPECT_EQ(ask(device, bvll(6, "")), bvll(7, address("10.1.0.9", 40000) + ttl(10) + ttl(10)));
    EXPECT_EQ(ask(device, bvll(5, ttl(20))), result(0x0000)) << "the same slot, refreshed";
    // Still a single entry: address and UDP port together identify the device, and registering
    // again replaces its times.
    EXPECT_EQ(ask(device, bvll(6, "")), bvll(7, address("10.1.0.9", 40000) + ttl(20) + ttl(20)));
    EXPECT_EQ(ask(device, bvll(5, ttl(20) + "x")), result(0x0030)) << "a length other than 6";

    // With the default size the seventeenth device is refused.
    std::vector<std::unique_ptr<Peer>> others;
    // Fifteen devices on UDP ports 40001 to 40015 join the first one and fill the 16 slots. They
    // share one IP address, so the UDP port alone must tell them apart.
    for (uint16_t i = 1; i < 16; ++i) {
        others.push_back(
            std::make_unique<Peer>(ipv4("10.1.0.9", static_cast<uint16_t>(40000 + i))));
        EXPECT_EQ(ask(*others.back(), bvll(5, ttl(60))), result(0x0000)) << i;
    }
    Peer seventeenth(ipv4("10.1.0.9", 40100));
    // A full table gives the same code as the malformed request above; the log line tells the two
    // apart.
    EXPECT_EQ(ask(seventeenth, bvll(5, ttl(60))), result(0x0030));
    EXPECT_NE(log().find("BACnet/IP subDL: couldn't set up a timer to register foreign device"),
              std::string::npos);

    // The refused device never got a slot, so deleting it fails. Deleting 40001 succeeds and makes
    // the room that the next registration needs.
    EXPECT_EQ(ask(device, bvll(8, address("10.1.0.9", 40100))), result(0x0050));
    EXPECT_EQ(ask(device, bvll(8, address("10.1.0.9", 40001))), result(0x0000));
    EXPECT_EQ(ask(seventeenth, bvll(5, ttl(60))), result(0x0000)) << "the freed slot";

    std::string fdt = ioctl(bbmd, BIP_FDT_GET);
    ASSERT_GE(fdt.size(), 4u);
    // 91 00 is success, and 21 10 an unsigned 16, the number of entries that follow.
    EXPECT_EQ(fdt.substr(0, 4), std::string("\x91\x00\x21\x10", 4)) << "16 devices";
    // The first entry starts after those four octets and takes twelve: tag, length and the ten
    // octets of the entry.
    EXPECT_EQ(fdt.substr(4, 12), octet_arg(address("10.1.0.9", 40000) + ttl(20) + ttl(20)));
    // This code takes no arguments, so a surplus one is refused with result 2.
    EXPECT_EQ(ioctl(bbmd, BIP_FDT_GET, std::string("\x21\x01", 2), 1), std::string("\x91\x02", 2));
}

// Lines a peer can make the BBMD repeat, a registration refused by a full
// table and a table written again and again, are written a few times a second
// rather than once per frame; the next one after the window counts the rest.
TEST_F(Bbmd, LinesAPeerCanRepeatAreBounded) {
    RUN_INSIDE_NAMESPACE();
    // With room for one device, the first registration fills the table and every one from the
    // second device is refused.
    ASSERT_EQ(start(port_values(0, kBbmd + "\"Max_Fdt_Entries\"=dword:00000001\n")), DL_OK);
    ASSERT_NE(bind("10.1.0.1", 0), nullptr);
    Peer device(ipv4("10.1.0.9", 40000));
    Peer refused(ipv4("10.1.0.9", 40001));
    ASSERT_EQ(ask(device, bvll(5, ttl(60))), result(0x0000));
    const std::string table = bdt_entry("10.1.0.1", kUdp, kAllOnes);
    constexpr size_t kRepeats = 60;
    const auto began = std::chrono::steady_clock::now();
    // Each round provokes one line of either kind. Every request must still be answered: only the
    // log lines are held back.
    for (size_t i = 0; i < kRepeats; ++i) {
        ASSERT_EQ(ask(refused, bvll(5, ttl(60))), result(0x0030)) << i;
        ASSERT_EQ(ask(device, bvll(1, table)), result(0x0000)) << i;
    }
    // Five lines of a kind in each one-second window the repeats reached.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began)
            .count();
    // The seconds are rounded down, and the repeats may begin in the middle of a window. A run of
    // 2.4 seconds counts as 2 but can touch four windows, so at most 5 * 4 = 20 lines are allowed.
    const size_t most = 5 * (static_cast<size_t>(seconds) + 2);
    const auto count = [&](const std::string& line) {
        const std::string text = log();
        size_t n = 0;
        // Searching on from one octet past each hit counts every occurrence in the log.
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    for (const char* line : {"couldn't set up a timer to register foreign device",
                             "broadcast distribution table of 1 entries written by"}) {
        EXPECT_GE(count(line), 1u) << line;
        EXPECT_LE(count(line), most) << line;
        // Needed besides the bound above, which reaches 60 itself once a slow run takes ten
        // seconds and would then prove nothing.
        EXPECT_LT(count(line), kRepeats) << line;
    }
    // The summary is written only together with a later line of the same kind, so the refusal is
    // provoked again on each try until the window has passed.
    EXPECT_TRUE(plxtest::wait_until(
        [&] {
            ask(refused, bvll(5, ttl(60)));
            return count("more lines of the kind below were left out") > 0;
        },
        std::chrono::seconds(3)));
}

// A registration with time-to-live 1: its time remaining runs out after a
// second, and the grace period keeps it 30 seconds longer.
TEST_F(Bbmd, TimeRemainingCountsDown) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(start(port_values(0, kBbmd)), DL_OK);
    ASSERT_NE(bind("10.1.0.1", 0), nullptr);
    Peer device(ipv4("10.1.0.9", 40000));
    EXPECT_EQ(ask(device, bvll(5, ttl(1))), result(0x0000));
    // Polled, as the count changes only after about a second. The entry must still be listed with
    // 0 remaining, and its time-to-live must stay 1.
    EXPECT_TRUE(plxtest::wait_until(
        [&] {
            return ask(device, bvll(6, "")) ==
                   bvll(7, address("10.1.0.9", 40000) + ttl(1) + ttl(0));
        },
        std::chrono::seconds(3)));
}

// Sends a broadcast from each possible origin in turn and checks who hears it, who does not, and
// which source address is reported.
TEST_F(Bbmd, BroadcastsReachSubnetPeersAndForeignDevicesOnce) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(start(port_values(0, kBbmd + kPeerBbmd)), DL_OK);
    DL_PORT* bbmd = bind("10.1.0.1", 0);
    ASSERT_NE(bbmd, nullptr);
    // Bound to the subnet's broadcast address, so it hears what the BBMD and the stations
    // broadcast there.
    Peer subnet(ipv4("10.1.0.255", kUdp), true);
    Peer peerBbmd(ipv4("10.1.0.3", 47809));
    Peer fd1(ipv4("10.1.0.9", 40001));
    Peer fd2(ipv4("10.1.0.9", 40002));
    Peer stranger(ipv4("10.1.0.9", 40003));
    ASSERT_EQ(ask(fd1, bvll(5, ttl(60))), result(0x0000));
    ASSERT_EQ(ask(fd2, bvll(5, ttl(60))), result(0x0000));

    // Distribute-Broadcast-To-Network only from a registered device.
    EXPECT_EQ(ask(stranger, bvll(9, "\x01\x00\x10")), result(0x0060));
    ASSERT_TRUE(fd1.send(bvll(9, std::string("\x01\x00\x11", 3)), ipv4("10.1.0.1", kUdp)));
    // The address in the frame is the foreign device's, not the BBMD's, so answers can go straight
    // to it.
    const std::string fromFd1 = forwarded("10.1.0.9", 40001, std::string("\x01\x00\x11", 3));
    expect_heard({&subnet, &peerBbmd, &fd2}, fromFd1);
    EXPECT_FALSE(fd1.receive(std::chrono::milliseconds(200))) << "not back to the sender";
    std::string source;
    // The BBMD's own network layer gets the broadcast as well, with the foreign device as its
    // source.
    EXPECT_EQ(delivered(&source), std::string("\x01\x00\x11", 3));
    EXPECT_EQ(source, address("10.1.0.9", 40001));

    // A subnet broadcast goes to the peer and the foreign devices.
    Peer station(ipv4("10.1.0.2", kUdp));
    ASSERT_TRUE(station.send(bvll(11, std::string("\x01\x00\x12", 3)), ipv4("10.1.0.255", kUdp)));
    const std::string fromStation = forwarded("10.1.0.2", kUdp, std::string("\x01\x00\x12", 3));
    // The subnet socket is left out: it heard the station's frame directly and must not get a
    // forwarded copy.
    expect_heard({&peerBbmd, &fd1, &fd2}, fromStation);
    EXPECT_EQ(delivered(&source), std::string("\x01\x00\x12", 3));
    EXPECT_EQ(source, address("10.1.0.2", kUdp));
    // Taken off the socket here, as the next receive on it must return the port's own broadcast.
    subnet.receive(std::chrono::milliseconds(200)); // the station's own broadcast

    // The port's own broadcast: on the subnet, then forwarded.
    ASSERT_EQ(DlSend(bbmd, nullptr, npdu(std::string("\x01\x00\x13", 3)), 0, 0), DL_OK);
    auto wire = subnet.receive();
    ASSERT_TRUE(wire.has_value());
    EXPECT_EQ(wire->octets, bvll(11, std::string("\x01\x00\x13", 3)));
    // Outside the subnet the port's own broadcast travels as a forwarded frame with the port's
    // address as its source.
    const std::string fromBbmd = forwarded("10.1.0.1", kUdp, std::string("\x01\x00\x13", 3));
    expect_heard({&peerBbmd, &fd1, &fd2}, fromBbmd);

    // A peer's Forwarded-NPDU: delivered, broadcast again (two-hop), and sent
    // to the foreign devices. One from a BBMD outside the table is only
    // delivered.
    const std::string fromFar = forwarded("10.5.0.7", kUdp, std::string("\x01\x00\x14", 3));
    ASSERT_TRUE(peerBbmd.send(fromFar, ipv4("10.1.0.1", kUdp)));
    expect_heard({&subnet, &fd1, &fd2}, fromFar);
    EXPECT_EQ(delivered(&source), std::string("\x01\x00\x14", 3));
    EXPECT_EQ(source, address("10.5.0.7", kUdp));
    ASSERT_TRUE(stranger.send(fromFar, ipv4("10.1.0.1", kUdp)));
    // Waiting for the delivery first shows that the frame has been handled, so the silence checked
    // next is not just a frame still on its way.
    EXPECT_EQ(delivered(), std::string("\x01\x00\x14", 3));
    for (Peer* p : {&subnet, &fd1, &fd2})
        EXPECT_FALSE(p->receive(std::chrono::milliseconds(200)));
}

// With a receive queue of one message, the broadcast being forwarded holds
// it, so the copy for the own network layer is lost: each loss counts once,
// by its reason, and the peers still get every broadcast.
TEST_F(Bbmd, CopyLostToAFullQueueCountsOnce) {
    RUN_INSIDE_NAMESPACE();
    constexpr int kBroadcasts = 5;
    // The last argument sets the receive queue to one message.
    ASSERT_EQ(start(port_values(0, kBbmd + kPeerBbmd), 1), DL_OK);
    ASSERT_NE(bind("10.1.0.1", 0), nullptr);
    Peer peerBbmd(ipv4("10.1.0.3", 47809));
    Peer station(ipv4("10.1.0.2", kUdp));
    // The counter is compared with its value before the broadcasts, so earlier losses do not
    // matter.
    const uint32_t full = DlGetCounter(DL_CNT_RCV_QUEUE_FULL);
    for (int i = 0; i < kBroadcasts; ++i) {
        const std::string npdu = "\x01\x00" + std::to_string(i);
        ASSERT_TRUE(station.send(bvll(11, npdu), ipv4("10.1.0.255", kUdp)));
        // Waiting for the forwarded frame in every round keeps the broadcasts apart, so each one
        // meets the full queue by itself.
        expect_heard({&peerBbmd}, forwarded("10.1.0.2", kUdp, npdu));
    }
    // Exactly five more: a loss counted at two places would give ten, an uncounted one fewer.
    EXPECT_EQ(DlGetCounter(DL_CNT_RCV_QUEUE_FULL), full + kBroadcasts);
}

TEST_F(Bbmd, ManagementCodes) {
    RUN_INSIDE_NAMESPACE();
    // Two ports from one registry text: entry 0 is a BBMD, entry 1 a plain B/IP port that must
    // refuse the table codes.
    ASSERT_EQ(start(port_values(0, kBbmd) + port_values(1, "")), DL_OK);
    DL_PORT* bbmd = bind("10.1.0.1", 0);
    DL_PORT* plain = bind("10.1.0.2", 1);
    ASSERT_NE(plain, nullptr);
    const std::string own = bdt_entry("10.1.0.1", kUdp, kAllOnes);
    const std::string peer = bdt_entry("10.1.0.3", 47809, kAllOnes);
    const std::string ok("\x91\x00", 2);
    EXPECT_EQ(ioctl(plain, BIP_BDT_GET), std::string("\x91\x0E", 2));
    EXPECT_EQ(ioctl(bbmd, BIP_BDT_GET, std::string("\x21\x01", 2), 1), std::string("\x91\x02", 2));
    // The answer is the result, the number of entries and then each entry as an octet string. A
    // table never written holds just the own entry.
    EXPECT_EQ(ioctl(bbmd, BIP_BDT_GET), ok + "\x21\x01" + octet_arg(own));

    EXPECT_EQ(ioctl(bbmd, BIP_BDT_SET), std::string("\x91\x02", 2));
    // One table lacks the own entry, one has a peer with mask 0, and one has an own entry of nine
    // octets in place of ten.
    const std::string bad[] = {
        octet_arg(peer),
        octet_arg(own) + octet_arg(bdt_entry("10.1.0.3", 47809, std::string(4, '\0'))),
        octet_arg(own.substr(0, 9)) + octet_arg(peer),
    };
    // The comparison takes one off the count for the first table, which has a single entry; so the
    // count fits the arguments and the refusal is about their content.
    for (const std::string& args : bad)
        EXPECT_EQ(ioctl(bbmd, BIP_BDT_SET, args, 2 - (args == bad[0])), std::string("\x91\x06", 2));
    EXPECT_EQ(ioctl(bbmd, BIP_BDT_SET, octet_arg(own) + octet_arg(peer), 2), ok);
    EXPECT_EQ(ioctl(bbmd, BIP_BDT_GET), ok + "\x21\x02" + octet_arg(own) + octet_arg(peer));

    // Write-BDT to the table's peers, or to a given address with a given table.
    Peer peerBbmd(ipv4("10.1.0.3", 47809));
    // Without arguments the current table goes to its peers, so the peer receives the whole table,
    // own entry included.
    EXPECT_EQ(ioctl(bbmd, BIP_BDT_SEND), ok);
    auto sent = peerBbmd.receive();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->octets, bvll(1, own + peer));
    const std::string to = octet_arg(address("10.1.0.3", 47809));
    // Three values: the address to send to, the number of entries, and the one entry. This table
    // is sent as given, although it lacks the own entry that BIP_BDT_SET insists on.
    EXPECT_EQ(ioctl(bbmd, BIP_BDT_SEND, to + "\x21\x01" + octet_arg(peer), 3), ok);
    sent = peerBbmd.receive();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->octets, bvll(1, peer));
    // Announces two entries but brings one, so the arguments are refused with result 2.
    EXPECT_EQ(ioctl(bbmd, BIP_BDT_SEND, to + "\x21\x02" + octet_arg(peer), 3),
              std::string("\x91\x02", 2));

    EXPECT_EQ(ioctl(bbmd, BIP_FDT_GET), ok + std::string("\x21\x00", 2));
}

// A foreign device at 10.1.0.2 whose BBMD, at 10.1.0.9, is a plain socket.
TEST_F(Bbmd, ForeignDeviceRegistersAndDeregisters) {
    // Plays the BBMD by hand to check which results the foreign device believes in each state, and
    // that its events and counters follow.
    RUN_INSIDE_NAMESPACE();
    const std::string fd = "\"Foreign_Device\"=dword:00000001\n\"Fd_Bbmd_Ip\"=\"10.1.0.9\"\n"
                           "\"Fd_Time_To_Live\"=dword:0000003c\n";
    ASSERT_EQ(start(port_values(0, fd)), DL_OK);
    DL_PORT* port = bind("10.1.0.2", 0);
    ASSERT_NE(port, nullptr);
    Peer bbmd(ipv4("10.1.0.9", kUdp));
    Peer impostor(ipv4("10.1.0.3", kUdp));
    const sockaddr_in device = ipv4("10.1.0.2", kUdp);

    // Says only that the request went out; the outcome comes later as an event.
    EXPECT_EQ(DlConnect(port), DL_ST_REQUEST_SENT);
    auto registration = bbmd.receive();
    ASSERT_TRUE(registration.has_value());
    EXPECT_EQ(registration->octets, bvll(5, ttl(60)));

    const uint32_t dropped = DlGetCounter(DL_CNT_NOT_REGISTERED);
    ASSERT_TRUE(impostor.send(result(0x0000), device));
    // The probe comes after the impostor's success. Being dropped and counted as not registered,
    // it shows that the result from the wrong address changed nothing.
    ASSERT_TRUE(bbmd.send(bvll(10, "probe"), device));
    EXPECT_TRUE(plxtest::wait_until([&] {
        return DlGetCounter(DL_CNT_NOT_REGISTERED) == dropped + 1;
    })) << "still unregistered";

    ASSERT_TRUE(bbmd.send(result(0x0000), device));
    Received r;
    ASSERT_TRUE(receive(&r));
    EXPECT_EQ(r.kind, DL_RCV_KIND_EVENT);
    EXPECT_EQ(r.record.event.code, DL_EV_BIP_CONNECT_CONF);
    // The confirmation must be the first thing the network layer gets: neither the impostor's
    // result nor the probe may have reached it.
    EXPECT_EQ(r.record.event.value, 1u);
    ASSERT_EQ(DlSend(port, nullptr, npdu(std::string("\x01\x00\x20", 3)), 0, 0), DL_OK);
    auto broadcast = bbmd.receive();
    ASSERT_TRUE(broadcast.has_value());
    // A registered foreign device does not broadcast on its subnet but asks the BBMD to distribute
    // the data.
    EXPECT_EQ(broadcast->octets, bvll(9, std::string("\x01\x00\x20", 3)));

    // The BBMD refuses to distribute, as it would for a device it no longer knows. The port must
    // take that as the end of its registration.
    ASSERT_TRUE(bbmd.send(result(0x0060), device));
    ASSERT_TRUE(receive(&r));
    EXPECT_EQ(r.record.event.code, DL_EV_BIP_DISCONNECT_IND);
    PDU_HANDLE pdu = npdu("x");
    EXPECT_EQ(DlSend(port, nullptr, pdu, 0, 0), DL_ST_NOT_REGISTERED);
    // A refused PDU stays with the caller, who has to give back the reference.
    PDUDereference(pdu);

    EXPECT_EQ(DlDisconnect(port), DL_OK);
    auto deletion = bbmd.receive();
    ASSERT_TRUE(deletion.has_value());
    // The deletion names the device's own address and is sent even though the port already counts
    // as unregistered.
    EXPECT_EQ(deletion->octets, bvll(8, address("10.1.0.2", kUdp)));
    // The BBMD's success for the deletion is no registration.
    ASSERT_TRUE(bbmd.send(result(0x0000), device));
    // The same probe again: one more drop proves that the success just before it did not register
    // the port.
    ASSERT_TRUE(bbmd.send(bvll(10, "probe"), device));
    EXPECT_TRUE(
        plxtest::wait_until([&] { return DlGetCounter(DL_CNT_NOT_REGISTERED) == dropped + 2; }));
    // No connect confirmation and no data may have come from that success or the probe.
    EXPECT_TRUE(drain().empty());
}

// In a namespace whose only address beside the loopback is on a veth, a port
// without Nic takes that address.
TEST_F(Bbmd, EmptyNicTakesTheHostAddress) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(start(port_values(0, "")), DL_OK);
    // bind passes the empty string on as the Nic.
    DL_PORT* port = bind("", 0);
    ASSERT_NE(port, nullptr);
    DL_ADDRESS own{};
    DlGetParam(port, DL_PARAM_OWN_ADDRESS, &own, sizeof own, nullptr);
    ASSERT_EQ(plxtest::copy(own.macLen), 6u);
    // The address is read back from the port itself: four octets of IP address, then the UDP port.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(own.mac), 6), address("10.1.0.1", kUdp));
}

} // namespace
