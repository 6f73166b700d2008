// A B/IP port as a foreign device at the network layer: it registers at
// start, repeats an unanswered registration and gives up, renews a confirmed
// one every time-to-live, and registers anew when its BBMD refuses a
// broadcast. The BBMD is a station at 10.0.1.2.
#include <chrono>

#include <gtest/gtest.h>

#include "nl_harness.h"

namespace {

using nltest::Octets;
using Clock = std::chrono::steady_clock;

constexpr uint8_t kResult = 0x00;
constexpr uint8_t kRegister = 0x05;
constexpr uint8_t kDelete = 0x08;
constexpr uint8_t kDistribute = 0x09;

// One foreign-device port on network 1 registering with 10.0.1.2.
std::string foreign_device(uint32_t ttl, uint32_t timeout_ms) {
    char values[256];
    std::snprintf(values, sizeof values,
                  "\"Foreign_Device\"=dword:00000001\n\"Fd_Bbmd_Ip\"=\"10.0.1.2\"\n"
                  "\"Fd_Bbmd_Udp\"=dword:%08x\n\"Fd_Time_To_Live\"=dword:%08x\n",
                  nltest::udp_of(1), ttl);
    std::string body = nltest::store_body(
        {{1, 1, 1}}, {{"Num_Fd_Reg_Retries", 3}, {"Fd_Reg_Timeout", timeout_ms}});
    const std::string mask = "\"This_Subnet_Mask\"=\"255.255.255.0\"\n";
    body.insert(body.find(mask) + mask.size(), values);
    return body;
}

// The next frame of the function at the BBMD, skipping others.
std::optional<nltest::Frame> next(nltest::Station& bbmd, uint8_t function, int ms = 3000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        auto f = bbmd.receive(100);
        if (f && f->function == function)
            return f;
    }
    return std::nullopt;
}

// A broadcast on the port's network from its application.
uint32_t broadcast(nltest::Stack& stack, NL_PORT* port) {
    NADDRESS own{0x82, 0, 0, 6, {}};
    const Octets mac = nltest::mac_of(1, 1);
    std::copy(mac.begin(), mac.end(), own.mac);
    return stack.transmit(port, own, NADDRESS{0x82, 0, 0, 0, {}}, {0x10, 0x08});
}

TEST(NlForeignDevice, UnansweredRegistrationIsRepeatedThenEnded) {
    NL_IN_NETNS();
    nltest::Station bbmd(1, 2);
    nltest::Stack stack(foreign_device(60, 300));
    ASSERT_EQ(stack.init_status(), 0u);
    std::vector<Clock::time_point> sent;
    for (int i = 0; i < 4; ++i) {
        auto f = next(bbmd, kRegister);
        ASSERT_TRUE(f.has_value()) << "registration " << i + 1;
        EXPECT_EQ(f->npdu, (Octets{0x00, 0x3C}));
        sent.push_back(Clock::now());
    }
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i] - sent[i - 1], std::chrono::milliseconds(250));
    auto f = next(bbmd, kDelete);
    ASSERT_TRUE(f.has_value()) << "the port deregisters";
    EXPECT_EQ(f->npdu, nltest::mac_of(1, 1));
    EXPECT_FALSE(next(bbmd, kRegister, 800).has_value()) << "and stays ended";
}

TEST(NlForeignDevice, ConfirmedRegistrationIsRenewedAndRefusalRegistersAgain) {
    NL_IN_NETNS();
    nltest::Station bbmd(1, 2);
    nltest::Stack stack(foreign_device(1, 5000));
    ASSERT_EQ(stack.init_status(), 0u);
    NL_PORT* port = nullptr;
    ASSERT_EQ(stack.open_port(1, &port), 0u);
    ASSERT_TRUE(next(bbmd, kRegister).has_value());
    bbmd.send_to_router({0x00, 0x00}, kResult);

    // Renewed every second while it stays registered.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(next(bbmd, kRegister).has_value()) << "renewal " << i + 1;
        bbmd.send_to_router({0x00, 0x00}, kResult);
        EXPECT_EQ(broadcast(stack, port), 0u);
        EXPECT_TRUE(next(bbmd, kDistribute).has_value());
    }

    // A refused broadcast: the port is unregistered and registers at once.
    const auto refused = Clock::now();
    bbmd.send_to_router({0x00, 0x60}, kResult);
    ASSERT_TRUE(next(bbmd, kRegister).has_value());
    EXPECT_LT(Clock::now() - refused, std::chrono::milliseconds(900));
    EXPECT_NE(stack.log().find("NL: Received B/IP disconnect indication from DL"),
              std::string::npos);
}

} // namespace
