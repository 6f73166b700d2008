// Writing one element of a calendar's date-list or of a schedule's lists:
// the whole value is read, the addressed element changed (the list extended
// when the element does not exist yet) and the whole value written back.
// Two writers of one list at the same moment may lose one change.
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "BacElementParts.h"
#include "BacGeneral.h"
#include "client_numbers.h"
#include "contents_elements.h"
#include "last_error_text.h"
#include "tag_date_time_input.h"
#include "tag_results.h"

namespace {

using namespace brxlink;

// Edits a copy of a property's value and sends the whole copy back. WriteListElement reads into a
// Work record, then takes the calendar path or, by property, one of the schedule paths; these copy
// the decoded elements, apply one part of the caller's value and end in the write_back callback.
// The Work record and the copied lists own the memory that the new descriptors refer to, so they
// must live until write_back returns. When a change reports failure, the path returns before
// write_back and the property keeps its value.
constexpr uint32_t kDayShift = 16;
constexpr double kEmptyList = 65535.0;
constexpr char kUnspecifiedMark = '0';

// The caller's pointer leads to raw bytes whose width depends on the part written: a WORD for a
// year, a DWORD for a month, a BYTE for a day of the month. memcpy reads them without needing an
// aligned pointer, but the caller must supply at least sizeof(T) bytes.
template <typename T> T take(const void* value) {
    T out;
    std::memcpy(&out, value, sizeof out);
    return out;
}

// Values made by this write, at addresses that stay put while it runs.
union Scalar {
    BYTE boolean;
    DWORD number;
    int32_t signedNumber;
    double real;
};

// Keeps alive what one write needs. value describes the bytes in buffer, and the time-values built
// here refer to entries of scalars. A deque is used because adding at its end leaves earlier
// elements where they are, while a vector could move them.
struct Work {
    std::vector<uint8_t> buffer;
    PELORIX_PROPERTY_CONTENTS value{};
    std::deque<Scalar> scalars;
    std::string error;
};

// Returns false whatever the text, so it can end an || chain or a return statement. An empty error
// means the reader failed without a message, for instance on a date with no full stop, and the
// earlier last-error text is then kept.
bool fail_with_text(const std::string& error) {
    if (!error.empty())
        SetLastErrorText(error.c_str());
    return false;
}

// A date part from the caller's value; false when a text does not parse.
bool set_date_part(PELORIX_DATE& date, int32_t part, const void* value, std::string& error) {
    switch (part) {
    case kYear:
        date.Year = take<WORD>(value);
        return true;
    case kMonth:
        date.Month = static_cast<PELORIX_MONTH>(take<DWORD>(value));
        return true;
    case kDayOfMonth:
        date.DayOfMonth = take<BYTE>(value);
        return true;
    case kDayOfWeek:
        date.DayOfWeek = take<DWORD>(value);
        return true;
    case kDateText:
        return ReadDateStr(static_cast<const char*>(value), date, error) || fail_with_text(error);
    case kDayNumber:
        date = ReadDateInt(take<WORD>(value));
        return true;
    default:
        return true;
    }
}

PELORIX_DATE_RANGE unspecified_range() {
    return {UnspecifiedDate(), UnspecifiedDate()};
}

// One DWORD carries two day numbers: the start in the bits of kDayMask, the end from bit 16 up. In
// 2097152 the upper part is 32, which ReadDateInt turns into 1 February 1980.
PELORIX_DATE_RANGE day_number_range(DWORD days) {
    return {ReadDateInt(static_cast<WORD>(days & kDayMask)),
            ReadDateInt(static_cast<WORD>(days >> kDayShift))};
}

bool set_range_part(PELORIX_DATE_RANGE& range, int32_t part, const void* value,
                    std::string& error) {
    // set_date_part reads the offset from kStartYear as a plain date code, so the start and end
    // codes must run in the same order as kYear to kDayOfWeek.
    if (part >= kStartYear && part <= kStartDayOfWeek)
        return set_date_part(range.StartDate, part - kStartYear, value, error);
    if (part >= kEndYear && part <= kEndDayOfWeek)
        return set_date_part(range.EndDate, part - kEndYear, value, error);
    return true;
}

// The time-value part; codes 4 and 5 store a midnight after the first
// entry as the end of the day.
bool write_time_value(CBacGeneral& client, PELORIX_TIME_VALUE& entry, int32_t part, int index,
                      const void* value, Work& work) {
    switch (part) {
    case kHour:
        entry.Time.Hour = take<BYTE>(value);
        return true;
    case kMinute:
        entry.Time.Minute = take<BYTE>(value);
        return true;
    case kSecond:
        entry.Time.Second = take<BYTE>(value);
        return true;
    case kHundredths:
        entry.Time.Hundredths = take<BYTE>(value);
        return true;
    case kTimeText:
    case kMinutesOfDay: {
        const char* text = static_cast<const char*>(value);
        // Only the first character is compared, so a text that starts with '0' sets the entry's
        // value to null and leaves its time alone. The part is tested first because the minutes
        // form passes a WORD, not characters.
        if (part == kTimeText && text[0] == kUnspecifiedMark) {
            client.SetContentsNull(&entry.Value);
            return true;
        }
        PELORIX_TIME t{};
        if (part == kMinutesOfDay)
            t = ReadTimeInt(take<WORD>(value));
        else if (!ReadTimeStr(text, t, work.error))
            return fail_with_text(work.error);
        // Minute 0 at index 1 is stored as 23:59:59.99, while at index 0 it stays 00:00:00.00, the
        // start of the day. Writing the hour or minute by its own part skips this rule.
        if (index > 0 && t.Hour == 0 && t.Minute == 0 && t.Second == 0 && t.Hundredths == 0)
            t = EndOfDay();
        entry.Time = t;
        return true;
    }
    case kEntryValue: {
        const double number = take<double>(value);
        Scalar& s = work.scalars.emplace_back();
        // The type already in the entry decides how the double is converted, so the schedule keeps
        // its kind of value. trunc drops the fraction towards zero: 2.9 becomes 2, and 0.5 in a
        // BOOLEAN entry becomes false.
        PELORIX_DATA_TYPE type = entry.Value.Type;
        DWORD size = sizeof s.number;
        switch (type) {
        case PELORIX_DT_BOOLEAN:
            s.boolean = std::trunc(number) != 0 ? 1 : 0;
            size = sizeof s.boolean;
            break;
        case PELORIX_DT_UNSIGNED:
            s.number = static_cast<DWORD>(std::trunc(number));
            break;
        case PELORIX_DT_SIGNED:
            s.signedNumber = static_cast<int32_t>(std::trunc(number));
            break;
        case PELORIX_DT_REAL:
            s.real = number;
            size = sizeof s.real;
            break;
        default:
            type = PELORIX_DT_ENUMERATED;
            s.number = static_cast<DWORD>(std::trunc(number));
            break;
        }
        PelorixInitContentsToVar(&entry.Value, type, &s, size);
        return true;
    }
    default:
        return true;
    }
}

// A time-value at 00:00:00.00 with a value of type, for lists extended to
// reach the addressed entry.
PELORIX_TIME_VALUE new_time_value(PELORIX_DATA_TYPE type, Work& work) {
    PELORIX_TIME_VALUE entry{};
    Scalar& s = work.scalars.emplace_back();
    s = Scalar{};
    // The size must match the scalar member that the type uses: the double for a REAL, the DWORD
    // for an enumerated value.
    if (type == PELORIX_DT_REAL)
        PelorixInitContentsToVar(&entry.Value, type, &s, sizeof s.real);
    else
        PelorixInitContentsToVar(&entry.Value, type, &s, sizeof s.number);
    return entry;
}

// Changes entry index of a list of time-values (extended first when it is
// shorter), or empties the list for the value 65535.0.
int change_time_values(CBacGeneral& client, std::vector<PELORIX_TIME_VALUE>& list,
                       PELORIX_DATA_TYPE newType, int32_t part, int index, const void* value,
                       Work& work) {
    // A negative index must stop here: cast to size_t, -1 plus one wraps to 0, so the loop would
    // add nothing and the list would be indexed far out of range.
    if (index < 0)
        return kFailed;
    // A list of 2 with index 4 gets three new entries and ends with 5; the ones in between stay at
    // midnight and are written too.
    while (list.size() < static_cast<size_t>(index) + 1)
        list.push_back(new_time_value(newType, work));
    // The part is tested before the value is read as a double, since other parts may point to
    // fewer bytes. The whole list is emptied, whatever the index, and kOk makes the caller write
    // the empty list.
    if (part == kEntryValue && take<double>(value) == kEmptyList) {
        list.clear();
        return kOk;
    }
    return write_time_value(client, list[static_cast<size_t>(index)], part, index, value, work)
               ? kOk
               : kFailed;
}

bool change_calendar_entry(std::vector<PELORIX_CALENDAR_ENTRY>& list, int32_t kind, int32_t part,
                           int index, const void* value, std::string& error) {
    PELORIX_CALENDAR_ENTRY& entry = list[static_cast<size_t>(index)];
    switch (kind) {
    case kDateKind:
        if (!set_date_part(entry.Date, part, value, error))
            return false;
        entry.Tag = PELORIX_CAL_ENTRY_DATE;
        return true;
    case kRangeKind:
        if (part == kDateText) {
            // Passing false lets one date stand for both ends: "7.3.2004" gives a range of that
            // single day.
            if (!ReadDateRangeStr(static_cast<const char*>(value), entry.DateRange, error, false))
                return fail_with_text(error);
            entry.Tag = PELORIX_CAL_ENTRY_DATE_RANGE;
        } else if (part == kDayNumbers) {
            const DWORD days = take<DWORD>(value);
            entry.Tag = PELORIX_CAL_ENTRY_DATE_RANGE;
            if (days != 0) {
                entry.DateRange = day_number_range(days);
            } else {
                entry.DateRange = unspecified_range();
                list.pop_back();
            }
        } else {
            return set_range_part(entry.DateRange, part, value, error);
        }
        return true;
    case kWeekNDayKind:
        if (part == kMonth)
            entry.WeekNDay.Month = take<DWORD>(value);
        else if (part == kDayOfWeek)
            entry.WeekNDay.Day = take<DWORD>(value);
        else if (part == kWeekOfMonth)
            entry.WeekNDay.Week = take<DWORD>(value);
        else if (part == kDateText) {
            if (ReadWeekNDayStr(static_cast<const char*>(value), entry.WeekNDay, error))
                entry.Tag = PELORIX_CAL_ENTRY_WEEK_N_DAY;
            else
                fail_with_text(error); // the list is still written
        }
        return true;
    default:
        return true;
    }
}

PELORIX_PROPERTY_CONTENTS array_of(PELORIX_DATA_TYPE type, void* data, size_t size, size_t count) {
    PELORIX_PROPERTY_CONTENTS c{};
    // An empty vector may give a null data pointer, so an empty list is described by the address
    // of a static byte with size 0 and count 0. Being static, the byte is still there when the
    // descriptor is used after this returns.
    static uint8_t none;
    PelorixInitContentsToArray(&c, type, count != 0 ? data : &none,
                               static_cast<DWORD>(size * count), static_cast<WORD>(count));
    return c;
}

template <typename T>
PELORIX_PROPERTY_CONTENTS array_of(PELORIX_DATA_TYPE type, std::vector<T>& list) {
    return array_of(type, list.data(), sizeof(T), list.size());
}

// Writes the changed value back to the property; the one step that needs the
// client's own write.
using WriteBack = std::function<int(const PELORIX_PROPERTY_CONTENTS&)>;

// The property's whole value, read into the work's buffer; false when it
// cannot be read, with the client's error status set.
bool read_whole_value(CBacGeneral& client, PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                      PELORIX_PROPERTY_ID property, Work& work) {
    // The buffer must have its full size before value is bound to it, since growing it later could
    // move the bytes.
    work.buffer.assign(kReadBufferSize, 0);
    if (!CBacGeneral::InitContentsToBuf(&work.value, work.buffer.data(), kReadBufferSize))
        return false;
    PELORIX_ERROR error{};
    const PELORIX_STATUS status =
        client.ReadProperty(device, object, property, kWholeValue, work.value, &error);
    if (status != PELORIX_STATUS_OK) {
        client.SetErrorStatus(status, &error);
        return false;
    }
    return true;
}

// A calendar's date-list, extended with unspecified dates up to the entry.
int write_calendar_entry(const BacElementSelector& selector, int index, const void* value,
                         Work& work, const WriteBack& write_back) {
    auto list = Elements<PELORIX_CALENDAR_ENTRY>(work.value, PELORIX_DT_CALENDAR_ENTRY);
    if (index < 0)
        return kFailed;
    // With one entry present and index 3, three unspecified dates are added and the last of them
    // is then changed; the others are written as they are.
    while (list.size() < static_cast<size_t>(index) + 1) {
        PELORIX_CALENDAR_ENTRY fresh{};
        fresh.Tag = PELORIX_CAL_ENTRY_DATE;
        fresh.Date = UnspecifiedDate();
        list.push_back(fresh);
    }
    if (!change_calendar_entry(list, selector.first, selector.second, index, value, work.error))
        return kFailed;
    return write_back(array_of(PELORIX_DT_CALENDAR_ENTRY, list));
}

// A schedule's effective period: a text ('0' for unspecified), two day
// numbers (0 for unspecified) or one part of its dates.
int write_effective_period(int32_t part, const void* value, Work& work,
                           const WriteBack& write_back) {
    // A value without a readable date range starts as unspecified, so a single part can still be
    // set; otherwise the parts not addressed keep what was read.
    const auto* read = Element<PELORIX_DATE_RANGE>(work.value, 0);
    PELORIX_DATE_RANGE range = read != nullptr ? *read : unspecified_range();
    if (part == kDateText) {
        const char* text = static_cast<const char*>(value);
        // Both dates are required here: "7.3.2004" alone fails, whereas a calendar range accepts
        // it.
        if (text[0] == kUnspecifiedMark)
            range = unspecified_range();
        else if (!ReadDateRangeStr(text, range, work.error, true)) {
            fail_with_text(work.error);
            return kFailed;
        }
    } else if (part == kDayNumbers) {
        const DWORD days = take<DWORD>(value);
        range = days == 0 ? unspecified_range() : day_number_range(days);
    } else if (!set_range_part(range, part, value, work.error)) {
        return kFailed;
    }
    return write_back(array_of(PELORIX_DT_DATE_RANGE, &range, sizeof range, 1));
}

void set_reference_field(PELORIX_DEV_OBJ_PROP_REFERENCE& r, int32_t field, DWORD number) {
    switch (field) {
    case kRefType:
        r.ObjID.Type = number;
        break;
    case kRefInstance:
        r.ObjID.InstNum = number;
        break;
    case kRefProperty:
        r.PropID = number;
        break;
    case kRefIndex:
        // The record's index is signed, so the DWORD 4294967295 arrives as -1.
        r.Index = static_cast<int32_t>(number);
        break;
    default:
        break;
    }
}

// One field of an existing entry of a schedule's object property references.
int write_reference(int32_t field, int index, const void* value, Work& work,
                    const WriteBack& write_back) {
    auto refs =
        Elements<PELORIX_DEV_OBJ_PROP_REFERENCE>(work.value, PELORIX_DT_DEV_OBJ_PROP_REFERENCE);
    // Unlike the calendar and time-value lists, this one is not extended: an index at or past its
    // end is reported, so no reference is made with just one field filled in.
    if (index < 0 || static_cast<size_t>(index) >= refs.size())
        return kStatusIndexBeyondList;
    set_reference_field(refs[static_cast<size_t>(index)], field, take<DWORD>(value));
    return write_back(array_of(PELORIX_DT_DEV_OBJ_PROP_REFERENCE, refs));
}

using TimeValueLists = std::vector<std::vector<PELORIX_TIME_VALUE>>;

// The time-value lists of a schedule's days or special events, copied so
// that one of them can grow.
template <typename Holder> TimeValueLists copy_time_values(const std::vector<Holder>& holders) {
    // One list per holder, in the same order; a holder without entries gets an empty list, so
    // positions still match.
    TimeValueLists lists(holders.size());
    for (size_t i = 0; i < holders.size(); ++i)
        if (holders[i].Entries != nullptr)
            lists[i].assign(holders[i].Entries, holders[i].Entries + holders[i].Count);
    return lists;
}

// Points each day or special event at its (possibly changed) list.
template <typename Holder>
void point_at_time_values(std::vector<Holder>& holders, TimeValueLists& lists) {
    // Must run after the change, because adding entries may move a list's memory, and before the
    // write. The unchanged holders refer to their copies too, so lists must stay in scope until
    // write_back returns.
    for (size_t i = 0; i < holders.size(); ++i) {
        holders[i].Entries = lists[i].data();
        holders[i].Count = static_cast<WORD>(lists[i].size());
    }
}

// One entry of one day of a weekly schedule; new entries hold REALs.
int write_weekly_entry(CBacGeneral& client, const BacElementSelector& selector, int index,
                       const void* value, Work& work, const WriteBack& write_back) {
    auto days = Elements<PELORIX_DAILY_SCHEDULE>(work.value, PELORIX_DT_DAILY_SCHEDULE);
    // The selector's second member carries the day and its first the part, while index counts the
    // time-values within that day.
    const size_t day = static_cast<uint32_t>(selector.second) & kDayMask;
    if (day >= days.size())
        return kStatusIndexBeyondList;
    TimeValueLists lists = copy_time_values(days);
    const int changed =
        change_time_values(client, lists[day], PELORIX_DT_REAL, selector.first, index, value, work);
    if (changed != kOk)
        return changed;
    point_at_time_values(days, lists);
    return write_back(array_of(PELORIX_DT_DAILY_SCHEDULE, days));
}

// One entry of the time-values of one special event; new entries hold
// enumerated values. Other parts of a special event are written back as read.
int write_exception_entry(CBacGeneral& client, const BacElementSelector& selector, int index,
                          const void* value, Work& work, const WriteBack& write_back) {
    auto events = Elements<PELORIX_SPECIAL_EVENT>(work.value, PELORIX_DT_SPECIAL_EVENT);
    if (selector.first != kTimeValues)
        return write_back(work.value);
    // Three numbers lead to the field: specialEvent picks the event, index the time-value within
    // it and selector.part the part. selector.first cannot carry the part as in a weekly schedule,
    // since it already holds kTimeValues.
    const int number = selector.specialEvent;
    if (number < 0 || static_cast<size_t>(number) >= events.size())
        return kStatusIndexBeyondList;
    TimeValueLists lists = copy_time_values(events);
    const int changed =
        change_time_values(client, lists[static_cast<size_t>(number)], PELORIX_DT_ENUMERATED,
                           selector.part, index, value, work);
    if (changed != kOk)
        return changed;
    point_at_time_values(events, lists);
    return write_back(array_of(PELORIX_DT_SPECIAL_EVENT, events));
}

// The schedule's list the property names; other properties are written back
// as read.
int write_schedule_element(CBacGeneral& client, PELORIX_PROPERTY_ID property,
                           const BacElementSelector& selector, int index, const void* value,
                           Work& work, const WriteBack& write_back) {
    // The effective period is a single range, so index plays no role for it.
    switch (property) {
    case PLX_PROP_EFFECTIVE_PERIOD:
        return write_effective_period(selector.second, value, work, write_back);
    case PLX_PROP_LIST_OF_OBJECT_PROPERTY_REFERENCES:
        return write_reference(selector.first, index, value, work, write_back);
    case PLX_PROP_WEEKLY_SCHEDULE:
        return write_weekly_entry(client, selector, index, value, work, write_back);
    case PLX_PROP_EXCEPTION_SCHEDULE:
        return write_exception_entry(client, selector, index, value, work, write_back);
    default:
        return write_back(work.value);
    }
}

} // namespace

int CBacGeneral::WriteListElement(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                  PELORIX_PROPERTY_ID property, const BacElementSelector* selector,
                                  int index, const void* value) {
    const bool calendar = object.Type == PLX_OBJ_CALENDAR;
    // A calendar entry cannot be located without a selector, so this fails before anything is
    // read; a schedule without one is read and written back unchanged.
    if (calendar && selector == nullptr)
        return kFailed;
    Work work;
    if (!read_whole_value(*this, device, object, property, work))
        return kFailed;
    // The references captured here stay valid because the callback is only called before this
    // function returns.
    const WriteBack write_back = [&](const PELORIX_PROPERTY_CONTENTS& changed) {
        return WriteTagValue(device, object, property, kNoPriority, changed);
    };
    if (calendar)
        return write_calendar_entry(*selector, index, value, work, write_back);
    if (object.Type != PLX_OBJ_SCHEDULE || selector == nullptr)
        return write_back(work.value);
    return write_schedule_element(*this, property, *selector, index, value, work, write_back);
}
