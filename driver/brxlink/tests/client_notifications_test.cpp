// Change-of-value notifications from the test device reach the queue behind
// GetBACMsgParam: one record per number, one per bit (every bit when
// confirmed, bits 0 to 3 when not), none for a string.
#include <chrono>
#include <map>
#include <vector>

#include "SingleEvent.h"
#include "client_network.h"

namespace {

using brxtest::ClientNetwork;

constexpr uint32_t kAnalogValue = 2, kDescription = 28;
constexpr uint32_t kPresentValue = 85, kStatusFlags = 111, kEventEnable = 35, kObjectName = 77;

class Notifications : public ClientNetwork {
protected:
    // Makes the device send its notification of analog-value instance and
    // collects want records, waiting at most 10 s.
    std::vector<BACnetMessage_value> notified(uint32_t instance, size_t want) {
        double ignored = 0;
        PELORIX_ERROR error{};
        client_->ReadProperty(device, {kAnalogValue, instance}, kDescription, -1, &ignored,
                              sizeof ignored, &error);
        std::vector<BACnetMessage_value> records;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (records.size() < want && std::chrono::steady_clock::now() < end) {
            CSingleEvent::GetInstance()->Wait(200);
            BACnetMessage_common record{};
            while (client_->GetBACMsgParam(&record) == 1) {
                EXPECT_EQ(record.kind, BACnetMessage_common::kValue);
                records.push_back(record.value);
            }
        }
        return records;
    }
    // Value by property and index.
    static std::map<std::pair<uint32_t, int>, double>
    by_key(const std::vector<BACnetMessage_value>& records) {
        std::map<std::pair<uint32_t, int>, double> out;
        for (const BACnetMessage_value& r : records) {
            EXPECT_EQ(r.device, brxtest::kDeviceInstance);
            EXPECT_EQ(r.object.Type, kAnalogValue);
            out[{r.property, r.index}] = r.value;
        }
        return out;
    }
};

TEST_F(Notifications, ValuesAndBitsOfChangeOfValueNotifications) {
    IN_OWN_NETWORK();
    start_discovered("WHOISTIMEOUT 1\n", 0, "brxlink_test_device");
    BACnetMessage_common stale{};
    while (client_->GetBACMsgParam(&stale) == 1) {
    }

    const std::vector<BACnetMessage_value> unconfirmed = notified(21, 9);
    ASSERT_EQ(unconfirmed.size(), 9u) << device_side_.log();
    auto values = by_key(unconfirmed);
    EXPECT_EQ((values[{kPresentValue, -1}]), 21.5);
    const double flags[] = {0, 1, 0, 0};
    for (int bit = 0; bit < 4; ++bit) {
        EXPECT_EQ((values[{kStatusFlags, bit}]), flags[bit]) << bit;
        EXPECT_EQ((values[{kEventEnable, bit}]), bit == 0 ? 1 : 0) << bit;
    }
    EXPECT_EQ(values.count({kEventEnable, 4}), 0u);
    EXPECT_EQ(values.count({kObjectName, -1}), 0u);

    const std::vector<BACnetMessage_value> confirmed = notified(22, 11);
    ASSERT_EQ(confirmed.size(), 11u) << device_side_.log();
    values = by_key(confirmed);
    for (int bit = 0; bit < 6; ++bit)
        EXPECT_EQ((values[{kEventEnable, bit}]), bit == 0 || bit == 5 ? 1 : 0) << bit;
    // The confirmed notification was answered.
    EXPECT_TRUE(plxtest::wait_until(
        [&] {
            return device_side_.log().find("Device: sent COV notification of 2:22, status 0") !=
                   std::string::npos;
        },
        std::chrono::seconds(10)))
        << device_side_.log();
}

} // namespace
