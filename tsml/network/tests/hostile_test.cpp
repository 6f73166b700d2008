// The router under a stream of mutated NPDUs from every network: nothing
// crashes, and every PDU is back in the pool once the layer has closed.
#include <random>

#include <gtest/gtest.h>

#include "nl_harness.h"

namespace {

using nltest::Octets;
using nltest::Station;

// Well-formed NPDUs of every kind the router handles, to be mutated.
const Octets kSeeds[] = {
    {0x01, 0x00, 0x10, 0x08},
    {0x01, 0x04, 0x00, 0x05, 0x0C},
    {0x01, 0x20, 0x00, 0x02, 0x06, 0x0A, 0x00, 0x02, 0x02, 0xBA, 0xC1, 0xFF, 0x10, 0x08},
    {0x01, 0x20, 0x00, 0x03, 0x00, 0x05, 0x10, 0x08},
    {0x01, 0x20, 0x00, 0x09, 0x01, 0x05, 0xFF, 0x10, 0x08},
    {0x01, 0x20, 0xFF, 0xFF, 0x00, 0xFF, 0x10, 0x08},
    {0x01, 0x28, 0xFF, 0xFF, 0x00, 0x00, 0x07, 0x01, 0x33, 0xFE, 0x10, 0x08},
    {0x01, 0x08, 0x00, 0x07, 0x02, 0x01, 0x02, 0x10, 0x08},
    {0x01, 0x80, 0x00},
    {0x01, 0x80, 0x00, 0x00, 0x2C},
    {0x01, 0x80, 0x01, 0x00, 0x09, 0x00, 0x0A},
    {0x01, 0x80, 0x02, 0x00, 0x0B, 0x05},
    {0x01, 0x80, 0x03, 0x01, 0x00, 0x09},
    {0x01, 0x80, 0x03, 0x02, 0x00, 0x0A},
    {0x01, 0x80, 0x04},
    {0x01, 0x80, 0x05, 0x00, 0x09},
    {0x01, 0x80, 0x06, 0x00},
    {0x01, 0x80, 0x06, 0x01, 0x00, 0x0C, 0x00, 0x01, 0xAA},
    {0x01, 0x80, 0x07, 0x00},
    {0x01, 0x80, 0x08, 0x00, 0x09, 0x05},
    {0x01, 0x80, 0x80, 0x01, 0x02},
    {0x01, 0xA0, 0x00, 0x09, 0x00, 0xFF, 0x03, 0x01, 0x00, 0x09},
    {0x01, 0xA0, 0xFF, 0xFF, 0x00, 0xFF, 0x00},
};

Octets mutate(std::mt19937& rng, Octets npdu) {
    std::uniform_int_distribution<int> octet(0, 255);
    switch (rng() % 4) {
    case 0: // every octet may change, the version too
        for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n)
            npdu[rng() % npdu.size()] = static_cast<uint8_t>(octet(rng));
        break;
    case 1: // cut short
        npdu.resize(rng() % npdu.size());
        break;
    case 2: // control bits and lengths of the addresses
        npdu[1] ^= static_cast<uint8_t>(1u << (rng() % 8));
        if (npdu.size() > 4)
            npdu[4] = static_cast<uint8_t>(octet(rng));
        break;
    default: // octets added behind
        for (int n = static_cast<int>(rng() % 40); n > 0; --n)
            npdu.push_back(static_cast<uint8_t>(octet(rng)));
        break;
    }
    return npdu;
}

TEST(NlHostile, MutatedNpdusLeaveNoPduBehind) {
    NL_IN_NETNS();
    Station s1(1, 2), s2(2, 2), s3(3, 2);
    Station* stations[] = {&s1, &s2, &s3};
    auto stack = std::make_unique<nltest::Stack>(
        nltest::store_body({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {{"Find_Dnet_Timeout", 100}}));
    ASSERT_EQ(stack->init_status(), 0u);
    ASSERT_EQ(stack->open_port(1), 0u);
    std::mt19937 rng(20261217);
    constexpr int kFrames = 3000;
    for (int i = 0; i < kFrames; ++i) {
        const Octets& seed = kSeeds[rng() % std::size(kSeeds)];
        Station& from = *stations[rng() % std::size(stations)];
        const Octets npdu = mutate(rng, seed);
        if (rng() % 2 != 0)
            from.send_to_router(npdu);
        else
            from.broadcast(npdu);
        // Paced: the router's socket buffer is not meant to overflow here.
        if (i % 50 == 49) {
            for (Station* s : stations)
                s->drain(5);
        }
    }
    // Every frame was taken in: the drops and deliveries account for most of
    // them (the rest were relayed, answered or flooded).
    const auto handled = [&] {
        uint32_t n = static_cast<uint32_t>(stack->delivered().size());
        for (uint32_t r = 0; r < NL_DROP_COUNT; ++r)
            n += stack->drops(r);
        return n;
    };
    EXPECT_TRUE(plxtest::wait_until([&] { return handled() >= kFrames / 5; }));
    for (Station* s : stations)
        s->drain(100);
    stack->close();
    EXPECT_TRUE(stack->pdus_balanced()) << "a PDU was not given back";
}

} // namespace
