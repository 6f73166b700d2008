// The order of names in the windows' lists: numbers by value, the rest by
// character, and an order that std::sort may rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plx_text_order.h"

namespace {

using plxtext::CompareNumbersByValue;
using plxtext::NumbersByValueLess;

TEST(TextOrder, PairsCompareAsTheirNumbers) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"Zone 2", "Zone 10", -1},
        {"Zone 10", "Zone 9", 1},
        {"Zone 10", "Zone 10", 0},
        {"AHU 1 fan 12", "AHU 1 fan 3", 1},
        {"AHU 2 fan 1", "AHU 10 fan 1", -1},
        {"7", "07", 1},       // one value: the characters decide, '0' first
        {"x007y", "x7z", -1}, // equal numbers, then 'y' before 'z'
        {"18446744073709551616", "18446744073709551615", 1}, // beyond any integer type
        {"99999999999999999999", "100000000000000000000", -1},
        {"a", "a1", -1}, // a prefix comes first
        {"", "0", -1},
        {"Zone", "Zone 1", -1},
        {"Zone 1", "zone 1", -1}, // capitals first, as in character order
        {"B-1", "B1", -1},        // '-' before the digits
        {"B:1", "B1", 1},         // ':' after them
        {"\xC3\xA9t\xC3\xA9 2", "\xC3\xA9t\xC3\xA9 10", -1}, // UTF-8 letters around numbers
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareNumbersByValue(c.a, c.b), c.order) << c.a << " | " << c.b;
        EXPECT_EQ(CompareNumbersByValue(c.b, c.a), -c.order) << c.b << " | " << c.a;
    }
}

TEST(TextOrder, SortsAListOfObjectNames) {
    std::vector<std::string> names{
        "Zone temperature 10", "Zone temperature 2",   "Zone temperature 1", "Heating valve",
        "Zone temperature 11", "Zone temperature 100", "Zone setpoint 3"};
    std::sort(names.begin(), names.end(), NumbersByValueLess);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Heating valve", "Zone setpoint 3", "Zone temperature 1",
                                        "Zone temperature 2", "Zone temperature 10",
                                        "Zone temperature 11", "Zone temperature 100"}));
}

// Every pair and triple of a set with numbers, zeros, prefixes and other
// characters: irreflexive, antisymmetric and transitive, so that sorting
// never meets a contradiction.
TEST(TextOrder, IsATotalOrder) {
    const std::vector<std::string> texts{
        "",    "0",   "00",  "000", "1",   "01",  "10", "2",  "a",   "a0", "a00",  "a1",   "a01",
        "a1b", "a1a", "a10", "a-1", "a:1", "a 1", "A1", "1a", "01a", "1b", "9999", "10000"};
    for (const auto& a : texts) {
        EXPECT_FALSE(NumbersByValueLess(a, a)) << a;
        for (const auto& b : texts) {
            if (a != b)
                EXPECT_NE(CompareNumbersByValue(a, b), 0) << a << " | " << b;
            EXPECT_EQ(CompareNumbersByValue(a, b), -CompareNumbersByValue(b, a)) << a << " | " << b;
            for (const auto& c : texts)
                if (NumbersByValueLess(a, b) && NumbersByValueLess(b, c))
                    EXPECT_TRUE(NumbersByValueLess(a, c)) << a << " | " << b << " | " << c;
        }
    }
}

} // namespace
