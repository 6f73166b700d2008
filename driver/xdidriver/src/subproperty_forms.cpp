/*
 * Turns the sub-property word of a tag address into a selector for one part of a constructed
 * BACnet value. ParseSubProperty chooses the grammar from the object type and the property: fixed
 * words go through FindWord and the keyword tables, while the weekly and exception schedules split
 * the word into a day or a digit and a field word. The meaning of first, second and part depends
 * on the property, and the choice of the write form switches on the same numbers, so the two have
 * to change together.
 */
#include "subproperty_forms.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "plxenums.h"

namespace xdi {

namespace {

struct Keyword {
    const char* text;
    int32_t first;
    int32_t second;
};

// Calendar entries: first the kind (date, date range, week-n-day), second
// the part of it.
constexpr Keyword kCalendarWords[] = {
    {"DY", 0, 0},   {"DM", 0, 1},    {"DOM", 0, 2},    {"DOW", 0, 3},    {"DF", 0, 13},
    {"DD", 0, 17},  {"DRSY", 1, 5},  {"DRSM", 1, 6},   {"DRSDM", 1, 7},  {"DRSDW", 1, 8},
    {"DREY", 1, 9}, {"DREM", 1, 10}, {"DREDM", 1, 11}, {"DREDW", 1, 12}, {"DRF", 1, 13},
    {"DRS", 1, 14}, {"DRE", 1, 15},  {"DRP", 1, 16},   {"WDM", 2, 1},    {"WDWM", 2, 4},
    {"WDDW", 2, 3}, {"WDF", 2, 13},
};
// The date-range rows, the effective period's words.
constexpr size_t kFirstRangeWord = 6;
// Rows 6 to 17 of the table, DRSY to DRP. Adding or moving a calendar row shifts them, so both
// numbers must follow the table.
constexpr size_t kRangeWords = 12;

// These words have no second level, so a match sets the selector's second to -1.
constexpr Keyword kReferenceWords[] = {
    {"OIOT", 0, -1}, {"OIIN", 1, -1}, {"PI", 2, -1}, {"AI", 3, -1}};
constexpr Keyword kObjectIdWords[] = {{"OIOT", 0, -1}, {"OIIN", 1, -1}};
constexpr Keyword kStatusFlagWords[] = {{"IA", 0, -1}, {"SF", 1, -1}, {"SO", 2, -1}, {"OS", 3, -1}};

constexpr const char* kDays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
// The position in this list is the field number stored in the selector: H is 0, FT is 4 and VAL is
// 6. Reordering the words changes what a tag addresses.
constexpr const char* kTimeValueFields[] = {"H", "M", "S", "HS", "FT", "TT", "VAL"};
constexpr int32_t kSpecialEventTimeValues = 2;

template <size_t N>
std::optional<BacElementSelector> FindWord(const Keyword (&words)[N], const std::string& sub,
                                           size_t from = 0, size_t count = N) {
    // The match is exact and case-sensitive. The test against N keeps a slice given by from and
    // count inside the table.
    for (size_t i = from; i < from + count && i < N; ++i)
        if (sub == words[i].text) {
            BacElementSelector s;
            s.first = words[i].first;
            s.second = words[i].second;
            return s;
        }
    return std::nullopt;
}

int32_t TimeValueField(const std::string& word) {
    for (size_t i = 0; i < std::size(kTimeValueFields); ++i)
        if (word == kTimeValueFields[i])
            return static_cast<int32_t>(i);
    return -1;
}

// A day "MO" to "SU" followed by a field word: {field, day}.
std::optional<BacElementSelector> WeeklyForm(const std::string& sub) {
    for (size_t day = 0; day < std::size(kDays); ++day) {
        if (sub.compare(0, 2, kDays[day]) != 0)
            continue;
        // A match on the day means that sub has at least two characters, so substr(2) cannot
        // throw. "MO" alone leaves an empty word, which matches no field.
        const int32_t field = TimeValueField(sub.substr(2));
        if (field < 0)
            return std::nullopt;
        // "MOVAL" gives first 6 and second 0; "TUFT" gives first 4 and second 1.
        BacElementSelector s;
        s.first = field;
        s.second = static_cast<int32_t>(day);
        return s;
    }
    return std::nullopt;
}

// A digit (the special event) followed by a field word of its time values.
std::optional<BacElementSelector> ExceptionForm(const std::string& sub) {
    if (sub.empty() || std::isdigit(static_cast<unsigned char>(sub[0])) == 0)
        return std::nullopt;
    // Just one digit is taken as the event: "3VAL" gives part 6 and event 3, while "12FT" leaves
    // "2FT", which is no field word, and is refused.
    const int32_t field = TimeValueField(sub.substr(1));
    if (field < 0)
        return std::nullopt;
    BacElementSelector s;
    s.first = kSpecialEventTimeValues;
    s.part = field;
    s.specialEvent = sub[0] - '0';
    return s;
}

// A signed decimal number from the start; no digits give 0.
BacElementSelector GroupMember(const std::string& sub) {
    BacElementSelector s;
    s.first = static_cast<int32_t>(std::strtol(sub.c_str(), nullptr, 10));
    return s;
}

std::optional<BacElementSelector> ScheduleForm(uint32_t property, const std::string& sub) {
    switch (property) {
    case PLX_PROP_EFFECTIVE_PERIOD:
        return FindWord(kCalendarWords, sub, kFirstRangeWord, kRangeWords);
    case PLX_PROP_EXCEPTION_SCHEDULE:
        return ExceptionForm(sub);
    case PLX_PROP_LIST_OF_OBJECT_PROPERTY_REFERENCES:
        return FindWord(kReferenceWords, sub);
    case PLX_PROP_WEEKLY_SCHEDULE:
        return WeeklyForm(sub);
    default:
        return std::nullopt;
    }
}

bool IsBinaryCommandable(uint32_t objectType) {
    return objectType == PLX_OBJ_BINARY_OUTPUT || objectType == PLX_OBJ_BINARY_VALUE;
}

} // namespace

SubPropertyFault ParseSubProperty(uint32_t objectType, uint32_t property, const std::string& sub,
                                  SubProperty* out) {
    if (IsBinaryCommandable(objectType) && property == PLX_PROP_PRESENT_VALUE) {
        if (sub != "PVP")
            return SubPropertyFault::kWrong;
        BacElementSelector s;
        s.first = 1;
        out->selector = s;
        out->anyIndex = true;
        return SubPropertyFault::kNone;
    }
    if (objectType == PLX_OBJ_CALENDAR && property == PLX_PROP_DATE_LIST) {
        out->selector = FindWord(kCalendarWords, sub);
        return out->selector ? SubPropertyFault::kNone : SubPropertyFault::kWrongCalendar;
    }
    if (objectType == PLX_OBJ_GROUP &&
        (property == PLX_PROP_LIST_OF_GROUP_MEMBERS || property == PLX_PROP_PRESENT_VALUE)) {
        // No text is refused here: "12" gives 12, and a word without digits gives 0 instead of a
        // fault.
        out->selector = GroupMember(sub);
        return SubPropertyFault::kNone;
    }
    if (objectType == PLX_OBJ_SCHEDULE &&
        (property == PLX_PROP_EFFECTIVE_PERIOD || property == PLX_PROP_EXCEPTION_SCHEDULE ||
         property == PLX_PROP_LIST_OF_OBJECT_PROPERTY_REFERENCES ||
         property == PLX_PROP_WEEKLY_SCHEDULE)) {
        out->selector = ScheduleForm(property, sub);
        return out->selector ? SubPropertyFault::kNone : SubPropertyFault::kWrong;
    }
    if (property == PLX_PROP_OBJECT_IDENTIFIER) {
        out->selector = FindWord(kObjectIdWords, sub);
        return out->selector ? SubPropertyFault::kNone : SubPropertyFault::kWrong;
    }
    if (property == PLX_PROP_STATUS_FLAGS) {
        out->selector = FindWord(kStatusFlagWords, sub);
        return out->selector ? SubPropertyFault::kNone : SubPropertyFault::kWrong;
    }
    // For the remaining combinations sub is ignored: the result is no fault, and out keeps the
    // selector it came with.
    return SubPropertyFault::kNone;
}

} // namespace xdi
