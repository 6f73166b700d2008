// The B/IP data link on loopback addresses: unicast between ports and a peer
// socket, the octets on the wire, malformed datagrams, the NAKs of a port
// that is no BBMD, oversized datagrams, binding failures, foreign devices,
// the management entry, a burst beyond the receive queue and the receive
// buffer the ports ask for.
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "bip_peer.h"
#include "dl_test_env.h"

namespace {

using dltest::bvll;
using dltest::ipv4;
using dltest::Peer;

constexpr uint32_t kBip = 1;

uint16_t udp_port() {
    return static_cast<uint16_t>(20000 + getpid() % 20000);
}

// The receive buffer the kernel grants a socket that asks for `wanted`
// octets, forced beyond net.core.rmem_max where this process may.
int32_t granted_receive_buffer(int32_t wanted) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted);
    int value = 0;
    socklen_t size = sizeof value;
    getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &value, &size);
    close(fd);
    return value / 2;
}

std::string port_values(uint32_t entry, const std::string& values) {
    return dltest::kParams + "\\Nl\\Port_Table\\Entry" + std::to_string(entry) + "\\Bip]\n" +
           values + "\n";
}

class Bip : public dltest::Frame {
protected:
    DL_PORT* bind(const std::string& ip, uint32_t entry, uint32_t* status = nullptr,
                  const std::string& info = "") {
        DL_PORT* port = nullptr;
        const std::string secondary = info.empty() ? "/UDP:" + std::to_string(udp_port()) : info;
        const std::string label = "P" + std::to_string(entry);
        uint32_t s = DlBind(kBip, label.c_str(), ip.c_str(), secondary.c_str(), entry, -1, &port);
        if (status != nullptr)
            *status = s;
        else
            EXPECT_EQ(s, DL_OK) << ip;
        return port;
    }
    static sockaddr_in at(const std::string& ip) { return ipv4(ip, udp_port()); }

    // Sends a probe frame to the port and takes it: everything the port got
    // before it has been handled.
    void expect_only_probe(Peer& peer, const sockaddr_in& port) {
        ASSERT_TRUE(peer.send(bvll(10, "probe"), port));
        Received r;
        ASSERT_TRUE(receive(&r));
        ASSERT_EQ(r.kind, DL_RCV_KIND_DATA);
        EXPECT_EQ(data_of(r.record.data.pdu), "probe");
        PDUDereference(r.record.data.pdu);
    }
};

TEST_F(Bip, UnicastBetweenPortsAndPeerWithHandWrittenFrames) {
    ASSERT_EQ(start(), DL_OK);
    DL_PORT* a = bind("127.0.0.2", 0);
    DL_PORT* b = bind("127.0.0.3", 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    DL_ADDRESS own{};
    ASSERT_EQ(DlGetParam(a, DL_PARAM_OWN_ADDRESS, &own, sizeof own, nullptr), DL_OK);
    EXPECT_EQ(uint32_t{own.macLen}, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(own.mac), 6), dltest::bip_mac(at("127.0.0.2")));
    uint32_t value = 0;
    DlGetParam(a, DL_PARAM_MAX_NPDU, &value, 4, nullptr);
    EXPECT_EQ(value, 1497u);
    DlGetParam(a, DL_PARAM_HEADER_ROOM, &value, 4, nullptr);
    EXPECT_EQ(value, 4u);

    const DL_ADDRESS toB = dltest::dl_address(at("127.0.0.3"));
    ASSERT_EQ(DlSend(a, &toB, npdu(std::string("\x01\x00\x10", 3)), 0, 0), DL_OK);
    Received r;
    ASSERT_TRUE(receive(&r));
    EXPECT_EQ(r.port, b);
    EXPECT_EQ(data_of(r.record.data.pdu), std::string("\x01\x00\x10", 3));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.record.data.source.mac), 6),
              dltest::bip_mac(at("127.0.0.2")));
    EXPECT_EQ(uint32_t{r.record.data.destination.macLen}, 6u);
    PDUDereference(r.record.data.pdu);

    Peer peer(ipv4("127.0.0.9", udp_port()));
    ASSERT_TRUE(peer.bound());
    const DL_ADDRESS toPeer = dltest::dl_address(peer.address());
    ASSERT_EQ(DlSend(a, &toPeer, npdu("\x01\x20\xFF\xFF"), 0, 0), DL_OK);
    auto wire = peer.receive();
    ASSERT_TRUE(wire.has_value());
    EXPECT_EQ(wire->octets, std::string("\x81\x0A\x00\x08\x01\x20\xFF\xFF", 8));
    EXPECT_TRUE(dltest::bip_mac(wire->from) == dltest::bip_mac(at("127.0.0.2")));

    struct Case {
        std::string frame;
        std::string npdu;
        std::string sourceMac;
        bool broadcast;
    };
    const std::string originator = dltest::bip_mac(ipv4("10.9.8.7", 47808));
    const Case cases[] = {
        {bvll(10, "\x01\x04\x10"), "\x01\x04\x10", dltest::bip_mac(peer.address()), false},
        {bvll(11, "\x01\x04\x11"), "\x01\x04\x11", dltest::bip_mac(peer.address()), true},
        {bvll(4, originator + "\x01\x04\x12"), "\x01\x04\x12", originator, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.npdu);
        ASSERT_TRUE(peer.send(c.frame, at("127.0.0.2")));
        ASSERT_TRUE(receive(&r));
        EXPECT_EQ(r.port, a);
        EXPECT_EQ(data_of(r.record.data.pdu), c.npdu);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(r.record.data.source.mac), 6), c.sourceMac);
        EXPECT_EQ(uint32_t{r.record.data.destination.macLen}, c.broadcast ? 0u : 6u);
        PDUDereference(r.record.data.pdu);
    }
}

TEST_F(Bip, MalformedDatagramsAreDroppedAndCounted) {
    ASSERT_EQ(start(), DL_OK);
    ASSERT_NE(bind("127.0.0.2", 0), nullptr);
    Peer peer(ipv4("127.0.0.9", udp_port()));
    struct Case {
        const char* what;
        std::string datagram;
        uint32_t counter;
    };
    const Case cases[] = {
        {"shorter than the header", std::string("\x81\x0A\x00", 3), DL_CNT_BVLL_SHORT},
        {"one octet", std::string("\x81", 1), DL_CNT_BVLL_SHORT},
        {"type not 0x81", std::string("\x82\x0A\x00\x05\x01", 5), DL_CNT_BVLL_TYPE},
        {"unknown function", std::string("\x81\x0C\x00\x05\x01", 5), DL_CNT_BVLL_FUNCTION},
        {"length beyond the datagram", std::string("\x81\x0A\x00\x09\x01", 5), DL_CNT_BVLL_LENGTH},
        {"length below the header", std::string("\x81\x0A\x00\x03\x01", 5), DL_CNT_BVLL_LENGTH},
        {"length 0xFFFF", std::string("\x81\x0A\xFF\xFF\x01", 5), DL_CNT_BVLL_LENGTH},
        {"forwarded without originator", std::string("\x81\x04\x00\x08\x01\x02\x03\x04", 8),
         DL_CNT_BVLL_LENGTH},
        {"result nobody waits for", std::string("\x81\x00\x00\x06\x00\x00", 6),
         DL_CNT_BVLL_IGNORED},
        {"read-bdt-ack", std::string("\x81\x03\x00\x04", 4), DL_CNT_BVLL_IGNORED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t before = DlGetCounter(c.counter);
        ASSERT_TRUE(peer.send(c.datagram, at("127.0.0.2")));
        expect_only_probe(peer, at("127.0.0.2"));
        EXPECT_EQ(DlGetCounter(c.counter), before + 1);
    }
    // Octets behind the BVLL message are not delivered.
    ASSERT_TRUE(peer.send(std::string("\x81\x0A\x00\x05\x01\xEE\xEE", 7), at("127.0.0.2")));
    Received r;
    ASSERT_TRUE(receive(&r));
    EXPECT_EQ(data_of(r.record.data.pdu), "\x01");
    PDUDereference(r.record.data.pdu);
}

TEST_F(Bip, PortThatIsNoBbmdAnswersBbmdFunctionsWithNaks) {
    ASSERT_EQ(start(), DL_OK);
    ASSERT_NE(bind("127.0.0.2", 0), nullptr);
    Peer peer(ipv4("127.0.0.9", udp_port()));
    const std::string entry = dltest::bip_mac(ipv4("127.0.0.9", 47808)) + "\xFF\xFF\xFF\xFF";
    struct Case {
        std::string request;
        char code;
    };
    const Case cases[] = {
        {bvll(1, entry), '\x10'},
        {bvll(2, ""), '\x20'},
        {bvll(5, std::string("\x00\x3C", 2)), '\x30'},
        {bvll(6, ""), '\x40'},
        {bvll(8, dltest::bip_mac(peer.address())), '\x50'},
        {bvll(9, "\x01\x00\x10"), '\x60'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        const uint32_t naks = DlGetCounter(DL_CNT_BVLL_NAK);
        ASSERT_TRUE(peer.send(c.request, at("127.0.0.2")));
        auto answer = peer.receive();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->octets, std::string("\x81\x00\x00\x06\x00", 5) + c.code);
        EXPECT_EQ(DlGetCounter(DL_CNT_BVLL_NAK), naks + 1);
    }
    expect_only_probe(peer, at("127.0.0.2"));
}

TEST_F(Bip, DatagramLongerThanTheRoomIsDeliveredWithOverflowMark) {
    constexpr uint32_t kPduSize = 600;
    ASSERT_EQ(start("", -1, 16, kPduSize), DL_OK);
    ASSERT_NE(bind("127.0.0.2", 0), nullptr);
    Peer peer(ipv4("127.0.0.9", udp_port()));
    const uint32_t truncated = DlGetCounter(DL_CNT_TRUNCATED);
    ASSERT_TRUE(peer.send(bvll(10, std::string(996, 'x')), at("127.0.0.2")));
    Received r;
    ASSERT_TRUE(receive(&r));
    EXPECT_EQ(PDUGetOverflowFlag(r.record.data.pdu), 1);
    EXPECT_EQ(PDUGetDataSize(r.record.data.pdu),
              static_cast<int32_t>(kPduSize - DL_NL_HEADER_RESERVE - 4));
    EXPECT_EQ(DlGetCounter(DL_CNT_TRUNCATED), truncated + 1);
    PDUDereference(r.record.data.pdu);
}

// With the receive queue full a datagram waits in its socket; once the
// network layer takes a message, the port reads it and nothing is lost, so
// nothing is counted as dropped.
TEST_F(Bip, ReceiveResumesWhenAMessageIsFreed) {
    ASSERT_EQ(start("", 2), DL_OK);
    ASSERT_NE(bind("127.0.0.2", 0), nullptr);
    Peer peer(ipv4("127.0.0.9", udp_port()));
    const uint32_t full = DlGetCounter(DL_CNT_RCV_QUEUE_FULL);
    for (const char* text : {"one", "two", "three"})
        ASSERT_TRUE(peer.send(bvll(10, text), at("127.0.0.2")));
    ASSERT_TRUE(plxtest::wait_until(
        [this] { return log().find("B/IP : can't alloc RcvMsg") != std::string::npos; },
        std::chrono::seconds(5)));
    for (const char* text : {"one", "two", "three"}) {
        Received r;
        ASSERT_TRUE(receive(&r)) << text;
        EXPECT_EQ(data_of(r.record.data.pdu), text);
        PDUDereference(r.record.data.pdu);
    }
    EXPECT_EQ(DlGetCounter(DL_CNT_RCV_QUEUE_FULL), full);
}

// The unicast socket is not shared: a second port on the same address and
// UDP port fails after its retries.
TEST_F(Bip, BindFailuresGive769) {
    ASSERT_EQ(start(), DL_OK);
    ASSERT_NE(bind("127.0.0.2", 0), nullptr);
    uint32_t status = 0;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(bind("127.0.0.2", 1, &status, "/udp:" + std::to_string(udp_port())), nullptr);
    EXPECT_EQ(status, DL_ST_BAD_ADDRESS);
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(150));
    EXPECT_NE(log().find("BIP: Cannot bind: " + std::to_string(EADDRINUSE)), std::string::npos);

    EXPECT_EQ(bind("no-such-host.invalid", 2, &status), nullptr);
    EXPECT_EQ(status, DL_ST_BAD_ADDRESS);
    EXPECT_NE(log().find("BIP: Cannot get IP address for 'no-such-host.invalid'"),
              std::string::npos);
    EXPECT_EQ(bind("127.0.0.4", 3, &status, "/UDP:70000"), nullptr);
    EXPECT_EQ(status, DL_ST_BAD_ADDRESS);
    EXPECT_EQ(bind("127.0.0.2", 4, &status), nullptr);
    EXPECT_EQ(status, DL_ST_PORT_EXISTS);
}

TEST_F(Bip, ForeignDeviceAndBbmdConfiguration) {
    const std::string fd = "\"Foreign_Device\"=dword:00000001\n";
    ASSERT_EQ(start(port_values(0, fd) + port_values(1, fd + "\"Fd_Bbmd_Ip\"=\"127.0.0.9\"\n") +
                    port_values(
                        2, fd + "\"Fd_Bbmd_Ip\"=\"127.0.0.9\"\n\"Fd_Bbmd_Udp\"=dword:0000ffff\n") +
                    port_values(3, fd + "\"Bbmd\"=dword:00000001\n")),
              DL_OK);
    uint32_t status = 0;
    EXPECT_EQ(bind("127.0.0.2", 0, &status), nullptr);
    EXPECT_EQ(status, DL_ST_BAD_ADDRESS);
    EXPECT_NE(log().find("B/IP: P0: Cannot read FD params"), std::string::npos);
    EXPECT_EQ(bind("127.0.0.2", 2, &status), nullptr);
    EXPECT_EQ(status, DL_ST_BAD_ADDRESS);

    DL_PORT* device = bind("127.0.0.2", 1);
    ASSERT_NE(device, nullptr);
    PDU_HANDLE pdu = npdu(std::string("\x01\x00", 2));
    EXPECT_EQ(DlSend(device, nullptr, pdu, 0, 0), DL_ST_NOT_REGISTERED);
    PDUDereference(pdu);
    Peer peer(ipv4("127.0.0.9", udp_port()));
    const uint32_t dropped = DlGetCounter(DL_CNT_NOT_REGISTERED);
    ASSERT_TRUE(peer.send(bvll(10, "\x01\x00"), at("127.0.0.2")));
    EXPECT_TRUE(
        plxtest::wait_until([&] { return DlGetCounter(DL_CNT_NOT_REGISTERED) == dropped + 1; }));

    DL_PORT* bbmd = bind("127.0.0.3", 3);
    ASSERT_NE(bbmd, nullptr);
    EXPECT_NE(log().find("B/IP: P3: BBMD cannot be a foreign device"), std::string::npos);
    uint32_t room = 0;
    DlGetParam(bbmd, DL_PARAM_HEADER_ROOM, &room, 4, nullptr);
    EXPECT_EQ(room, 10u);
}

TEST_F(Bip, ManagementCodesNeedABbmd) {
    ASSERT_EQ(start(port_values(1, "\"Bbmd\"=dword:00000001\n")), DL_OK);
    DL_PORT* plain = bind("127.0.0.2", 0);
    DL_PORT* bbmd = bind("127.0.0.3", 1);
    struct Case {
        DL_PORT* port;
        uint32_t code;
        std::string answer;
    };
    const Case cases[] = {
        {plain, 256, std::string("\x91\x0E", 2)},
        {plain, 259, std::string("\x91\x0E", 2)},
        {bbmd, 259, std::string("\x91\x0E", 2)},
        {plain, 260, std::string("\x91\x07", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        dltest::StringWriter w;
        EXPECT_EQ(DlIoctl(c.port, c.code, nullptr, &w.base, 0), DL_OK);
        EXPECT_EQ(w.octets, c.answer);
    }
}

// A burst many times the receive queue waits in the socket's receive buffer
// while the queue is full, and reaches the network layer whole and in order.
// The burst is what the buffer the kernel grants surely holds (2 KiB a
// datagram, far more than the kernel books for one this small).
TEST_F(Bip, BurstBeyondTheReceiveQueueArrivesWholeAndInOrder) {
    constexpr int32_t kQueue = 8;
    constexpr int32_t kBookedPerDatagram = 2048;
    const int burst = std::min(1000, granted_receive_buffer(4194304) / kBookedPerDatagram);
    ASSERT_GT(burst, 4 * kQueue);
    ASSERT_EQ(start("", kQueue), DL_OK);
    ASSERT_NE(bind("127.0.0.2", 0), nullptr);
    Peer peer(ipv4("127.0.0.9", udp_port()));
    const uint32_t errors = DlGetCounter(DL_CNT_RECV_ERROR);
    const uint32_t full = DlGetCounter(DL_CNT_RCV_QUEUE_FULL);
    auto numbered = [](int i) { return "\x01\x00" + std::to_string(i); };
    for (int i = 0; i < burst; ++i)
        ASSERT_TRUE(peer.send(bvll(10, numbered(i)), at("127.0.0.2")));
    for (int i = 0; i < burst; ++i) {
        Received r;
        ASSERT_TRUE(receive(&r)) << i << " of " << burst;
        EXPECT_EQ(data_of(r.record.data.pdu), numbered(i));
        PDUDereference(r.record.data.pdu);
    }
    EXPECT_EQ(DlGetCounter(DL_CNT_RECV_ERROR), errors);
    EXPECT_EQ(DlGetCounter(DL_CNT_RCV_QUEUE_FULL), full) << "nothing of the burst was lost";
}

// Datagrams that come while the socket's buffer is full are dropped by the
// kernel, and counted: every datagram of a flood is delivered or counted.
// The buffer stays at its smallest (the setting 0 asks for nothing more) and
// the receive queue holds one message; a probe after the flood carries the
// kernel's count of every drop before it.
TEST_F(Bip, DatagramsTheSocketCannotHoldAreCounted) {
    constexpr int kFlood = 2000;
    ASSERT_EQ(start(dltest::kParams + "\\Dl\\Bip]\n\"Receive_Buffer_Size\"=dword:00000000\n", 1),
              DL_OK);
    ASSERT_NE(bind("127.0.0.2", 0), nullptr);
    Peer peer(ipv4("127.0.0.9", udp_port()));
    const uint32_t dropped = DlGetCounter(DL_CNT_SOCKET_DROPPED);
    const uint32_t full = DlGetCounter(DL_CNT_RCV_QUEUE_FULL);
    for (int i = 0; i < kFlood; ++i)
        ASSERT_TRUE(peer.send(bvll(10, "\x01\x00flood"), at("127.0.0.2")));
    // The flood is over when a second brings nothing more; the queue of one
    // empties only as the test takes. A probe that still met a full buffer
    // is dropped and counted too, and another is sent.
    int delivered = 0;
    int probes = 0;
    for (bool probed = false; !probed;) {
        Received r;
        if (!receive(&r, std::chrono::seconds(1))) {
            ASSERT_LT(probes, 5) << "no probe came through";
            ASSERT_TRUE(peer.send(bvll(10, "probe"), at("127.0.0.2")));
            ++probes;
            continue;
        }
        probed = data_of(r.record.data.pdu) == "probe";
        PDUDereference(r.record.data.pdu);
        delivered += probed ? 0 : 1;
    }
    const uint32_t counted = DlGetCounter(DL_CNT_SOCKET_DROPPED) - dropped;
    EXPECT_GT(counted, 0u);
    EXPECT_EQ(delivered + static_cast<int>(counted), kFlood + probes - 1);
    EXPECT_EQ(DlGetCounter(DL_CNT_RCV_QUEUE_FULL), full) << "each loss counted once, by the kernel";
}

// Each port asks for the receive buffer of the setting (4 MiB when missing)
// and logs what it got: the size, or the size asked and the smaller one the
// kernel granted.
TEST_F(Bip, ReceiveBufferIsAskedForAndTheGrantLogged) {
    struct Case {
        const char* setting;
        int32_t asked;
    };
    const Case cases[] = {
        {"", 4194304},
        {"\"Receive_Buffer_Size\"=dword:00100000\n", 1048576},
        {"\"Receive_Buffer_Size\"=dword:40000000\n", 1073741824},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::string body =
            c.setting[0] == '\0' ? "" : dltest::kParams + "\\Dl\\Bip]\n" + c.setting;
        ASSERT_EQ(start(body), DL_OK);
        ASSERT_NE(bind("127.0.0.2", 0), nullptr);
        const int32_t granted = granted_receive_buffer(c.asked);
        const std::string expected =
            granted >= c.asked
                ? "B/IP: P0: receive buffer of " + std::to_string(c.asked) + " octets"
                : "B/IP: P0: receive buffer of " + std::to_string(c.asked) + " octets asked, " +
                      std::to_string(granted) + " granted";
        EXPECT_NE(log().find(expected), std::string::npos) << log();
        stop();
    }
}

} // namespace
