// Three B/IP stations (10.0.N.2, N = 1 to 3) beside a stack whose ports are on
// their networks, for the tests of what the network layer sends and relays.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "nl_harness.h"

namespace nltest {

// The next frame the station hears is of the BVLC function and carries the NPDU.
inline void expect_frame(Station& s, uint8_t function, const Octets& npdu) {
    auto f = s.receive();
    ASSERT_TRUE(f.has_value()) << "no frame";
    EXPECT_EQ(f->function, function);
    EXPECT_EQ(f->npdu, npdu);
}

struct ThreeStations : ::testing::Test {
    // The stations first, so that they hear what the stack sends as it starts.
    void start_stack(const std::string& store_body) {
        s1 = std::make_unique<Station>(1, 2);
        s2 = std::make_unique<Station>(2, 2);
        s3 = std::make_unique<Station>(3, 2);
        stack = std::make_unique<Stack>(store_body);
        ASSERT_EQ(stack->init_status(), 0u);
    }
    void drain_all() {
        for (Station* s : {s1.get(), s2.get(), s3.get()})
            s->drain(150);
    }
    // Every PDU the stack took is given back once it closes.
    void TearDown() override {
        if (stack == nullptr)
            return;
        stack->close();
        EXPECT_TRUE(stack->pdus_balanced()) << "a PDU was not given back";
    }
    std::unique_ptr<Station> s1, s2, s3;
    std::unique_ptr<Stack> stack;
};

} // namespace nltest
