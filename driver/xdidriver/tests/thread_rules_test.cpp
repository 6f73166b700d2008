// The rules of the plug-in's threads that need no network: the host's raw
// values of changed values, the counting of the discovery and renewal
// periods on a hand-set clock, the communication alarm's key texts, and the
// names and times of device alarms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "alarm_map.h"
#include "alarm_texts.h"
#include "commerr_alarm.h"
#include "cov_update.h"
#include "discovery_thread.h"
#include "driver_state.h"
#include "period_clock.h"

namespace {

// Calls the plug-in's network-free rules directly with hand-made input and compares the results
// with fixed values. FloatBits gives the expected raw words of floats, HandClock stands in for
// real seconds when the periods are counted, and DateTime builds the stamps for both the time and
// the alarm map tests. Each test makes its own input, so their order does not matter.
uint32_t FloatBits(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST(RawValue, EachFormatHasADefinedConversion) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        uint32_t format;
        double value;
        uint32_t raw;
    };
    // The 16-bit and digital formats carry their value in the upper half of the word: 5.9 is
    // truncated to 5 and becomes 0x00050000, while 70000 keeps its low word 4464 and becomes
    // 0x11700000. The 32-bit integer formats fill the word and saturate at their limits, and NaN
    // gives 0.
    const Row rows[] = {
        {BRX_TYPE_INT16, 5.9, 5u << 16},
        {BRX_TYPE_INT16, -1.0, 0xFFFFu << 16},
        {BRX_TYPE_UINT16, 70000.0, (70000u & 0xFFFF) << 16},
        {BRX_TYPE_DIGITAL, 1.0, 1u << 16},
        {BRX_TYPE_DIGITAL, nan, 0},
        {BRX_TYPE_INT16, 1e300, 0xFFFFu << 16}, // saturated to INT32_MAX first
        {BRX_TYPE_INT16, -1e300, 0},            // INT32_MIN's low word
        {BRX_TYPE_FLOAT, 21.5, FloatBits(21.5f)},
        {BRX_TYPE_FLOAT, nan, 0},
        {BRX_TYPE_INT32, -7.5, static_cast<uint32_t>(-7)},
        {BRX_TYPE_INT32, 1e300, 0x7FFFFFFFu},
        {BRX_TYPE_INT32, -1e300, 0x80000000u},
        {BRX_TYPE_INT32, nan, 0},
        {BRX_TYPE_UINT32, 4e9, 4000000000u},
        {BRX_TYPE_UINT32, 1e300, 0xFFFFFFFFu},
        {BRX_TYPE_UINT32, -3.0, 0},
    };
    for (const Row& r : rows) {
        const auto raw = xdi::RawValue(r.format, r.value);
        ASSERT_TRUE(raw.has_value()) << r.format << " " << r.value;
        EXPECT_EQ(*raw, r.raw) << r.format << " " << r.value;
    }
    // A format without a conversion gives an empty result, which a caller can tell from a raw
    // value of 0.
    EXPECT_FALSE(xdi::RawValue(2, 1.0));
    EXPECT_FALSE(xdi::RawValue(BRX_TYPE_TEXT, 1.0));
    EXPECT_FALSE(xdi::RawValue(8, 1.0));
}

// Counts seconds; the shutdown comes after the given number of them.
class HandClock : public xdi::PeriodClock {
public:
    explicit HandClock(int seconds) : left_(seconds) {}
    // True means shutdown. With 100 seconds the hundredth call returns true, so 99 is the last
    // second at which work is expected.
    bool WaitSecond() override {
        ++now;
        return --left_ <= 0;
    }
    int now = 0;

private:
    int left_;
};

TEST(Periods, DiscoveryFirstRunsOneSecondEarlyThenEveryPeriod) {
    HandClock clock(100);
    std::vector<int> discoveries, renewals;
    xdi::RunPeriods(
        20, 30, clock, [&] { discoveries.push_back(clock.now); },
        [&] { renewals.push_back(clock.now); });
    // A period's first run comes one second short of it and later runs a full period apart: 20
    // gives 19, then 39; 30 gives 29, then 59.
    EXPECT_EQ(discoveries, (std::vector<int>{19, 39, 59, 79, 99}));
    EXPECT_EQ(renewals, (std::vector<int>{29, 59, 89}));

    HandClock again(100);
    renewals.clear();
    // A renewal period of 0 switches renewal off; it does not mean a run every second.
    xdi::RunPeriods(
        20, 0, again, [] {}, [&] { renewals.push_back(again.now); });
    EXPECT_TRUE(renewals.empty());
}

TEST(CommErrKeys, YesNoAndNumbersKeepTheirDefaultOnAnythingElse) {
    EXPECT_EQ(xdi::ParseYesNo("Y"), true);
    EXPECT_EQ(xdi::ParseYesNo("yes"), true);
    // The result is an optional, so this expects a recognised "no"; an unrecognised text gives an
    // empty optional, which does not equal false.
    EXPECT_EQ(xdi::ParseYesNo("n"), false);
    EXPECT_EQ(xdi::ParseYesNo("No"), false);
    EXPECT_FALSE(xdi::ParseYesNo("ja"));
    EXPECT_FALSE(xdi::ParseYesNo(""));
    // The prefix selects the base: 0x20 is 2 * 16 = 32 and 017 is octal, 8 + 7 = 15. A text must
    // be a number as a whole, so trailing letters, a sign or a bare prefix give no value.
    EXPECT_EQ(xdi::ParseNumber("0x20"), 32u);
    EXPECT_EQ(xdi::ParseNumber("017"), 15u);
    EXPECT_EQ(xdi::ParseNumber("99"), 99u);
    EXPECT_FALSE(xdi::ParseNumber("12abc"));
    EXPECT_FALSE(xdi::ParseNumber(""));
    EXPECT_FALSE(xdi::ParseNumber("-1"));
    EXPECT_FALSE(xdi::ParseNumber("0x"));
}

TEST(AlarmTexts, NamesAndPlaceholders) {
    EXPECT_STREQ(xdi::EventStateName(2), "OFF_NORMAL");
    EXPECT_STREQ(xdi::EventStateName(6), "UNKNOWN_STATE");
    EXPECT_STREQ(xdi::EventStateName(-1), "UNKNOWN_STATE");
    EXPECT_STREQ(xdi::EventTypeName(7), "BUFFER_READY");
    // Two type numbers share this name, so a name cannot be turned back into its number.
    EXPECT_STREQ(xdi::EventTypeName(10), "BUFFER_READY");
    EXPECT_STREQ(xdi::EventTypeName(11), "UNSIGNED_RANGE");
    EXPECT_STREQ(xdi::EventTypeName(12), "UNKNOWN_TYPE");
    // State 5 and type 3 fill the placeholders, and a placeholder that occurs twice is replaced
    // both times.
    EXPECT_EQ(xdi::ReplacePlaceholders("%EventStateName%/%EventTypeName%/%EventStateName%", 5, 3),
              "HIGH_LIMIT/OUT_OF_RANGE/HIGH_LIMIT");
}

PELORIX_TIME_STAMP DateTime(uint16_t year, uint32_t month, uint8_t day, uint8_t hour,
                            uint8_t minute, uint8_t second, uint8_t hundredths) {
    PELORIX_TIME_STAMP s{};
    s.Tag = PELORIX_TIME_STAMP_DATE_TIME;
    s.DateTime.Date = {year, month, day, 0};
    s.DateTime.Time = {hour, minute, second, hundredths};
    return s;
}

TEST(AlarmTexts, StampTimesAreLocalAndUnspecifiedFieldsKeepTheCurrentOnes) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 10;
    // With -1, mktime works out daylight saving for the date itself; a fixed 0 could shift the
    // expected time by an hour in some zones.
    when.tm_isdst = -1;
    const std::time_t now = std::mktime(&when);

    const auto full = xdi::TimeOfStamp(DateTime(2025, 12, 24, 18, 30, 0, 45), now);
    std::tm expected{};
    expected.tm_year = 2025 - 1900;
    expected.tm_mon = 11;
    expected.tm_mday = 24;
    expected.tm_hour = 18;
    expected.tm_min = 30;
    expected.tm_isdst = -1;
    EXPECT_EQ(full.seconds, std::mktime(&expected));
    // The stamp counts hundredths, so 45 becomes 450 milliseconds.
    EXPECT_EQ(full.milliseconds, 450);

    // 0xFFFF for the year, 0 for the month and 0xFF elsewhere mark unspecified fields; the
    // hundredths become 0 milliseconds.
    const auto unspecified =
        xdi::TimeOfStamp(DateTime(0xFFFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF), now);
    EXPECT_EQ(unspecified.seconds, now);
    EXPECT_EQ(unspecified.milliseconds, 0);

    // A sequence number holds no time of day, so the current time is used.
    PELORIX_TIME_STAMP seq{};
    seq.Tag = PELORIX_TIME_STAMP_SEQ_NUMBER;
    seq.SeqNumber = 5;
    EXPECT_EQ(xdi::TimeOfStamp(seq, now).seconds, now);
}

TEST(AlarmMap, TheLatestStampWinsAndAZeroStampIsFound) {
    xdi::AlarmMap map;
    const PELORIX_OBJECT_ID object{0, 3};
    BACnetMessage_alarm alarm{};
    alarm.device = 12;
    alarm.object = object;
    alarm.stamp.Tag = PELORIX_TIME_STAMP_SEQ_NUMBER;
    // A search that accepts only stamps greater than zero would miss this alert.
    alarm.stamp.SeqNumber = 0;
    map.alerts[40] = alarm;
    EXPECT_EQ(xdi::FindAlert(map, 12, object), 40u);
    EXPECT_FALSE(xdi::FindAlert(map, 13, object));

    alarm.stamp = DateTime(2026, 1, 2, 3, 4, 5, 6);
    map.alerts[41] = alarm;
    alarm.stamp = DateTime(2026, 1, 2, 3, 4, 5, 7);
    map.alerts[42] = alarm;
    // Alert 43 repeats the stamp of 41, and 42 is one hundredth later than both. Once 42 is
    // erased, 41 and 43 tie, and the dated stamps still win over the sequence number of 40.
    map.alerts[43] = map.alerts[41];
    EXPECT_EQ(xdi::FindAlert(map, 12, object), 42u);
    map.alerts.erase(42);
    EXPECT_EQ(xdi::FindAlert(map, 12, object), 41u); // equal stamps: the lowest id

    xdi::AlarmMap numbers;
    alarm.stamp = {};
    alarm.stamp.Tag = PELORIX_TIME_STAMP_SEQ_NUMBER;
    // 0x10000 must count as later than 0xFFFF; compared by the low 16 bits alone it would be 0,
    // and alert 2 would win.
    alarm.stamp.SeqNumber = 0x10000;
    numbers.alerts[1] = alarm;
    alarm.stamp.SeqNumber = 0xFFFF;
    numbers.alerts[2] = alarm;
    EXPECT_EQ(xdi::FindAlert(numbers, 12, object), 1u);
}

} // namespace
