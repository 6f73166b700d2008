/*
 * Turns a point in time, as UTC or local time, into display text and into the date and time
 * record. Both take the calendar fields from one helper, so they agree on the same moment.
 */
#include "TimeSyncRules.h"

#include <array>
#include <ctime>

namespace objscout {
namespace {

constexpr size_t kClockTextSize = 128;
constexpr int kSunday = 7;

std::tm Broken(std::chrono::system_clock::time_point now, bool utc) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm broken{};
    if (utc)
        gmtime_r(&seconds, &broken);
    else
        localtime_r(&seconds, &broken);
    return broken;
}

} // namespace

std::string ClockText(std::chrono::system_clock::time_point now, bool utc) {
    const std::tm broken = Broken(now, utc);
    std::array<char, kClockTextSize> text{};
    // The zone by name: "%z" would give the numeric offset.
    const size_t length = std::strftime(text.data(), text.size(), "%c\r\n%Z", &broken);
    // strftime returns 0 when the text does not fit, which gives an empty string.
    return std::string(text.data(), length);
}

PELORIX_DATE_TIME DateTimeRecord(std::chrono::system_clock::time_point now, bool utc) {
    const std::tm broken = Broken(now, utc);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    PELORIX_DATE_TIME record{};
    // A tm counts years from 1900 and months from 0: 100 and 0 become 2000 and 1.
    record.Date.Year = static_cast<WORD>(broken.tm_year + 1900);
    record.Date.Month = static_cast<PELORIX_MONTH>(broken.tm_mon + 1);
    record.Date.DayOfMonth = static_cast<BYTE>(broken.tm_mday);
    // tm_wday runs from 0 for Sunday to 6; the record keeps 1 to 6 and has Sunday as 7.
    record.Date.DayOfWeek = broken.tm_wday == 0 ? kSunday : static_cast<DWORD>(broken.tm_wday);
    record.Time.Hour = static_cast<BYTE>(broken.tm_hour);
    record.Time.Minute = static_cast<BYTE>(broken.tm_min);
    record.Time.Second = static_cast<BYTE>(broken.tm_sec);
    // The fraction is cut, not rounded: 987 ms gives 98.
    record.Time.Hundredths = static_cast<BYTE>(milliseconds.count() / 10);
    return record;
}

} // namespace objscout
