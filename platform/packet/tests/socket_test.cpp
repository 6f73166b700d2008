// Sockets of the Ethernet and ARCNET family: ARCNET frames over a socket
// pair standing for the wire, and Ethernet on a veth pair inside a network
// namespace of the test's own (packet sockets there need no privilege of
// the machine's).
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "plx_netns.h"
#include "plx_packed.h"
#include "plxnic.h"

namespace {

using Octets = std::string;

// Drives PLXNIC sockets end to end and checks both the octets on the wire and the errno of each
// refusal. The ARCNET tests attach a socket to one end of a datagram pair and play the rest of the
// network by reading and writing the other end. The Ethernet tests open real interfaces inside a
// namespace and let two of them talk to each other. In both families a socket is bound to one
// stream, station or broadcast, before it carries traffic, and the helpers here build the
// addresses and poll for received data.
SOCKADDR_PLXNIC_BIND bind_form(uint16_t index) {
    return SOCKADDR_PLXNIC_BIND{PLXNIC_FAMILY, PLXNIC_KIND_BIND, PLXNIC_SAP, index};
}

SOCKADDR_PLXNIC to(const uint8_t* mac, uint16_t length) {
    SOCKADDR_PLXNIC a{PLXNIC_FAMILY, PLXNIC_KIND_FULL, PLXNIC_SAP, length, {}};
    // A broadcast is written as length 0 with a null mac, and memcpy must not be given a null
    // pointer even for zero octets. The length may not exceed the room in address.
    if (length > 0)
        std::memcpy(a.address, mac, length);
    return a;
}

int bind_to(PLXNIC_SOCKET* s, uint16_t index) {
    const SOCKADDR_PLXNIC_BIND b = bind_form(index);
    return PlxnicBind(s, &b, sizeof b);
}

ssize_t send_to(PLXNIC_SOCKET* s, const Octets& npdu, const SOCKADDR_PLXNIC& dest) {
    return PlxnicSendTo(s, npdu.data(), npdu.size(), &dest, sizeof dest);
}

// The next NPDU of the socket's stream within a second, with its sender.
bool next(PLXNIC_SOCKET* s, Octets* npdu, SOCKADDR_PLXNIC* from, size_t room = 2048) {
    // A hundred tries with 10 ms between them make up the second.
    for (int i = 0; i < 100; ++i) {
        Octets buf(room, '\0');
        size_t kept = 0;
        ssize_t n = PlxnicRecvFrom(s, buf.data(), buf.size(), from, &kept);
        // errno is looked at only when the call failed. A frame too long for room still hands over
        // the part that was kept, but the result is false.
        if (n >= 0 || errno == EMSGSIZE) {
            *npdu = buf.substr(0, kept);
            return n >= 0;
        }
        // Only an empty queue is worth another try; other errors end the wait at once, with errno
        // left for the caller.
        if (errno != EAGAIN)
            return false;
        usleep(10000);
    }
    return false;
}

// Whatever is waiting on a plain descriptor.
Octets raw(int fd) {
    char buf[2048];
    // Does not wait, so a frame that was never sent shows up as an empty string instead of hanging
    // the test.
    ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    return n > 0 ? Octets(buf, static_cast<size_t>(n)) : Octets();
}

// The length is given because the second octet is zero; without it the string would end after one
// octet.
const Octets kWhoIs("\x01\x00\x10\x08", 4);

class ArcnetPair : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        // Datagrams keep frame boundaries: one write on the wire is one frame for the station, and
        // one recv takes one frame.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, fds), 0);
        wire = fds[1];
        station = PlxnicAttach(fds[0], PLXNIC_FRAMING_ARCNET, &kOwn, 1, 501);
        ASSERT_NE(station, nullptr);
    }
    void TearDown() override {
        PlxnicClose(station);
        close(wire);
    }
    static constexpr uint8_t kOwn = 0x0A;
    static constexpr uint8_t kPeer = 0x0B;
    PLXNIC_SOCKET* station = nullptr;
    int wire = -1;
};

TEST_F(ArcnetPair, FramesOnTheWireAndTheStationStream) {
    ASSERT_EQ(bind_to(station, PLXNIC_STATION), 0);
    EXPECT_EQ(bind_to(station, PLXNIC_STATION), -1) << "bound once";
    EXPECT_EQ(errno, EINVAL);
    // The result counts the NPDU alone: 4, although 6 + 4 = 10 octets go onto the wire.
    ASSERT_EQ(send_to(station, kWhoIs, to(&kPeer, 1)), 4);
    // The sender's address 0x0A comes first, then the destination 0x0B.
    EXPECT_EQ(raw(wire), Octets("\x0A\x0B\xCD\x82\x82\x03", 6) + kWhoIs);
    // Address length 0 means broadcast, which goes out as destination 0x00.
    ASSERT_EQ(send_to(station, kWhoIs, to(nullptr, 0)), 4);
    EXPECT_EQ(raw(wire), Octets("\x0A\x00\xCD\x82\x82\x03", 6) + kWhoIs);

    // A broadcast and a frame for another station are not this stream's.
    for (const Octets& frame :
         {Octets("\x0B\x00\xCD\x82\x82\x03", 6) + "b", Octets("\x0B\x0C\xCD\x82\x82\x03", 6) + "c",
          Octets("\x0B\x0A\xCD\x82\x82\x03", 6) + "mine"})
        ASSERT_EQ(write(wire, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    Octets npdu;
    SOCKADDR_PLXNIC from{};
    // The frame for this station was written last, so getting it first proves that the other two
    // were passed over.
    ASSERT_TRUE(next(station, &npdu, &from));
    EXPECT_EQ(npdu, "mine");
    EXPECT_EQ(from.family, PLXNIC_FAMILY);
    EXPECT_EQ(from.kind, PLXNIC_KIND_FULL);
    EXPECT_EQ(plxtest::copy(from.addressLength), 1u);
    EXPECT_EQ(from.address[0], kPeer);
}

TEST_F(ArcnetPair, BroadcastStreamTakesOnlyBroadcasts) {
    ASSERT_EQ(bind_to(station, PLXNIC_BROADCAST), 0);
    // The station frame goes first here, so that a stream that failed to filter would return
    // "mine".
    for (const Octets& frame : {Octets("\x0B\x0A\xCD\x82\x82\x03", 6) + "mine",
                                Octets("\x0B\x00\xCD\x82\x82\x03", 6) + "all"})
        ASSERT_EQ(write(wire, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    Octets npdu;
    SOCKADDR_PLXNIC from{};
    ASSERT_TRUE(next(station, &npdu, &from));
    EXPECT_EQ(npdu, "all");
}

TEST_F(ArcnetPair, ErrorsOfSendAndReceive) {
    // Sending before the bind is refused; this has to run while the socket is still unbound.
    EXPECT_EQ(send_to(station, kWhoIs, to(&kPeer, 1)), -1);
    EXPECT_EQ(errno, ENOTCONN);
    const SOCKADDR_PLXNIC full = to(&kPeer, 1);
    EXPECT_EQ(PlxnicBind(station, &full, sizeof full), -1);
    EXPECT_EQ(errno, EINVAL) << "a full form does not bind";
    // The refused bind above has not used up the socket's one bind.
    ASSERT_EQ(bind_to(station, PLXNIC_STATION), 0);
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(send_to(station, kWhoIs, to(six, 6)), -1);
    EXPECT_EQ(errno, EINVAL) << "an Ethernet address on ARCNET";
    // One octet more than the 501 given to PlxnicAttach.
    EXPECT_EQ(send_to(station, Octets(502, 'x'), to(&kPeer, 1)), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    // The address itself is good; only the stated length, 13 instead of sizeof full, is wrong.
    EXPECT_EQ(PlxnicSendTo(station, "x", 1, &full, 13), -1);
    EXPECT_EQ(errno, EFAULT);

    // Four octets, fewer than the six that precede the data in a whole frame.
    const Octets cut("\x0B\x0A\xCD\x82", 4);
    ASSERT_EQ(write(wire, cut.data(), cut.size()), 4);
    // 300 octets of data against a buffer of 100: the read fails with EMSGSIZE, yet kept is 100.
    const Octets longer = Octets("\x0B\x0A\xCD\x82\x82\x03", 6) + Octets(300, 'y');
    ASSERT_EQ(write(wire, longer.data(), longer.size()), static_cast<ssize_t>(longer.size()));
    char buf[100];
    size_t kept = 0;
    SOCKADDR_PLXNIC from{};
    EXPECT_EQ(PlxnicRecvFrom(station, buf, sizeof buf, &from, &kept), -1);
    EXPECT_EQ(errno, EBADMSG);
    EXPECT_EQ(PlxnicRecvFrom(station, buf, sizeof buf, &from, &kept), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    EXPECT_EQ(kept, sizeof buf);
    // Each failed read consumed its frame, so nothing is left for a third.
    EXPECT_EQ(PlxnicRecvFrom(station, buf, sizeof buf, &from, &kept), -1);
    EXPECT_EQ(errno, EAGAIN);
}

// ---- Ethernet on veth0 and veth1 ----

PLXNIC_SOCKET* open_bound(const char* nic, uint16_t index) {
    // Gives a bound socket that the caller must close, or null when either step fails; a socket
    // that would not bind is closed here.
    PLXNIC_SOCKET* s = PlxnicOpen(nic);
    if (s != nullptr && bind_to(s, index) != 0) {
        PlxnicClose(s);
        return nullptr;
    }
    return s;
}

TEST(EthernetVeth, StationAndBroadcastFramesAreSplit) {
    // Comes before any socket is opened, since a socket stays in the network namespace it was
    // created in.
    RUN_INSIDE_NAMESPACE();
    PLXNIC_SOCKET* a = open_bound("veth0", PLXNIC_STATION);
    PLXNIC_SOCKET* b = open_bound("veth1", PLXNIC_STATION);
    PLXNIC_SOCKET* bAll = open_bound("veth1", PLXNIC_BROADCAST);
    PLXNIC_SOCKET* aAll = open_bound("veth0", PLXNIC_BROADCAST);
    ASSERT_TRUE(a && b && bAll && aAll) << std::strerror(errno);
    PLXNIC_ADDRESS_INFO infoA{}, infoB{};
    ASSERT_EQ(PlxnicQueryAddress(a, &infoA), 0);
    ASSERT_EQ(PlxnicQueryAddress(b, &infoB), 0);
    EXPECT_EQ(infoA.addressLength, 6u);
    EXPECT_EQ(infoA.maxDataLength, 1497u);

    ASSERT_EQ(send_to(a, kWhoIs, to(infoB.address, 6)), 4);
    ASSERT_EQ(send_to(a, "all", to(nullptr, 0)), 3);
    Octets npdu;
    SOCKADDR_PLXNIC from{};
    ASSERT_TRUE(next(b, &npdu, &from));
    // Four octets are far below the 46 that an Ethernet frame carries at least, so padding left in
    // would make this comparison fail.
    EXPECT_EQ(npdu, kWhoIs) << "the padding is not part of it";
    EXPECT_EQ(Octets(reinterpret_cast<char*>(from.address), 6),
              Octets(reinterpret_cast<char*>(infoA.address), 6));
    ASSERT_TRUE(next(bAll, &npdu, &from));
    EXPECT_EQ(npdu, "all");
    // Proving absence takes the full second of polling in next, here and on the following check.
    EXPECT_FALSE(next(aAll, &npdu, &from)) << "the own broadcast does not come back";
    EXPECT_FALSE(next(b, &npdu, &from)) << "the broadcast is not a station frame";
    for (PLXNIC_SOCKET* s : {a, b, aAll, bAll})
        PlxnicClose(s);
}

TEST(EthernetVeth, BindRefusesADownOrMissingInterface) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(std::system("ip link set veth1 down"), 0);
    PLXNIC_SOCKET* s = PlxnicOpen("veth1");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(bind_to(s, PLXNIC_STATION), -1);
    EXPECT_EQ(errno, ENETDOWN);
    PlxnicClose(s);
    // Opening succeeds even for an interface that does not exist; it is the bind that reports
    // ENODEV.
    s = PlxnicOpen("nosuch0");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(bind_to(s, PLXNIC_STATION), -1);
    EXPECT_EQ(errno, ENODEV);
    PlxnicClose(s);
    // 23 characters, where Linux allows 15 in an interface name.
    EXPECT_EQ(PlxnicOpen("a-name-longer-than-fits"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

} // namespace
