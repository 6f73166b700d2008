// Device time: time synchronisation sent to listed devices, the device's
// UTC offset and clock, and the system time record.
#include <string>

#include "client_network.h"
#include "plx_packed.h"

namespace {

using brxtest::ClientNetwork;

class DeviceTime : public ClientNetwork {
protected:
    // The text must follow "Device: " directly. That keeps "time synchronization 2004" from
    // matching the line "Device: UTC time synchronization 2004-3-7".
    size_t device_says(const std::string& what) const {
        return brxtest::count(device_side_.log(), "Device: " + what);
    }
};

TEST_F(DeviceTime, OffsetClockAndSynchronisation) {
    IN_OWN_NETWORK();
    start_discovered("WHOISTIMEOUT 1\n", 0, "brxlink_test_tag_device");
    int32_t offset = 0;
    ASSERT_TRUE(client_->ReadUTCOffset(brxtest::kDeviceInstance, offset));
    // The offset is signed and in minutes: -60 is one hour.
    EXPECT_EQ(offset, -60);

    PELORIX_DATE_TIME clock{};
    const bool read = client_->ReadDeviceTime(brxtest::kDeviceInstance, clock);
    // The date is read once when ReadDeviceTime succeeds and not at all when it fails, so the
    // expected count follows from its result.
    const size_t dateReads = device_says("read 8:1001 property 56");
    EXPECT_EQ(dateReads, read ? 1u : 0u) << device_side_.log();

    PELORIX_DATE_TIME now{};
    // 7 March 2004 is a Sunday, which BACnet numbers as weekday 7.
    now.Date = {2004, static_cast<PELORIX_MONTH>(3), 7, 7};
    now.Time = {14, 5, 0, 0};
    // Instance 4242 is not a device of this network. Its place in the list must not keep the
    // listed test device from getting its message.
    const uint32_t devices[] = {brxtest::kDeviceInstance, 4242};
    client_->SynchronizeTime(true, now, devices, 2);
    // With a count of 0 no device is addressed, although the array is passed; the last check finds
    // no local-time message in the log.
    client_->SynchronizeTime(false, now, devices, 0);
    EXPECT_TRUE(plxtest::wait_until(
        [&] { return device_says("UTC time synchronization 2004-3-7 14:5:0") == 1; },
        std::chrono::seconds(5)))
        << device_side_.log();
    EXPECT_EQ(device_says("time synchronization 2004"), 0u);
}

TEST_F(DeviceTime, ADeviceWithoutUtcOffset) {
    IN_OWN_NETWORK();
    start_discovered("WHOISTIMEOUT 1\n", 0, "brxlink_test_device");
    // The 7 shows that a failed read leaves the caller's variable untouched.
    int32_t offset = 7;
    EXPECT_FALSE(client_->ReadUTCOffset(brxtest::kDeviceInstance, offset));
    EXPECT_EQ(offset, 7);
}

TEST(SystemTime, SundayAndMilliseconds) {
    // SYSTEMTIME has the weekday before the day and counts Sunday as 0, where the BACnet date has
    // 7. Milliseconds are cut to hundredths, not rounded: 999 becomes 99 and comes back as 990.
    SYSTEMTIME sunday{2004, 3, 0, 7, 14, 5, 0, 999};
    PELORIX_DATE_TIME t{};
    SystemTimeToPelorixTime(sunday, t);
    EXPECT_EQ(plxtest::copy(t.Date.DayOfWeek), 7u);
    EXPECT_EQ(plxtest::copy(t.Time.Hundredths), 99);
    EXPECT_EQ(plxtest::copy(t.Date.Year), 2004);
    SYSTEMTIME back{};
    PelorixTimeToSystemTime(t, back);
    EXPECT_EQ(back.wDayOfWeek, 0);
    EXPECT_EQ(back.wMilliseconds, 990);
    EXPECT_EQ(back.wDay, 7);

    PELORIX_TIME_STAMP stamp{};
    EXPECT_TRUE(CBacGeneral::InitTimeStamp(&stamp));
    EXPECT_GE(plxtest::copy(stamp.DateTime.Date.Year), 2024);
    // The weekday of the current time must lie in 1 to 7; a Sunday passed on as 0 would fail here.
    EXPECT_GE(plxtest::copy(stamp.DateTime.Date.DayOfWeek), 1u);
    EXPECT_LE(plxtest::copy(stamp.DateTime.Date.DayOfWeek), 7u);
}

} // namespace
