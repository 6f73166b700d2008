// What a host tag takes from a value read: the text form's dates, times and
// strings, and the number form's element and field selection with its
// failures, on values as the client library delivers them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BacGeneral.h"
#include "client_numbers.h"
#include "tag_text.h"

namespace {

// Preset in the output of each number read. A test that finds it afterwards knows that nothing was
// written, and no expected number equals it.
constexpr double kUntouched = -777.0;

// The descriptor points into the vector, so the vector must outlive it and must not grow
// meanwhile. Elements changed in place later are seen through it.
template <typename T>
PELORIX_PROPERTY_CONTENTS contents(PELORIX_DATA_TYPE type, std::vector<T>& elements) {
    PELORIX_PROPERTY_CONTENTS c{};
    EXPECT_TRUE(PelorixInitContentsToArray(&c, type, elements.data(),
                                           static_cast<DWORD>(elements.size() * sizeof(T)),
                                           static_cast<WORD>(elements.size())));
    return c;
}

PELORIX_DATE date(WORD year, BYTE month, BYTE day, DWORD weekday = 0) {
    PELORIX_DATE d{};
    d.Year = year;
    d.Month = static_cast<PELORIX_MONTH>(month);
    d.DayOfMonth = day;
    d.DayOfWeek = weekday;
    return d;
}

// The text is filled with 'x' first, so bytes that TagText leaves unwritten ahead of the
// terminator would show in the result.
std::string text_of(PELORIX_PROPERTY_CONTENTS value, PELORIX_PROPERTY_ID property = 0) {
    char text[256];
    std::memset(text, 'x', sizeof text);
    brxlink::TagText(value, property, text);
    return text;
}

struct NumberResult {
    int result;
    double value;
};

// Returns the status together with the output, because some selections succeed without writing a
// number and the status alone would not reveal that.
NumberResult number_of(const PELORIX_PROPERTY_CONTENTS& value, const BacElementSelector* selector,
                       int index = 0) {
    double out = kUntouched;
    const int r = CBacGeneral::GetPropertyValue(&value, 0, selector, index, &out);
    return {r, out};
}

TEST(TagText, DatesTimesAndStrings) {
    std::vector<PELORIX_DATE> day{date(2004, 3, 7)};
    EXPECT_EQ(text_of(contents(PELORIX_DT_DATE, day)), "2004-03-07");
    // Unspecified parts become asterisks of the same width, so the text keeps its ten characters.
    day[0] = date(2004, 0, 0xFF);
    EXPECT_EQ(text_of(contents(PELORIX_DT_DATE, day)), "2004-**-**");
    day[0] = date(0xFFFF, 0, 0xFF);
    EXPECT_EQ(text_of(contents(PELORIX_DT_DATE, day)), "****-**-**");
    // The year field is four characters wide, and a fifth digit is cut off.
    day[0] = date(12345, 12, 31);
    EXPECT_EQ(text_of(contents(PELORIX_DT_DATE, day)), "1234-12-31");

    // The hundredths, 50 here, do not appear in the text.
    std::vector<PELORIX_DATE_TIME> stamp{{date(2004, 3, 7), {14, 5, 0, 50}}};
    EXPECT_EQ(text_of(contents(PELORIX_DT_DATE_TIME, stamp)), "2004-03-07 14:05:00");
    std::vector<PELORIX_TIME> time{{0xFF, 5, 0xFF, 0}};
    EXPECT_EQ(text_of(contents(PELORIX_DT_TIME, time)), "**:05:**");

    std::string long_text(300, 'a');
    // Index 254 is the 255th character, the last one that fits beside a terminator in 256 bytes.
    // Finding 'z' at the end shows that the cut is neither early nor late.
    long_text[254] = 'z';
    std::vector<char> chars(long_text.begin(), long_text.end());
    chars.push_back('\0');
    PELORIX_PROPERTY_CONTENTS s{};
    ASSERT_TRUE(PelorixInitContentsToVar(&s, PELORIX_DT_STRING, chars.data(),
                                         static_cast<DWORD>(chars.size())));
    const std::string cut = text_of(s);
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_EQ(cut.back(), 'z');
}

TEST(TagText, OtherValuesAreRenderedWithinTheTagText) {
    // A hundred identifiers with seven-digit instances are far longer than a tag text. Only the
    // bounds are checked here, not where the list is cut.
    std::vector<PELORIX_OBJECT_ID> list(100, PELORIX_OBJECT_ID{2, 4000000});
    const std::string text = text_of(contents(PELORIX_DT_OBJECT_ID, list), PLX_PROP_OBJECT_LIST);
    EXPECT_FALSE(text.empty());
    EXPECT_LE(text.size(), 254u);
}

TEST(TagNumber, PrimitiveValues) {
    std::vector<DWORD> state{3};
    EXPECT_EQ(number_of(contents(PELORIX_DT_UNSIGNED, state), nullptr).value, 3);
    std::vector<DWORD> enumerated{1};
    EXPECT_EQ(number_of(contents(PELORIX_DT_ENUMERATED, enumerated), nullptr).value, 1);
    std::vector<int32_t> negative{-60};
    EXPECT_EQ(number_of(contents(PELORIX_DT_SIGNED, negative), nullptr).value, -60);
    std::vector<double> real{21.5};
    EXPECT_EQ(number_of(contents(PELORIX_DT_REAL, real), nullptr).value, 21.5);

    std::vector<DWORD> many{10, 20, 30};
    const auto list = contents(PELORIX_DT_UNSIGNED, many);
    // The index counts from 0, so 2 selects the third number. 3 and -1 are both outside the list
    // and fail.
    EXPECT_EQ(number_of(list, nullptr, 2).value, 30);
    EXPECT_EQ(number_of(list, nullptr, 3).result, 1);
    EXPECT_EQ(number_of(list, nullptr, -1).result, 1);
}

TEST(TagNumber, ValuesWithoutANumberFailAndLeaveTheOutput) {
    std::vector<PELORIX_DATE> day{date(2004, 3, 7)};
    const NumberResult r = number_of(contents(PELORIX_DT_DATE, day), nullptr);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.value, kUntouched);
    // A string made of digits is not parsed: "12" gives no number.
    std::vector<char> chars{'1', '2', '\0'};
    EXPECT_EQ(number_of(contents(PELORIX_DT_STRING, chars), nullptr).value, kUntouched);
}

TEST(TagNumber, StatusFlagBits) {
    PELORIX_BIT_STRING flags{};
    flags.BitCount = 4;
    CBacGeneral::SetBitStringBit(&flags, 1, 1);
    std::vector<PELORIX_BIT_STRING> value{flags};
    const auto c = contents(PELORIX_DT_BIT_STRING, value);
    BacElementSelector bit;
    // For a bit string the selector names the bit, counted from 0.
    bit.first = 1;
    EXPECT_EQ(number_of(c, &bit).result, 0);
    EXPECT_EQ(number_of(c, &bit).value, 1);
    bit.first = 0;
    EXPECT_EQ(number_of(c, &bit).value, 0);
    // The string has bits 0 to 3, so 4 is the first position outside. Without a selector the read
    // fails too, because a bit string as a whole has no single number.
    bit.first = 4;
    EXPECT_EQ(number_of(c, &bit).result, 1);
    EXPECT_EQ(number_of(c, nullptr).result, 1);
}

TEST(TagNumber, PriorityArrayGivesTheFirstCommandedSlot) {
    std::vector<PELORIX_PRI_ARRAY> slots(1);
    const auto c = contents(PELORIX_DT_PRI_ARRAY, slots);
    // The result is a position and not the value of the slot. 0 means that no slot is commanded.
    EXPECT_EQ(number_of(c, nullptr).value, 0);
    // Slots 7 and 9 are filled through the vector while the descriptor stays the same. The lower
    // one wins and is reported counting from 1, hence 8.
    slots[0].Slots[7].Tag = PELORIX_DT_REAL;
    slots[0].Slots[9].Tag = PELORIX_DT_REAL;
    EXPECT_EQ(number_of(c, nullptr).value, 8);
}

TEST(TagNumber, ReferencesAndObjectIdentifiers) {
    std::vector<PELORIX_OBJ_PROP_REFERENCE> refs(2);
    // The fields in order are object type, instance, property and index, which selectors 0 to 3
    // return from the second reference.
    refs[1] = {{1, 7}, 85, -1};
    const auto c = contents(PELORIX_DT_OBJ_PROP_REFERENCE, refs);
    BacElementSelector field;
    const double expected[] = {1, 7, 85, -1};
    for (int f = 0; f < 4; ++f) {
        field.first = f;
        EXPECT_EQ(number_of(c, &field, 1).value, expected[f]) << f;
    }
    // A field number that does not exist leaves the output alone, while an element past the two
    // references gives a status of its own.
    field.first = 9;
    EXPECT_EQ(number_of(c, &field, 1).value, kUntouched);
    EXPECT_EQ(number_of(c, &field, 2).result, brxlink::kStatusIndexBeyondList);

    std::vector<PELORIX_OBJECT_ID> id{{2, 99}};
    field.first = 1;
    EXPECT_EQ(number_of(contents(PELORIX_DT_OBJECT_ID, id), &field).value, 99);
    field.first = 0;
    EXPECT_EQ(number_of(contents(PELORIX_DT_OBJECT_ID, id), &field).value, 2);
}

TEST(TagNumber, CalendarEntries) {
    std::vector<PELORIX_CALENDAR_ENTRY> list(3);
    list[0].Tag = PELORIX_CAL_ENTRY_DATE;
    list[0].Date = date(2004, 3, 7, 7);
    list[1].Tag = PELORIX_CAL_ENTRY_WEEK_N_DAY;
    list[1].WeekNDay = {12, 2, 5};
    list[2].Tag = PELORIX_CAL_ENTRY_DATE_RANGE;
    list[2].DateRange = {date(2005, 1, 2), date(2006, 3, 4)};
    const auto c = contents(PELORIX_DT_CALENDAR_ENTRY, list);
    // The kind must match the entry: 0 is a date, 1 a range and 2 a week-and-day pattern. Parts 0
    // and 3 of a date are year and weekday; in the pattern {12, 2, 5} parts 1, 4 and 3 give month,
    // week and weekday. In the range, part 5 is the first year and part 11 the last day. Part 13
    // does not exist and writes nothing, yet the result is 0. A date asked of the range gives 278,
    // an index past the list 279.
    struct Case {
        int kind, part, index;
        int result;
        double value;
    } cases[] = {
        {0, 0, 0, 0, 2004},
        {0, 3, 0, 0, 7},
        {2, 1, 1, 0, 12},
        {2, 4, 1, 0, 2},
        {2, 3, 1, 0, 5},
        {1, 5, 2, 0, 2005},
        {1, 11, 2, 0, 4},
        {1, 13, 2, 0, kUntouched},
        {0, 0, 2, 278, kUntouched},
        {0, 0, 3, 279, kUntouched},
    };
    for (const Case& k : cases) {
        BacElementSelector s;
        s.first = k.kind;
        s.second = k.part;
        const NumberResult r = number_of(c, &s, k.index);
        EXPECT_EQ(r.result, k.result) << k.kind << "/" << k.part << "/" << k.index;
        EXPECT_EQ(r.value, k.value) << k.kind << "/" << k.part << "/" << k.index;
    }
}

// A weekly schedule with Monday 07:30 → 21.5, 12:00 → 1 (unsigned), the end
// of the day; every other day empty.
struct Week {
    double warm = 21.5;
    DWORD on = 1;
    // The braces give a number of elements, three entries and seven days, because an int does not
    // convert to either element type.
    std::vector<PELORIX_TIME_VALUE> monday{3};
    std::vector<PELORIX_DAILY_SCHEDULE> days{7};
    Week() {
        monday[0].Time = {7, 30, 0, 0};
        PelorixInitContentsToVar(&monday[0].Value, PELORIX_DT_REAL, &warm, sizeof warm);
        monday[1].Time = {12, 0, 0, 0};
        PelorixInitContentsToVar(&monday[1].Value, PELORIX_DT_UNSIGNED, &on, sizeof on);
        // The last hundredth of the day stands for midnight at its end; the number form reads it
        // as 24:00.
        monday[2].Time = {23, 59, 59, 99};
        PelorixInitContentsToVar(&monday[2].Value, PELORIX_DT_UNSIGNED, &on, sizeof on);
        // The day keeps a pointer to the entries of this object, so a copy of a Week would still
        // refer to the original's Monday.
        days[0] = {monday.data(), 3};
    }
};

TEST(TagNumber, WeeklyScheduleEntries) {
    Week week;
    const auto c = contents(PELORIX_DT_DAILY_SCHEDULE, week.days);
    // Part 0 is the hour, 5 the minutes since midnight and 6 the scheduled value: 07:30 gives 7 *
    // 60 + 30 = 450, and the end of the day gives 24 and 1440. Index 5, the empty day 1 and day 7,
    // which is past the week, all give 279. Part 4 succeeds without a number. Only the low 16 bits
    // of the day count, so 0x10000 is day 0 and gives its hour, 7.
    struct Case {
        int part, day, index;
        int result;
        double value;
    } cases[] = {
        {5, 0, 0, 0, 450},
        {6, 0, 0, 0, 21.5},
        {0, 0, 1, 0, 12},
        {6, 0, 1, 0, 1},
        {0, 0, 2, 0, 24},
        {1, 0, 2, 0, 0},
        {3, 0, 2, 0, 0},
        {5, 0, 2, 0, 1440},
        {0, 0, 5, 279, kUntouched},
        {0, 1, 0, 279, kUntouched},
        {0, 7, 0, 279, kUntouched},
        {4, 0, 0, 0, kUntouched},
        {0, 0x10000, 0, 0, 7},
    };
    for (const Case& k : cases) {
        BacElementSelector s;
        s.first = k.part;
        s.second = k.day;
        const NumberResult r = number_of(c, &s, k.index);
        EXPECT_EQ(r.result, k.result) << k.part << "/" << k.day << "/" << k.index;
        EXPECT_EQ(r.value, k.value) << k.part << "/" << k.day << "/" << k.index;
    }
}

TEST(TagNumber, ExceptionScheduleEntries) {
    Week week;
    std::vector<PELORIX_SPECIAL_EVENT> events(2);
    events[0].Tag = PELORIX_SPEC_EVENT_CAL_REF;
    events[0].CalRef = {6, 3};
    events[1].Tag = PELORIX_SPEC_EVENT_CAL_ENTRY;
    events[1].Entries = week.monday.data();
    // Only the first of Monday's three entries belongs to this event, so index 1 is already past
    // its list.
    events[1].Count = 1;
    const auto c = contents(PELORIX_DT_SPECIAL_EVENT, events);
    BacElementSelector s;
    s.first = 2;
    // The event is counted from 0, and part 6 is the scheduled value as in the weekly schedule.
    s.specialEvent = 1;
    s.part = 6;
    EXPECT_EQ(number_of(c, &s, 0).value, 21.5);
    EXPECT_EQ(number_of(c, &s, 1).result, brxlink::kStatusIndexBeyondList);
    s.specialEvent = 3;
    EXPECT_EQ(number_of(c, &s, 0).result, brxlink::kStatusIndexBeyondList);
    // Selectors 0 and 1 read the type and instance of the calendar reference. The event is then
    // taken from the index argument, and the 3 still in specialEvent has no effect.
    s.first = 0;
    EXPECT_EQ(number_of(c, &s, 0).value, 6);
    s.first = 1;
    EXPECT_EQ(number_of(c, &s, 0).value, 3);
    EXPECT_EQ(number_of(c, nullptr, 0).result, 1);
}

} // namespace
