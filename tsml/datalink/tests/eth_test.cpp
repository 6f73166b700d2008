// The Ethernet and ARCNET data link on a veth pair inside a network
// namespace of the test's own: frames between two ports and their octets on
// the wire, broadcasts, a down interface, a full transmit queue, oversized
// and malformed frames, and a service without the right to raw sockets.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

#include "dl_netns.h"
#include "dl_test_env.h"
#include "eth_port.h"
#include "packet_wire.h"
#include "plx_packed.h"

namespace {

using Octets = std::string;
constexpr uint32_t kEthernet = 0;
constexpr uint32_t kArcnet = 3;

// The next frame the interface received within three seconds.
Octets received(dltest::PacketWire& wire) {
    // The wire also shows what the interface itself sends, so those frames are skipped; an empty
    // string means that none arrived in time.
    return wire.next([](const Octets&, bool sent) { return !sent; });
}

Octets mac_of(DL_PORT* port) {
    DL_ADDRESS own{};
    DlGetParam(port, DL_PARAM_OWN_ADDRESS, &own, sizeof own, nullptr);
    return Octets(reinterpret_cast<char*>(own.mac), own.macLen);
}

// The copy has no bound of its own, so the MAC must fit the mac array of DL_ADDRESS.
DL_ADDRESS address_of(const Octets& mac) {
    DL_ADDRESS a{DL_SAP, static_cast<uint32_t>(mac.size()), {}};
    std::memcpy(a.mac, mac.data(), mac.size());
    return a;
}

// An 802.3 frame with the LLC header of BACnet, padded to 60 octets.
Octets frame_8023(const Octets& to, const Octets& from, const Octets& npdu, int length = -1) {
    // The field counts the three LLC octets and the NPDU, not the padding: an NPDU of 4 octets
    // gives 7, sent as 00 07. A length of 0 or more replaces it, so a frame can claim a size it
    // does not have.
    const int field = length >= 0 ? length : static_cast<int>(npdu.size() + 3);
    Octets f = to + from + Octets{static_cast<char>(field >> 8), static_cast<char>(field)} +
               "\x82\x82\x03" + npdu;
    // An NPDU of 4 octets makes 14 + 3 + 4 = 21, so 39 zeros follow. Comparing a captured frame
    // with this one therefore also checks the padding of the sending port.
    if (f.size() < 60)
        f.append(60 - f.size(), '\0');
    return f;
}

class Ethernet : public dltest::Frame {
protected:
    // With a null status the bind must succeed, and a failure prints the log; a test that expects
    // a refusal passes a pointer and judges the status itself.
    DL_PORT* bind(const char* nic, uint32_t entry, uint32_t* status = nullptr,
                  uint32_t protocol = kEthernet, int32_t queue = -1) {
        DL_PORT* port = nullptr;
        const std::string label = "E" + std::to_string(entry);
        uint32_t s = DlBind(protocol, label.c_str(), nic, "", entry, queue, &port);
        if (status != nullptr)
            *status = s;
        else
            EXPECT_EQ(s, DL_OK) << nic << "\n" << log();
        return port;
    }
};

TEST_F(Ethernet, FramesBetweenTwoPortsAndTheirOctets) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(start(), DL_OK);
    DL_PORT* a = bind("veth0", 0);
    // Bound under the ARCNET number, yet expected to exchange the same 802.3 frames with the
    // Ethernet port.
    DL_PORT* b = bind("veth1", 1, nullptr, kArcnet);
    ASSERT_TRUE(a && b);
    EXPECT_NE(log().find("Linux Ethernet subDL start OK"), std::string::npos);
    const Octets macA = mac_of(a);
    const Octets macB = mac_of(b);
    ASSERT_EQ(macA.size(), 6u);
    uint32_t value = 0;
    DlGetParam(a, DL_PARAM_MAX_NPDU, &value, 4, nullptr);
    EXPECT_EQ(value, 1497u);
    DlGetParam(a, DL_PARAM_HEADER_ROOM, &value, 4, nullptr);
    EXPECT_EQ(value, 0u);

    // Opened before the first send, since a packet socket gets only frames that pass after it
    // exists.
    dltest::PacketWire wire("veth1", ETH_P_802_2);
    ASSERT_TRUE(wire.ok());
    const Octets whoIs("\x01\x00\x10\x08", 4);
    const DL_ADDRESS toB = address_of(macB);
    // A send that returns DL_OK takes the PDU over, so it is not released here; the free count
    // compared in stop() would show a leak.
    ASSERT_EQ(DlSend(a, &toB, npdu(whoIs), 0, 0), DL_OK);
    EXPECT_EQ(received(wire), frame_8023(macB, macA, whoIs));
    Received r;
    ASSERT_TRUE(receive(&r));
    EXPECT_EQ(r.port, b);
    EXPECT_EQ(data_of(r.record.data.pdu), whoIs);
    EXPECT_EQ(Octets(reinterpret_cast<char*>(r.record.data.source.mac), 6), macA);
    EXPECT_EQ(plxtest::copy(r.record.data.destination.macLen), 6u) << "addressed to the station";
    PDUDereference(r.record.data.pdu);

    ASSERT_EQ(DlSend(b, nullptr, npdu("all"), 0, 0), DL_OK);
    // This wait runs to its end, which also gives a port that wrongly heard its own broadcast time
    // to queue it before drain() looks.
    EXPECT_EQ(received(wire), "") << "veth1 sent it";
    ASSERT_TRUE(receive(&r));
    EXPECT_EQ(r.port, a);
    EXPECT_EQ(data_of(r.record.data.pdu), "all");
    EXPECT_EQ(plxtest::copy(r.record.data.destination.macLen), 0u) << "a broadcast";
    PDUDereference(r.record.data.pdu);
    EXPECT_TRUE(drain().empty()) << "no port hears its own frames";
}

TEST_F(Ethernet, DownInterfaceIsTriedFiveTimes) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(std::system("ip link set veth1 down"), 0);
    ASSERT_EQ(start(), DL_OK);
    uint32_t status = 0;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(bind("veth1", 0, &status), nullptr);
    EXPECT_EQ(status, DL_ST_BAD_ADDRESS);
    // The lower bound tells a port that paused and tried again from one that gave up at the first
    // failure.
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1500));
    EXPECT_NE(log().find("bind failed: error=" + std::to_string(ENETDOWN)), std::string::npos);
    EXPECT_NE(log().find("Linux Ethernet subDL failed to start"), std::string::npos);
    EXPECT_EQ(bind("nosuch0", 1, &status), nullptr);
    EXPECT_EQ(status, DL_ST_BAD_ADDRESS) << "no such interface";
}

TEST_F(Ethernet, FullTransmitQueueRefusesTheNextFrame) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(start(), DL_OK);
    DL_PORT* a = bind("veth0", 0, nullptr, kEthernet, 3);
    ASSERT_NE(a, nullptr);
    // With its threads held, the port keeps what it was given.
    eth::EthPort* port = eth::port_of(a);
    port->stop = true;
    // The thread must be gone before the first send: if it still took frames off the queue, the
    // fourth would find room and not be refused.
    ASSERT_EQ(OSAWaitForThread(port->transmitThread, 2000), OSA_WAIT_OK);
    const uint32_t failedBefore = DlGetCounter(DL_CNT_XMT_FAILED);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DlSend(a, nullptr, npdu("queued"), 0, 0), DL_OK);
    PDU_HANDLE extra = npdu("one too many");
    EXPECT_EQ(DlSend(a, nullptr, extra, 0, 0), DL_ST_NO_RESOURCES);
    // A refused PDU still belongs to the caller.
    PDUDereference(extra);
    EXPECT_NE(log().find("NIC: E0: TX queue overflow"), std::string::npos);
    DlUnbind(a);
    // Exactly three more: the queued frames are counted when the port closes, and the refused
    // fourth adds nothing although the count was read before it.
    EXPECT_EQ(DlGetCounter(DL_CNT_XMT_FAILED), failedBefore + 3) << "given up at close";
}

TEST_F(Ethernet, OversizedFrameIsMarkedAndMalformedOneCounted) {
    RUN_INSIDE_NAMESPACE();
    // PDUs of 256 octets let a frame that is well within the Ethernet limit overflow the buffer.
    ASSERT_EQ(start("", -1, 64, 256), DL_OK);
    DL_PORT* a = bind("veth0", 0);
    ASSERT_NE(a, nullptr);
    dltest::PacketWire wire("veth1", ETH_P_802_2);
    ASSERT_TRUE(wire.ok());
    const Octets from("\x02\x00\x00\x00\x00\x09", 6);
    const uint32_t truncated = DlGetCounter(DL_CNT_TRUNCATED);
    ASSERT_TRUE(wire.send(frame_8023(mac_of(a), from, Octets(600, 'x'))));
    Received r;
    ASSERT_TRUE(receive(&r));
    EXPECT_TRUE(PDUGetOverflowFlag(r.record.data.pdu));
    // The front of the NPDU is kept, as much as fits behind the reserve for the network layer's
    // header.
    EXPECT_EQ(data_of(r.record.data.pdu), Octets(256 - DL_NL_HEADER_RESERVE, 'x'));
    PDUDereference(r.record.data.pdu);
    EXPECT_NE(log().find("Ethernet subDL: PDU buffer overlow"), std::string::npos);
    EXPECT_EQ(DlGetCounter(DL_CNT_TRUNCATED), truncated + 1);

    const uint32_t malformed = DlGetCounter(DL_CNT_FRAME_MALFORMED);
    // The field claims 200 octets, but the padded frame has only 60 - 14 = 46 behind its Ethernet
    // header.
    ASSERT_TRUE(wire.send(frame_8023(mac_of(a), from, "\x01\x00", 200)));
    // Nothing is delivered for such a frame, so the counter is the sign that the port has handled
    // it; only then does an empty queue prove anything.
    EXPECT_TRUE(
        plxtest::wait_until([&] { return DlGetCounter(DL_CNT_FRAME_MALFORMED) == malformed + 1; },
                            std::chrono::seconds(2)));
    EXPECT_TRUE(drain().empty());
}

// The port's socket is opened on the worker: without the right to raw
// sockets on that thread the port fails as a socket failure.
TEST_F(Ethernet, NoRawSocketRightFailsThePort) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(start(), DL_OK);
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 splits the capability sets over two structures of 32 bits each, so the kernel
    // fills both; pid 0 in the head means the calling thread.
    __user_cap_data_struct caps[2]{};
    ASSERT_EQ(syscall(SYS_capget, &head, caps), 0);
    __user_cap_data_struct without[2] = {caps[0], caps[1]};
    // Only the effective set is cleared. The permitted set stays, and that is what allows the
    // second capset to bring the rights back.
    without[0].effective = without[1].effective = 0;
    // This changes the calling thread alone; threads it creates from here on inherit the reduced
    // set.
    ASSERT_EQ(syscall(SYS_capset, &head, without), 0);
    uint32_t status = 0;
    EXPECT_EQ(bind("veth0", 0, &status), nullptr);
    // Restored before the results are checked, so the rest of the test and its teardown run with
    // the rights they began with.
    EXPECT_EQ(syscall(SYS_capset, &head, caps), 0);
    EXPECT_EQ(status, DL_ST_SOCKET);
    EXPECT_NE(log().find("no packet socket"), std::string::npos);
}

} // namespace
