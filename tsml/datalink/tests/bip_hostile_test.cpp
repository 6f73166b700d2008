// B/IP ports, one of them a BBMD, under a stream of random and mutated
// datagrams: nothing is read past what arrived, every port keeps working,
// and every PDU is back in the pool when the frame closes.
#include <random>
#include <unistd.h>

#include "bip_peer.h"
#include "dl_test_env.h"

namespace {

using dltest::bvll;
using dltest::ipv4;
using dltest::Peer;

uint16_t udp_port() {
    return static_cast<uint16_t>(20000 + (getpid() + 7919) % 20000);
}

std::string datagram(std::mt19937& rng) {
    std::uniform_int_distribution<int> octet(0, 255);
    const uint32_t sizes[] = {0, 1, 3, 4, 5, 9, 10, 11, 40, 700};
    std::string d(sizes[rng() % std::size(sizes)] + rng() % 4, '\0');
    for (char& c : d)
        c = static_cast<char>(octet(rng));
    if (d.size() >= 1 && rng() % 8 != 0)
        d[0] = '\x81';
    if (d.size() >= 2 && rng() % 4 != 0)
        d[1] = static_cast<char>(rng() % 13);
    if (d.size() >= 4 && rng() % 2 != 0) {
        // A length field near the real one: equal, a little short, a little long.
        const uint32_t length = static_cast<uint32_t>(d.size()) + rng() % 5 - 2;
        d[2] = static_cast<char>(length >> 8);
        d[3] = static_cast<char>(length);
    }
    return d;
}

class BipHostile : public dltest::Frame {};

TEST_F(BipHostile, RandomDatagramsLeaveThePortsWorkingAndNoPduBehind) {
    const std::string bbmd =
        dltest::kParams + "\\Nl\\Port_Table\\Entry1\\Bip]\n" + "\"Bbmd\"=dword:00000001\n\n";
    ASSERT_EQ(start(bbmd, 32, 48, 600), DL_OK);
    const std::string info = "/UDP:" + std::to_string(udp_port());
    DL_PORT* plain = nullptr;
    DL_PORT* broadcastManager = nullptr;
    ASSERT_EQ(DlBind(1, "P0", "127.0.0.2", info.c_str(), 0, -1, &plain), DL_OK);
    ASSERT_EQ(DlBind(1, "P1", "127.0.0.3", info.c_str(), 1, -1, &broadcastManager), DL_OK);
    const sockaddr_in ports[] = {ipv4("127.0.0.2", udp_port()), ipv4("127.0.0.3", udp_port())};
    Peer peer(ipv4("127.0.0.9", udp_port()));
    std::mt19937 rng(4711);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(peer.send(datagram(rng), ports[rng() % 2]));
        if (i % 20 == 19) {
            drain();
            while (peer.receive(std::chrono::milliseconds(0))) {
            }
        }
    }
    // A probe may be lost while the socket is still full of the burst: each
    // port is probed until one gets through.
    for (const sockaddr_in& port : ports) {
        bool probed = false;
        for (int attempt = 0; attempt < 10 && !probed; ++attempt) {
            ASSERT_TRUE(peer.send(bvll(10, "probe"), port));
            Received r;
            while (!probed && receive(&r, std::chrono::milliseconds(500))) {
                if (r.kind == DL_RCV_KIND_DATA) {
                    probed = data_of(r.record.data.pdu) == "probe";
                    PDUDereference(r.record.data.pdu);
                }
            }
        }
        EXPECT_TRUE(probed);
    }
    DlUnbind(plain);
    DlUnbind(broadcastManager);
}

} // namespace
