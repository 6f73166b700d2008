// Dates and times a host enters for calendar and schedule elements: the
// texts "7.3.2004" and "7:30:15:5", day numbers from 1 January 1980 and
// minutes since midnight.
#include "tag_date_time_input.h"
#include "special_values.h"

#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace brxlink {

namespace {

// Turns the texts, day numbers and minute counts a host enters into the API core's date and time
// records. The date readers go through date_fields, which cuts the text at its full stops and has
// field_number check each part; the time reader cuts at colons and uses the same field check. Each
// text reader fills its output only once the whole text has parsed, so a failed call leaves the
// caller's record as it was. Month, day and hour ranges are not checked here.
constexpr size_t kDateTextMax = 79;
constexpr size_t kInputFieldWidth = 7;
constexpr size_t kHundredthsWidth = 11;
constexpr int kBaseYear = 1980, kNoon = 12;
constexpr int kMinutesPerHour = 60;
constexpr BYTE kLastHour = 23, kLastMinute = 59, kLastSecond = 59, kLastHundredths = 99;
constexpr unsigned kEndOfDayHour = 24;

// A field of digits only, an empty one counting as 0; false when a character
// is not a digit or the field is wider than width.
bool field_number(std::string_view field, size_t width, unsigned long& out) {
    // Seven digits give at most 9999999, which an unsigned long holds. When a later character
    // fails, out keeps the digits read so far, so callers drop it.
    if (field.size() > width)
        return false;
    out = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + static_cast<unsigned long>(c - '0');
    }
    return true;
}

// The three fields of a date text, up to its first blank; false without a
// text error when there is no full stop at all.
enum class Split { kOk, kNoStop, kBad };

Split date_fields(std::string_view text, unsigned long fields[3]) {
    // The limit counts the whole text, so for a range it covers both dates; the cut at the blank
    // comes after.
    if (text.size() > kDateTextMax)
        return Split::kBad;
    const size_t blank = text.find(' ');
    if (blank != std::string_view::npos)
        text = text.substr(0, blank);
    const size_t first = text.find('.');
    if (first == std::string_view::npos)
        return Split::kNoStop;
    const size_t second = text.find('.', first + 1);
    if (second == std::string_view::npos)
        return Split::kBad;
    const std::string_view parts[3] = {
        text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
    for (int i = 0; i < 3; ++i)
        if (!field_number(parts[i], kInputFieldWidth, fields[i]))
            return Split::kBad;
    return Split::kOk;
}

} // namespace

bool ReadDateStr(const char* text, PELORIX_DATE& date, std::string& error) {
    unsigned long f[3];
    const Split split = date_fields(text, f);
    if (split == Split::kNoStop)
        return false;
    if (split == Split::kBad) {
        error = kDateTextError;
        return false;
    }
    date.DayOfMonth = static_cast<BYTE>(f[0]);
    date.Month = static_cast<PELORIX_MONTH>(f[1]);
    date.Year = static_cast<WORD>(f[2]);
    date.DayOfWeek = 0;
    return true;
}

bool ReadDateRangeStr(const char* text, PELORIX_DATE_RANGE& range, std::string& error,
                      bool needEnd) {
    PELORIX_DATE start{}, end{};
    if (!ReadDateStr(text, start, error))
        return false;
    // The first date ended at this blank and the second starts right after it. With two blanks in
    // a row the second text is cut to nothing and fails without a text error.
    const char* blank = std::strchr(text, ' ');
    if (blank == nullptr) {
        if (needEnd)
            return false;
        end = start;
    } else if (!ReadDateStr(blank + 1, end, error)) {
        return false;
    }
    range.StartDate = start;
    range.EndDate = end;
    return true;
}

bool ReadWeekNDayStr(const char* text, PELORIX_WEEK_N_DAY& day, std::string& error) {
    unsigned long f[3];
    const Split split = date_fields(text, f);
    if (split != Split::kOk) {
        if (split == Split::kBad)
            error = kDateTextError;
        return false;
    }
    day.Day = static_cast<DWORD>(f[0]);
    day.Week = static_cast<DWORD>(f[1]);
    day.Month = static_cast<DWORD>(f[2]);
    return true;
}

bool ReadTimeStr(const char* text, PELORIX_TIME& time, std::string& error) {
    const std::string_view t(text);
    std::vector<size_t> colons;
    // Only the first three colons split the text; a fourth falls into the hundredths and fails
    // there as a non-digit.
    for (size_t i = 0; i < t.size() && colons.size() < 3; ++i)
        if (t[i] == ':')
            colons.push_back(i);
    unsigned long f[4] = {0, 0, 0, 0};
    size_t from = 0;
    for (size_t i = 0; i < colons.size(); ++i) {
        if (!field_number(t.substr(from, colons[i] - from), kInputFieldWidth, f[i])) {
            error = kTimeTextError;
            return false;
        }
        from = colons[i] + 1;
    }
    // With fewer than three colons the rest is dropped: "7:30:15" gives 7:30:00.00, while
    // "7:30:15:5" gives 7:30:15 and 5 hundredths.
    if (colons.size() == 3 && !field_number(t.substr(from), kHundredthsWidth, f[3])) {
        error = kTimeTextError;
        return false;
    }
    // Fields that were not entered count as 0, so "24:" is the end of the day as well.
    if (f[0] == kEndOfDayHour && f[1] == 0 && f[2] == 0 && f[3] == 0) {
        time = EndOfDay();
        return true;
    }
    time = {static_cast<BYTE>(f[0]), static_cast<BYTE>(f[1]), static_cast<BYTE>(f[2]),
            static_cast<BYTE>(f[3])};
    return true;
}

PELORIX_DATE ReadDateInt(WORD day) {
    std::tm broken{};
    broken.tm_year = kBaseYear - kTmYearBase;
    broken.tm_mon = 0;
    // mktime carries a day past the month's end into the right month and year: 32 becomes 1
    // February 1980, and 61 becomes 1 March, as 1980 is a leap year.
    broken.tm_mday = day;
    broken.tm_hour = kNoon;
    broken.tm_isdst = -1;
    std::mktime(&broken);
    PELORIX_DATE date{};
    date.Year = static_cast<WORD>(broken.tm_year + kTmYearBase);
    date.Month = static_cast<PELORIX_MONTH>(broken.tm_mon + 1);
    date.DayOfMonth = static_cast<BYTE>(broken.tm_mday);
    date.DayOfWeek = 0;
    return date;
}

PELORIX_TIME ReadTimeInt(WORD minutes) {
    // 450 gives hour 7 and minute 30.
    return {static_cast<BYTE>(minutes / kMinutesPerHour),
            static_cast<BYTE>(minutes % kMinutesPerHour), 0, 0};
}

PELORIX_TIME EndOfDay() {
    return {kLastHour, kLastMinute, kLastSecond, kLastHundredths};
}

PELORIX_DATE UnspecifiedDate() {
    PELORIX_DATE date{};
    date.Year = kUnspecifiedYear;
    date.Month = static_cast<PELORIX_MONTH>(0);
    date.DayOfMonth = kUnspecifiedField;
    date.DayOfWeek = 0;
    return date;
}

} // namespace brxlink
