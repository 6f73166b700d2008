// The router under a stream of mutated NPDUs from every network: nothing
// crashes, and every PDU is back in the pool once the layer has closed.
#include <chrono>
#include <cstdint>
#include <random>
#include <regex>
#include <thread>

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

// A flood of NPDUs whose source address is empty (each logged and dropped)
// leaves a few log lines a second; the lines left out are counted before the
// next one written, so every frame is either in the log or in a count.
TEST(NlHostile, FloodOfMalformedNpdusLeavesAFewLinesAndTheirCount) {
    NL_IN_NETNS();
    Station s1(1, 2);
    nltest::Stack stack(nltest::store_body({{1, 1, 1}}, {}));
    ASSERT_EQ(stack.init_status(), 0u);
    ASSERT_EQ(stack.open_port(1), 0u);
    const Octets emptySource = {0x01, 0x08, 0x00, 0x07, 0x00, 0x10, 0x08};
    const std::string line = "NL: Source Address in the NL header has zero length";
    // The frames the router has dropped once it is done with those sent: all
    // of them, or as many as came before the count stopped growing.
    const auto dropped = [&] { return size_t{stack.drops(NL_DROP_BAD_ADDRESS)}; };
    const auto settle = [&](size_t sent) {
        size_t last = SIZE_MAX;
        for (size_t now = dropped(); now < sent && now != last; now = dropped()) {
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return dropped();
    };
    const auto start = std::chrono::steady_clock::now();
    constexpr size_t kFrames = 10000;
    size_t taken = 0;
    for (size_t sent = 0; sent < kFrames;) {
        for (int i = 0; i < 100; ++i, ++sent)
            s1.send_to_router(emptySource);
        // Paced so that the router's socket buffer keeps most frames.
        taken = settle(taken + 100);
    }
    ASSERT_GT(taken, kFrames / 2);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    const auto count_of = [&](const std::string& text) {
        const std::string all = stack.log();
        size_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_LE(count_of(line), 5u * (static_cast<size_t>(seconds.count()) + 1))
        << "at most a few lines a second, over " << seconds.count() << " s";
    // The count of the lines left out is written before the next line of the
    // kind, once a new second has begun.
    const std::regex counted(R"(ERROR: (\d+) more lines of the kind below were left out\r?\n)");
    size_t left_out = 0;
    const auto accounted = [&] {
        const std::string all = stack.log();
        left_out = 0;
        for (std::sregex_iterator m(all.begin(), all.end(), counted), end; m != end; ++m)
            left_out += std::stoul((*m)[1].str());
        return left_out + count_of(line);
    };
    // Every frame taken in is either written or counted.
    size_t frames = taken;
    EXPECT_TRUE(plxtest::wait_until(
        [&] {
            s1.send_to_router(emptySource);
            frames = settle(frames + 1);
            return accounted() == frames;
        },
        std::chrono::seconds(5)))
        << accounted() << " lines written or counted of " << frames << " frames";
    EXPECT_GT(left_out, 0u);
    stack.close();
}

} // namespace
