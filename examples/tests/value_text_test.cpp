// The browser's value texts, which must match the peer's listing line for
// line: numbers, quoted texts, identifiers, bit strings, priority-array
// slots and arrays.
#include <gtest/gtest.h>

#include "value_text.h"

namespace {

using browse::NumberText;
using browse::ObjectTypeName;
using browse::QuotedText;
using browse::ValueText;

// Checks the browser's texts from single numbers and strings up to whole property contents.
// NumberText and QuotedText are tried on their own first; ValueText then gets hand-built buffers
// described by datatype, address, size in bytes and element count. Some cases let size and count
// disagree on purpose, to pin down what is printed then.
TEST(ValueText, NumbersInTheirShortestForm) {
    // At most four decimals remain and trailing zeros go: 7.12345 becomes 7.1235. What rounds to
    // zero also loses its sign, as -0.00004 does, and 0.1f hides the error it carries as a double.
    const std::pair<double, const char*> cases[] = {{21.0, "21"},        {21.5, "21.5"},
                                                    {0.1f, "0.1"},       {-0.0, "0"},
                                                    {-3.25, "-3.25"},    {1e-5, "0"},
                                                    {7.12345, "7.1235"}, {100000.0, "100000"},
                                                    {-0.00004, "0"},     {1.0 / 0.0, "Infinity"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(NumberText(value), text) << value;
}

TEST(ValueText, TextsAreQuotedWithEscapes) {
    EXPECT_EQ(QuotedText("Zone temperature 1"), "\"Zone temperature 1\"");
    // Quote, backslash and newline get short escapes, while the control character 1 is written as
    // a four-digit code.
    EXPECT_EQ(QuotedText("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
    EXPECT_EQ(QuotedText(""), "\"\"");
}

TEST(ValueText, DecodedValuesOfEachKind) {
    double real = 42.5;
    DWORD enumerated = 3;
    PELORIX_OBJECT_ID ids[] = {{8, 1234}, {0, 1}, {19, 37}};
    // Bits are read from the highest down: 0x40 is 01000000, and the first four give 0100.
    PELORIX_BIT_STRING flags{4, {0x40}};
    char name[16] = "Heating valve";
    BYTE yes = 1;
    // Three texts lie back to back, each ended by a zero byte, 20 bytes in all. Given a size of 6,
    // the second text is cut to its first two letters and the third is left out, although the
    // count still says 3.
    char states[] = "Off\0Comfort\0Economy";
    PELORIX_PRI_ARRAY_ITEM slots[4] = {{PELORIX_DT_NULL, {}},
                                       {PELORIX_DT_REAL, {}},
                                       {PELORIX_DT_UNSIGNED, {}},
                                       {PELORIX_DT_ENUMERATED, {}}};
    slots[1].Value.Real = 21.5;
    slots[2].Value.Unsigned = 2;
    slots[3].Value.Enum = 1;
    struct Case {
        PELORIX_PROPERTY_CONTENTS value;
        const char* text;
    };
    const Case cases[] = {
        {{PELORIX_DT_REAL, &real, sizeof real, 1}, "42.5"},
        {{PELORIX_DT_ENUMERATED, &enumerated, sizeof enumerated, 1}, "3"},
        {{PELORIX_DT_OBJECT_ID, ids, sizeof ids, 3}, "8:1234,0:1,19:37"},
        {{PELORIX_DT_BIT_STRING, &flags, sizeof flags, 1}, "0100"},
        {{PELORIX_DT_STRING, name, sizeof name, 1}, "\"Heating valve\""},
        {{PELORIX_DT_BOOLEAN, &yes, sizeof yes, 1}, "true"},
        {{PELORIX_DT_NULL, nullptr, 0, 1}, "null"},
        {{PELORIX_DT_STRING, states, sizeof states, 3}, "\"Off\",\"Comfort\",\"Economy\""},
        {{PELORIX_DT_STRING, states, 6, 3}, "\"Off\",\"Co\""},
        {{PELORIX_DT_STRING, states, sizeof states, 0}, ""},
        {{PELORIX_DT_PRI_ARRAY, slots, sizeof slots, 4}, "null,21.5,2,1"},
        {{PELORIX_DT_PRI_ARRAY, &slots[1], sizeof slots[1], 1}, "21.5"},
        // More elements than the buffer holds; a type shown as its code.
        {{PELORIX_DT_OBJECT_ID, ids, sizeof ids[0], 2}, "?192"},
        {{PELORIX_DT_DATE_TIME, &real, sizeof real, 1}, "?258"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueText(c.value), c.text) << c.text;
}

TEST(ValueText, ObjectTypeNames) {
    EXPECT_EQ(ObjectTypeName(0), "analog-input");
    EXPECT_EQ(ObjectTypeName(19), "multistate-value");
    // A number without a known name falls back to the number itself.
    EXPECT_EQ(ObjectTypeName(30), "type-30");
}

} // namespace
