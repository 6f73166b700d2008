// The number a host tag takes from a property value: the value itself for
// the primitive kinds, one field of one element for the constructed ones.
// Every element is reached through a bounds check on the descriptor, so a
// short or odd buffer gives a failure, never a read past its end.
#include <algorithm>
#include <cstdint>

#include "BacElementParts.h"
#include "BacGeneral.h"
#include "client_numbers.h"
#include "contents_elements.h"
#include "tag_results.h"

namespace {

using namespace brxlink;
using brxlink::kStatusIndexBeyondList;
using brxlink::kStatusNoCalendarEntry;

// Picks one number out of a decoded property value and stores it in the caller's double.
// GetPropertyValue switches on the descriptor's data type, not on the property, and hands
// constructed types to a helper that finds the element and passes it to a part function, which
// copies one field. The selector says which field, its members being read differently by type, and
// index says which element where there are several. An unknown code in a part function returns kOk
// with the output untouched, so the caller should set it beforehand.
constexpr uint32_t kObjectIdInstanceField = 1;
constexpr size_t kPrioritySlots = 16;
constexpr int kMinutesPerHour = 60;
constexpr int kLastHour = 23, kLastMinute = 59, kLastSecond = 59, kLastHundredths = 99;
constexpr int kEndOfDayHour = 24;

// Unspecified fields come out as their raw numbers: a year of kUnspecifiedYear gives 65535 and a
// day of kUnspecifiedField gives 255.
int date_part(const PELORIX_DATE& date, int32_t part, double* out) {
    switch (part) {
    case kYear:
        *out = date.Year;
        return kOk;
    case kMonth:
        *out = date.Month;
        return kOk;
    case kDayOfMonth:
        *out = date.DayOfMonth;
        return kOk;
    case kDayOfWeek:
        *out = date.DayOfWeek;
        return kOk;
    default:
        return kOk; // other codes leave the output as it was
    }
}

int date_range_part(const PELORIX_DATE_RANGE& range, int32_t part, double* out) {
    // date_part reads the offset from the first code of the block as a plain date code, so both
    // blocks must keep the order of kYear to kDayOfWeek. set_range_part uses the same codes for
    // writing.
    if (part >= kStartYear && part <= kStartDayOfWeek)
        return date_part(range.StartDate, part - kStartYear, out);
    if (part >= kEndYear && part <= kEndDayOfWeek)
        return date_part(range.EndDate, part - kEndYear, out);
    return kOk;
}

int week_n_day_part(const PELORIX_WEEK_N_DAY& day, int32_t part, double* out) {
    if (part == kMonth)
        *out = day.Month;
    else if (part == kDayOfWeek)
        *out = day.Day;
    else if (part == kWeekOfMonth)
        *out = day.Week;
    return kOk;
}

// The number of a time-value's value: the primitive kinds as themselves, any
// other taken as enumerated.
double entry_value(const PELORIX_PROPERTY_CONTENTS& value) {
    switch (value.Type) {
    case PELORIX_DT_BOOLEAN:
        return PelorixGetContentsBool(&value) ? 1 : 0;
    case PELORIX_DT_UNSIGNED:
        return PelorixGetContentsUnsigned(&value);
    case PELORIX_DT_SIGNED:
        return PelorixGetContentsSigned(&value);
    case PELORIX_DT_REAL:
        return PelorixGetContentsReal(&value);
    case PELORIX_DT_DOUBLE:
        return PelorixGetContentsDouble(&value);
    default:
        // The signed cast makes a raw 4294967295 come out as -1, as it does for a plain enumerated
        // property.
        return static_cast<int32_t>(PelorixGetContentsEnum(&value));
    }
}

// BACnet has no hour 24: the end of a day is stored as its last hundredth
// and shown to the tag as 24:00:00.00 again.
bool is_end_of_day(const PELORIX_TIME& t) {
    return t.Hour == kLastHour && t.Minute == kLastMinute && t.Second == kLastSecond &&
           t.Hundredths == kLastHundredths;
}

int time_value_part(const PELORIX_TIME_VALUE& entry, int32_t part, double* out) {
    PELORIX_TIME t = entry.Time;
    int hour = t.Hour;
    // Works on a copy of the time, so the entry stays as read. 23:59:59.99 becomes hour 24 with
    // the rest 0, and the minutes of the day give 24 * 60 + 0 = 1440; 23:59:00.00 gives 1439.
    if (is_end_of_day(t)) {
        hour = kEndOfDayHour;
        t = PELORIX_TIME{};
    }
    switch (part) {
    case kHour:
        *out = hour;
        break;
    case kMinute:
        *out = t.Minute;
        break;
    case kSecond:
        *out = t.Second;
        break;
    case kHundredths:
        *out = t.Hundredths;
        break;
    case kMinutesOfDay:
        *out = hour * kMinutesPerHour + t.Minute;
        break;
    case kEntryValue:
        *out = entry_value(entry.Value);
        break;
    default:
        break;
    }
    return kOk;
}

int time_values_part(const PELORIX_TIME_VALUE* entries, uint32_t count, int index, int32_t part,
                     double* out) {
    // The pointer is tested besides the count, so a list that states a count but has no entries is
    // reported like an index past its end.
    if (index < 0 || static_cast<uint32_t>(index) >= count || entries == nullptr)
        return kStatusIndexBeyondList;
    return time_value_part(entries[index], part, out);
}

int reference_field(const PELORIX_OBJECT_ID& object, DWORD property, int32_t arrayIndex,
                    int32_t field, double* out) {
    switch (field) {
    case kRefType:
        *out = object.Type;
        return kOk;
    case kRefInstance:
        *out = object.InstNum;
        return kOk;
    case kRefProperty:
        *out = property;
        return kOk;
    case kRefIndex:
        *out = arrayIndex;
        return kOk;
    default:
        return kOk;
    }
}

int unsigned_value(const PELORIX_PROPERTY_CONTENTS& value, int index, double* out) {
    // A single value is returned whatever the index; only an array goes through Element. A missing
    // array element gives kFailed here, not kStatusIndexBeyondList.
    if (value.ElementsNum <= 1) {
        *out = PelorixGetContentsUnsigned(&value);
        return kOk;
    }
    const auto* e = brxlink::Element<DWORD>(value, index);
    if (e == nullptr)
        return kFailed;
    *out = *e;
    return kOk;
}

int octet_value(const PELORIX_PROPERTY_CONTENTS& value, int index, double* out) {
    const auto* s = brxlink::Element<PELORIX_OCTET_STRING>(value, 0);
    // The string is one element, and index counts its bytes. It must be below both the stated
    // Count and the BufferSize, so with both at 4 the last index is 3.
    if (s == nullptr || s->Buffer == nullptr || index < 0 ||
        static_cast<DWORD>(index) >= s->Count || static_cast<DWORD>(index) >= s->BufferSize)
        return kFailed;
    *out = static_cast<const uint8_t*>(s->Buffer)[index];
    return kOk;
}

int bit_value(const PELORIX_PROPERTY_CONTENTS& value, const BacElementSelector* selector,
              double* out) {
    const auto* bits = brxlink::Element<PELORIX_BIT_STRING>(value, 0);
    // The bit number comes from selector->first, and is tested for a negative value before the
    // cast to unsigned.
    if (bits == nullptr || selector == nullptr || selector->first < 0 ||
        static_cast<DWORD>(selector->first) >= bits->BitCount)
        return kFailed;
    *out = CBacGeneral::TestBitStringBit(bits, static_cast<unsigned>(selector->first)) ? 1 : 0;
    return kOk;
}

int object_id_value(const PELORIX_PROPERTY_CONTENTS& value, const BacElementSelector* selector,
                    double* out) {
    const auto* id = brxlink::Element<PELORIX_OBJECT_ID>(value, 0);
    // Field 1 gives the instance number; any other number gives the object type.
    if (id == nullptr || selector == nullptr)
        return kFailed;
    *out =
        static_cast<uint32_t>(selector->first) == kObjectIdInstanceField ? id->InstNum : id->Type;
    return kOk;
}

int priority_value(const PELORIX_PROPERTY_CONTENTS& value, double* out) {
    // The array is not reached through Element, so the bound is worked out here: the whole items
    // that fit in the buffer, at most 16, and none for a null buffer.
    const size_t slots = std::min(
        kPrioritySlots,
        value.Buffer == nullptr ? size_t{0} : value.BufferSize / sizeof(PELORIX_PRI_ARRAY_ITEM));
    const auto* items = static_cast<const PELORIX_PRI_ARRAY_ITEM*>(value.Buffer);
    *out = 0;
    // Gives the position of the first slot that is not null, counted from 1, and not the value in
    // it: with items 0 to 6 null and item 7 set, the result is 8. When all are null it stays 0.
    for (size_t i = 0; i < slots; ++i)
        if (items[i].Tag != static_cast<DWORD>(PELORIX_DT_NULL)) {
            *out = static_cast<double>(i + 1);
            break;
        }
    return kOk;
}

// A field of the reference at the index; both kinds of reference share the
// fields a tag can address.
template <typename Reference>
int reference_value(const PELORIX_PROPERTY_CONTENTS& value, const BacElementSelector* selector,
                    int index, double* out) {
    // A missing selector is a plain failure; an index past the list gets its own status, so the
    // caller can tell the two apart.
    if (selector == nullptr)
        return kFailed;
    const auto* r = brxlink::Element<Reference>(value, index);
    if (r == nullptr)
        return kStatusIndexBeyondList;
    return reference_field(r->ObjID, r->PropID, r->Index, selector->first, out);
}

int date_range_value(const PELORIX_PROPERTY_CONTENTS& value, const BacElementSelector* selector,
                     double* out) {
    const auto* range = brxlink::Element<PELORIX_DATE_RANGE>(value, 0);
    if (range == nullptr || selector == nullptr)
        return kFailed;
    return date_range_part(*range, selector->second, out);
}

int calendar_value(const PELORIX_PROPERTY_CONTENTS& value, const BacElementSelector* selector,
                   int index, double* out) {
    if (selector == nullptr)
        return kFailed;
    const auto* entry = brxlink::Element<PELORIX_CALENDAR_ENTRY>(value, index);
    if (entry == nullptr)
        return kStatusIndexBeyondList;
    // The entry's tag must match the kind asked for: asking for a range where the entry holds a
    // date gives kStatusNoCalendarEntry, not a number from the wrong kind. Widening to 64 bits
    // keeps a negative selector from matching an unsigned tag.
    if (static_cast<int64_t>(entry->Tag) != selector->first)
        return kStatusNoCalendarEntry;
    switch (entry->Tag) {
    case PELORIX_CAL_ENTRY_DATE:
        return date_part(entry->Date, selector->second, out);
    case PELORIX_CAL_ENTRY_DATE_RANGE:
        return date_range_part(entry->DateRange, selector->second, out);
    default:
        return week_n_day_part(entry->WeekNDay, selector->second, out);
    }
}

int weekly_value(const PELORIX_PROPERTY_CONTENTS& value, const BacElementSelector* selector,
                 int index, double* out) {
    if (selector == nullptr)
        return kFailed;
    // The day sits in selector->second under kDayMask and the part in selector->first, the layout
    // write_weekly_entry uses too; index counts the entries of that day.
    const int day = static_cast<int>(static_cast<uint32_t>(selector->second) & kDayMask);
    const auto* daily = brxlink::Element<PELORIX_DAILY_SCHEDULE>(value, day);
    if (daily == nullptr)
        return kStatusIndexBeyondList;
    return time_values_part(daily->Entries, daily->Count, index, selector->first, out);
}

int exception_value(const PELORIX_PROPERTY_CONTENTS& value, const BacElementSelector* selector,
                    int index, double* out) {
    if (selector == nullptr)
        return kFailed;
    switch (selector->first) {
    case kCalendarType:
    case kCalendarInstance: {
        const auto* first = brxlink::Element<PELORIX_SPECIAL_EVENT>(value, 0);
        if (first == nullptr)
            return kStatusIndexBeyondList;
        *out = selector->first == kCalendarType ? first->CalRef.Type : first->CalRef.InstNum;
        return kOk;
    }
    case kTimeValues: {
        // specialEvent picks the event, index the time-value inside it and selector->part the
        // field, as in write_exception_entry.
        const auto* event = brxlink::Element<PELORIX_SPECIAL_EVENT>(value, selector->specialEvent);
        if (event == nullptr)
            return kStatusIndexBeyondList;
        return time_values_part(event->Entries, event->Count, index, selector->part, out);
    }
    default:
        return kOk;
    }
}

} // namespace

int CBacGeneral::GetPropertyValue(const PELORIX_PROPERTY_CONTENTS* value, PELORIX_PROPERTY_ID,
                                  const BacElementSelector* selector, int index, double* out) {
    // A value without elements fails here, so the helpers can take ElementsNum to be at least 1.
    if (value == nullptr || out == nullptr || value->ElementsNum == 0)
        return kFailed;
    const PELORIX_PROPERTY_CONTENTS& v = *value;
    switch (v.Type) {
    case PELORIX_DT_BOOLEAN:
        *out = PelorixGetContentsBool(value) ? 1 : 0;
        return kOk;
    case PELORIX_DT_UNSIGNED:
        return unsigned_value(v, index, out);
    case PELORIX_DT_SIGNED:
        *out = PelorixGetContentsSigned(value);
        return kOk;
    case PELORIX_DT_ENUMERATED:
        *out = static_cast<int32_t>(PelorixGetContentsEnum(value));
        return kOk;
    case PELORIX_DT_REAL:
        *out = PelorixGetContentsReal(value);
        return kOk;
    case PELORIX_DT_DOUBLE:
        *out = PelorixGetContentsDouble(value);
        return kOk;
    case PELORIX_DT_OCTET_STRING:
        return octet_value(v, index, out);
    case PELORIX_DT_BIT_STRING:
        return bit_value(v, selector, out);
    case PELORIX_DT_OBJECT_ID:
        return object_id_value(v, selector, out);
    case PELORIX_DT_PRI_ARRAY:
        return priority_value(v, out);
    case PELORIX_DT_OBJ_PROP_REFERENCE:
        return reference_value<PELORIX_OBJ_PROP_REFERENCE>(v, selector, index, out);
    case PELORIX_DT_DEV_OBJ_PROP_REFERENCE:
        return reference_value<PELORIX_DEV_OBJ_PROP_REFERENCE>(v, selector, index, out);
    case PELORIX_DT_DATE_RANGE:
        return date_range_value(v, selector, out);
    case PELORIX_DT_CALENDAR_ENTRY:
        return calendar_value(v, selector, index, out);
    case PELORIX_DT_DAILY_SCHEDULE:
        return weekly_value(v, selector, index, out);
    case PELORIX_DT_SPECIAL_EVENT:
        return exception_value(v, selector, index, out);
    // Types not listed have no number for a tag; the output stays as it was.
    default:
        return kFailed;
    }
}
