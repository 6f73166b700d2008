// A foreign-device registration that is not renewed leaves the BBMD's table
// when its time-to-live and the 30-second grace period have passed, not
// before. Slow: it waits out the grace period.
#include <thread>

#include "bip_peer.h"
#include "dl_netns.h"
#include "dl_test_env.h"

namespace {

using dltest::bvll;
using dltest::ipv4;
using dltest::Peer;
using Clock = std::chrono::steady_clock;

class BbmdExpiry : public dltest::Frame {};

TEST_F(BbmdExpiry, EntryLeavesAfterTimeToLivePlusGrace) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_EQ(start(dltest::kParams +
                    "\\Nl\\Port_Table\\Entry0\\Bip]\n"
                    "\"This_Subnet_Mask\"=\"255.255.255.0\"\n\"Bbmd\"=dword:00000001\n"
                    "\"Fdt_Present\"=dword:00000001\n\n"),
              DL_OK);
    DL_PORT* port = nullptr;
    ASSERT_EQ(DlBind(1, "P0", "10.1.0.1", "", 0, -1, &port), DL_OK);
    Peer device(ipv4("10.1.0.9", 40000));
    const sockaddr_in bbmd = ipv4("10.1.0.1", 47808);
    auto listed = [&] {
        EXPECT_TRUE(device.send(bvll(6, ""), bbmd));
        auto ack = device.receive();
        return ack.has_value() && ack->octets.size() == 14;
    };
    ASSERT_TRUE(device.send(bvll(5, std::string("\x00\x01", 2)), bbmd));
    ASSERT_TRUE(device.receive().has_value());
    const auto registered = Clock::now();

    // Asked four times a second.
    while (listed() && Clock::now() - registered < std::chrono::seconds(40))
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const auto gone = Clock::now() - registered;
    EXPECT_GE(gone, std::chrono::seconds(30));
    EXPECT_LE(gone, std::chrono::seconds(33));
}

} // namespace
