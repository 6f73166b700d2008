// Dates, times and record conversion of the history transfer.
#include "HistoryRecords.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFirstYear = 1900;
constexpr int kHundredthsToMilliseconds = 10;
// Day comes before month: 5 March 2024 is "05/03/2024 14:07:09.120".
constexpr const char* kTimeFormat = "%02d/%02d/%04d %02d:%02d:%02d.%03d";
constexpr int kTimeFields = 7;

std::string Format(int day, int month, int year, int hour, int minute, int second,
                   int milliseconds) {
    char text[64];
    std::snprintf(text, sizeof text, kTimeFormat, day, month, year, hour, minute, second,
                  milliseconds);
    return text;
}

// The seven numbers of the text form, in its order; none when malformed.
std::optional<std::array<int, kTimeFields>> Scan(const std::string& text) {
    std::array<int, kTimeFields> f{};
    // All seven numbers have to be found. The last is read as a whole number of milliseconds, so
    // ".5" means 5 and not 500.
    if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d.%d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5],
                    &f[6]) != kTimeFields)
        return std::nullopt;
    // Limits each number to 16 bits, so the casts to uint16_t and WORD in the parsers lose
    // nothing. It is a range check, not a calendar check.
    for (int v : f)
        if (v < 0 || v > 0xFFFF)
            return std::nullopt;
    return f;
}

// localtime_r fills the caller's own structure, so the transfer thread and the page can convert
// times at once.
std::tm LocalTm(time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

} // namespace

// Compares from the year down to the hundredths, and the first difference decides: 31 January
// comes before 1 February because the months differ before the days are looked at. The day of the
// week plays no part.
int CompareDateTime(const PELORIX_DATE_TIME& a, const PELORIX_DATE_TIME& b) {
    const std::array<uint32_t, 7> left{a.Date.Year,   a.Date.Month,  a.Date.DayOfMonth, a.Time.Hour,
                                       a.Time.Minute, a.Time.Second, a.Time.Hundredths};
    const std::array<uint32_t, 7> right{b.Date.Year,      b.Date.Month,  b.Date.DayOfMonth,
                                        b.Time.Hour,      b.Time.Minute, b.Time.Second,
                                        b.Time.Hundredths};
    for (size_t i = 0; i < left.size(); ++i)
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    return 0;
}

std::string FormatHistoryTime(const PELORIX_DATE_TIME& stamp) {
    // Year 0 marks a time that is not set and gives an empty text, which ParseHistoryTime in turn
    // reads as none.
    if (stamp.Date.Year == 0)
        return {};
    return Format(stamp.Date.DayOfMonth, static_cast<int>(stamp.Date.Month), stamp.Date.Year,
                  stamp.Time.Hour, stamp.Time.Minute, stamp.Time.Second,
                  stamp.Time.Hundredths * kHundredthsToMilliseconds);
}

// Has no such case for an unset time: one with all fields zero prints as "00/00/0000
// 00:00:00.000".
std::string FormatHistoryTime(const HistorySystemTime& time) {
    return Format(time.day, time.month, time.year, time.hour, time.minute, time.second,
                  time.milliseconds);
}

std::optional<PELORIX_DATE_TIME> ParseHistoryTime(const std::string& text) {
    const auto f = Scan(text);
    // Day, hour, minute and second go into single bytes below; without this test 256 would turn
    // into 0.
    if (!f || (*f)[3] > 0xFF || (*f)[4] > 0xFF || (*f)[5] > 0xFF || (*f)[0] > 0xFF)
        return std::nullopt;
    PELORIX_DATE_TIME stamp{};
    stamp.Date.DayOfMonth = static_cast<BYTE>((*f)[0]);
    stamp.Date.Month = static_cast<PELORIX_MONTH>((*f)[1]);
    stamp.Date.Year = static_cast<WORD>((*f)[2]);
    stamp.Time.Hour = static_cast<BYTE>((*f)[3]);
    stamp.Time.Minute = static_cast<BYTE>((*f)[4]);
    stamp.Time.Second = static_cast<BYTE>((*f)[5]);
    // Hundredths drop the last digit, so 129 milliseconds become 12 and print as 120. The cap at
    // 99 catches numbers of 1000 and more.
    stamp.Time.Hundredths = static_cast<BYTE>(std::min((*f)[6] / kHundredthsToMilliseconds, 99));
    return stamp;
}

// Keeps the milliseconds in full, unlike ParseHistoryTime, and leaves the day of the week unset
// since the text has none.
std::optional<HistorySystemTime> ParseHistorySystemTime(const std::string& text) {
    const auto f = Scan(text);
    if (!f)
        return std::nullopt;
    HistorySystemTime time;
    time.day = static_cast<uint16_t>((*f)[0]);
    time.month = static_cast<uint16_t>((*f)[1]);
    time.year = static_cast<uint16_t>((*f)[2]);
    time.hour = static_cast<uint16_t>((*f)[3]);
    time.minute = static_cast<uint16_t>((*f)[4]);
    time.second = static_cast<uint16_t>((*f)[5]);
    time.milliseconds = static_cast<uint16_t>((*f)[6]);
    return time;
}

PELORIX_DATE_TIME LocalDateTime(time_t moment) {
    const std::tm local = LocalTm(moment);
    PELORIX_DATE_TIME stamp{};
    // The C library counts years from 1900 and months from 0. The hundredths stay 0, as a time_t
    // holds whole seconds.
    stamp.Date.Year = static_cast<WORD>(local.tm_year + kFirstYear);
    stamp.Date.Month = static_cast<PELORIX_MONTH>(local.tm_mon + 1);
    stamp.Date.DayOfMonth = static_cast<BYTE>(local.tm_mday);
    // Monday 1 to Sunday 7.
    stamp.Date.DayOfWeek = static_cast<DWORD>(local.tm_wday == 0 ? 7 : local.tm_wday);
    stamp.Time.Hour = static_cast<BYTE>(local.tm_hour);
    stamp.Time.Minute = static_cast<BYTE>(local.tm_min);
    stamp.Time.Second = static_cast<BYTE>(local.tm_sec);
    return stamp;
}

HistorySystemTime LocalSystemTime(time_t moment, uint16_t milliseconds) {
    const std::tm local = LocalTm(moment);
    HistorySystemTime time;
    time.year = static_cast<uint16_t>(local.tm_year + kFirstYear);
    time.month = static_cast<uint16_t>(local.tm_mon + 1);
    // Sunday stays 0 here, whereas LocalDateTime makes it 7.
    time.dayOfWeek = static_cast<uint16_t>(local.tm_wday);
    time.day = static_cast<uint16_t>(local.tm_mday);
    time.hour = static_cast<uint16_t>(local.tm_hour);
    time.minute = static_cast<uint16_t>(local.tm_min);
    time.second = static_cast<uint16_t>(local.tm_sec);
    time.milliseconds = milliseconds;
    return time;
}

// The way back from LocalDateTime: the fields are taken as local time, and the day of the week is
// not needed.
uint32_t LocalSecondsSince1970(const PELORIX_DATE_TIME& stamp) {
    std::tm local{};
    local.tm_year = stamp.Date.Year - kFirstYear;
    local.tm_mon = static_cast<int>(stamp.Date.Month) - 1;
    local.tm_mday = stamp.Date.DayOfMonth;
    local.tm_hour = stamp.Time.Hour;
    local.tm_min = stamp.Time.Minute;
    local.tm_sec = stamp.Time.Second;
    // Lets mktime find out whether summer time applies on that date; a fixed 0 would move summer
    // stamps by an hour.
    local.tm_isdst = -1;
    const time_t seconds = mktime(&local);
    // mktime gives -1 for a time it cannot express. That, a time before 1970 and one too big for
    // 32 bits all become 0.
    if (seconds < 0 || seconds > static_cast<time_t>(UINT32_MAX))
        return 0;
    return static_cast<uint32_t>(seconds);
}

PELORIX_DATE_TIME HistoryBoundTime(const HistoryBound& bound, time_t now) {
    // Only the local clock reading of timeOfDay counts; its date is ignored.
    const std::tm clock = LocalTm(bound.timeOfDay);
    // An absolute bound joins the day of one field with the clock of the other.
    if (bound.relative == 0) {
        PELORIX_DATE_TIME stamp = LocalDateTime(bound.date);
        stamp.Time.Hour = static_cast<BYTE>(clock.tm_hour);
        stamp.Time.Minute = static_cast<BYTE>(clock.tm_min);
        stamp.Time.Second = static_cast<BYTE>(clock.tm_sec);
        return stamp;
    }
    constexpr time_t kDay = 86400;
    // For a relative bound the clock reading is a length of time: 2 days and 01:30:00 give 172800
    // + 5400 = 178200 seconds before now. Days are a fixed 86400 seconds, so across a summer time
    // change the local clock of the result shifts by an hour.
    const time_t back = static_cast<time_t>(bound.relativeDay) * kDay + clock.tm_hour * 3600 +
                        clock.tm_min * 60 + clock.tm_sec;
    return LocalDateTime(now - back);
}

// Brings the numeric kinds of log datum to the one double that the host's record holds.
double LogRecordValue(const PELORIX_LOG_RECORD& record) {
    switch (record.Type) {
    case PELORIX_LOG_BOOL:
        return record.BoolValue;
    case PELORIX_LOG_REAL:
        return record.RealValue;
    case PELORIX_LOG_ENUM:
        return static_cast<int32_t>(record.EnumValue);
    case PELORIX_LOG_SIGNED:
        return record.SignedValue;
    case PELORIX_LOG_UNSIGNED:
        return record.UnsignedValue;
    default:
        // Log status, bit strings, null, errors, time changes and any other
        // datum carry no number of the point.
        return 0.0;
    }
}

BRX_HIST_REC ToHostRecord(const PELORIX_LOG_RECORD& record, uint32_t tagId) {
    BRX_HIST_REC host;
    // Clears padding and the fields not set below, so no leftover memory gets into the history.
    std::memset(&host, 0, sizeof host);
    const PELORIX_DATE_TIME stamp = record.TimeStamp;
    host.tagId = tagId;
    host.time = LocalSecondsSince1970(stamp);
    // The part below a second is kept beside the whole seconds: 45 hundredths become 450.
    host.milliseconds = static_cast<uint16_t>(stamp.Time.Hundredths * kHundredthsToMilliseconds);
    host.kind = BRX_HIST_KIND_VALUE;
    const double value = LogRecordValue(record);
    // Copies bytes to the field's offset, which works whatever the field's alignment in the
    // record.
    std::memcpy(reinterpret_cast<char*>(&host) + offsetof(BRX_HIST_REC, value), &value,
                sizeof value);
    return host;
}
