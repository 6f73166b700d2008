/*
 * Supplies the readable names and the local time used in alarm texts and records. Event states and
 * types are looked up by position in fixed tables, and ReplacePlaceholders puts those names into a
 * text. TimeOfStamp starts from the current local time and overwrites only the parts a device's
 * stamp specifies, so an incomplete stamp still gives a usable time.
 */
#include "alarm_texts.h"

#include <array>

#include "plxenums.h"

namespace xdi {

namespace {

// The position is the state's number, so the order must not change: 0 is NORMAL, 3 is HIGH_LIMIT.
constexpr std::array kStateNames = {"NORMAL",     "FAULT",     "OFF_NORMAL",
                                    "HIGH_LIMIT", "LOW_LIMIT", "LIFE_SAFETY_ALARM"};
constexpr std::array kTypeNames = {
    "CHANGE_OF_BITSTRING",   "CHANGE_OF_STATE", "CHANGE_OF_VALUE", "COMMAND_FAILURE",
    "FLOATING_LIMIT",        "OUT_OF_RANGE",    "COMPLEX",         "BUFFER_READY",
    "CHANGE_OF_LIFE_SAFETY", "EXTENDED",        "BUFFER_READY",    "UNSIGNED_RANGE"};

template <size_t N>
const char* NameIn(const std::array<const char*, N>& names, int64_t at, const char* unknown) {
    // Checks the signed value before the cast, so -1 gives the unknown name and not a huge index.
    if (at < 0 || at >= static_cast<int64_t>(N))
        return unknown;
    return names[static_cast<size_t>(at)];
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& by) {
    // Continues behind the inserted text, so a replacement containing the placeholder is not
    // replaced again. The searched text must not be empty, or the loop would not end.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
}

constexpr uint8_t kUnspecifiedByte = 0xFF;
constexpr uint16_t kUnspecifiedYear = 0xFFFF;
constexpr int kTmYearBase = 1900;
constexpr uint16_t kMsPerHundredth = 10;
constexpr uint8_t kMaxHundredths = 99;
// Odd, even and unspecified months and days are not dates: they keep today's.
constexpr uint32_t kLastMonth = 12;
constexpr uint8_t kLastDay = 31;

// An unspecified part keeps the value already in local, here that of the current time.
void SetTime(std::tm& local, const PELORIX_TIME& time) {
    if (time.Hour != kUnspecifiedByte)
        local.tm_hour = time.Hour;
    if (time.Minute != kUnspecifiedByte)
        local.tm_min = time.Minute;
    if (time.Second != kUnspecifiedByte)
        local.tm_sec = time.Second;
}

uint16_t Milliseconds(const PELORIX_TIME& time) {
    // 37 hundredths give 370 milliseconds; values above 99, the unspecified 0xFF among them, count
    // as 0.
    if (time.Hundredths > kMaxHundredths)
        return 0;
    return static_cast<uint16_t>(time.Hundredths * kMsPerHundredth);
}

} // namespace

const char* EventStateName(int64_t state) {
    return NameIn(kStateNames, state, "UNKNOWN_STATE");
}

const char* EventTypeName(int64_t type) {
    return NameIn(kTypeNames, type, "UNKNOWN_TYPE");
}

std::string ReplacePlaceholders(const std::string& text, int64_t eventType, int64_t toState) {
    std::string out = text;
    ReplaceAll(out, "%EventTypeName%", EventTypeName(eventType));
    ReplaceAll(out, "%EventStateName%", EventStateName(toState));
    return out;
}

StampTime TimeOfStamp(const PELORIX_TIME_STAMP& stamp, std::time_t now) {
    std::tm local{};
    ::localtime_r(&now, &local);
    StampTime out;
    if (stamp.Tag == PELORIX_TIME_STAMP_TIME) {
        SetTime(local, stamp.Time);
        out.milliseconds = Milliseconds(stamp.Time);
    } else if (stamp.Tag == PELORIX_TIME_STAMP_DATE_TIME) {
        const PELORIX_DATE& date = stamp.DateTime.Date;
        // The tm structure counts years from 1900 and months from 0, so year 2024 is stored as 124
        // and month 3 as 2.
        if (date.Year != kUnspecifiedYear)
            local.tm_year = date.Year - kTmYearBase;
        if (date.Month >= 1 && date.Month <= kLastMonth)
            local.tm_mon = static_cast<int>(date.Month) - 1;
        if (date.DayOfMonth >= 1 && date.DayOfMonth <= kLastDay)
            local.tm_mday = date.DayOfMonth;
        SetTime(local, stamp.DateTime.Time);
        out.milliseconds = Milliseconds(stamp.DateTime.Time);
    } else {
        // A stamp with neither time nor date, such as a sequence number, takes the current time.
        out.seconds = now;
        return out;
    }
    // Lets mktime work out whether daylight saving applies on the stamp's date; the flag from
    // today could shift the result by an hour.
    local.tm_isdst = -1;
    const std::time_t converted = std::mktime(&local);
    out.seconds = converted == static_cast<std::time_t>(-1) ? now : converted;
    return out;
}

} // namespace xdi
