// The codes a BacElementSelector addresses parts of a value with: the client
// layer reads and writes each part in its own width, and callers that hand
// it a part's value pick that width by the same codes.
#pragma once

#include <cstdint>

namespace brxlink {

// Date parts: of a date, of a range's start and end dates, of a week-n-day.
enum DatePart : int32_t {
    kYear = 0,
    kMonth = 1,
    kDayOfMonth = 2,
    kDayOfWeek = 3,
    kWeekOfMonth = 4,
    kStartYear = 5,
    kStartDayOfWeek = 8,
    kEndYear = 9,
    kEndDayOfWeek = 12,
    kDateText = 13,
    kDayNumbers = 16,
    kDayNumber = 17,
};

// Parts of a time-value.
enum TimeValuePart : int32_t {
    kHour = 0,
    kMinute = 1,
    kSecond = 2,
    kHundredths = 3,
    kTimeText = 4,
    kMinutesOfDay = 5,
    kEntryValue = 6,
};

// Fields of a reference.
enum ReferenceField : int32_t { kRefType = 0, kRefInstance = 1, kRefProperty = 2, kRefIndex = 3 };

// Kinds of a calendar entry.
enum CalendarKind : int32_t { kDateKind = 0, kRangeKind = 1, kWeekNDayKind = 2 };

// What an exception-schedule selector addresses.
enum SpecialEventKind : int32_t { kCalendarType = 0, kCalendarInstance = 1, kTimeValues = 2 };

// The low 16 bits of a weekly-schedule selector's second value: the day.
inline constexpr uint32_t kDayMask = 0xFFFF;

} // namespace brxlink
