// The enumeration name tables: their sizes, and names looked up as a
// description writes them.
#include <gtest/gtest.h>

#include "name_tables.h"

namespace devtplc {
namespace {

TEST(NameTables, HoldEveryValueOfTheirEnumeration) {
    const std::pair<const NameTable*, size_t> sizes[] = {
        {&kActionNames, 2},
        {&kBinaryPVNames, 2},
        {&kDeviceStatusNames, 6},
        {&kEngineeringUnitsNames, 166},
        {&kEventStateNames, 6},
        {&kEventTypeNames, 12},
        {&kFileAccessMethodNames, 3},
        {&kNotifyTypeNames, 3},
        {&kObjectTypeNames, 25},
        {&kPolarityNames, 2},
        {&kProgramErrorNames, 5},
        {&kProgramRequestNames, 6},
        {&kProgramStateNames, 6},
        {&kPropertyIdentifierNames, 193},
        {&kReliabilityNames, 11},
        {&kSegmentationNames, 4},
        {&kErrorClassNames, 7},
        {&kErrorCodeNames, 51},
        {&kMonthNames, 15},
        {&kWeekdayNames, 8},
        {&kLifeSafetyStateNames, 24},
        {&kMaintenanceNames, 4},
        {&kSilencedStateNames, 4},
        {&kLifeSafetyModeNames, 15},
        {&kLifeSafetyOperationNames, 7},
        {&kAccumulatorStatusNames, 5},
    };
    for (const auto& [table, size] : sizes)
        EXPECT_EQ(table->names.size(), size) << table->names[0];
}

struct Lookup {
    const NameTable* table;
    const char* token;
    int value; // -1: unknown
};

TEST(NameTables, LookUpNormalisedNames) {
    const Lookup cases[] = {
        {&kObjectTypeNames, "ANALOG_INPUT", 0},
        {&kObjectTypeNames, "analog-input", 0},
        {&kObjectTypeNames, "Pulse_Converter", 24},
        {&kEventTypeNames, "buffer-ready", 7}, // listed twice: the first position wins
        {&kEventTypeNames, "unsigned-range", 11},
        {&kMonthNames, "March", 3},
        {&kMonthNames, "odd-months", 13},
        {&kMonthNames, "EVEN_MONTHS", 14},
        {&kWeekdayNames, "sunday", 7},
        {&kPropertyIdentifierNames, "RESERVED-18", 18},
        {&kPropertyIdentifierNames, "reserved_18", 18},
        {&kPropertyIdentifierNames, "present-value", 85},
        {&kPropertyIdentifierNames, "profile-name", 168},
        {&kPropertyIdentifierNames, "value-change-time", 192},
        {&kEngineeringUnitsNames, "psi-per-degree-fahrenheit", 102},
        {&kEngineeringUnitsNames, "delta-degrees-Fahrenheit", 120},
        {&kEngineeringUnitsNames, "cubic-meters-per-minute", 165},
        {&kErrorCodeNames, "no-vt-sessions-available", 21},
        {&kErrorCodeNames, "property-is-not-an-array", 50},
        // The empty entries of months and weekdays match nothing; numbers and
        // other characters are no names.
        {&kMonthNames, "", -1},
        {&kWeekdayNames, "?", -1},
        {&kObjectTypeNames, "8", -1},
        {&kObjectTypeNames, "analog input", -1},
        {&kObjectTypeNames, "analog-inputs", -1},
    };
    for (const auto& c : cases) {
        const auto found = LookupName(*c.table, c.token);
        if (c.value < 0)
            EXPECT_FALSE(found) << c.token;
        else
            EXPECT_EQ(found, static_cast<uint32_t>(c.value)) << c.token;
    }
}

struct Spelling {
    const NameTable* table;
    uint32_t value;
    const char* name;    // as this compiler writes it
    const char* refused; // another spelling of the same value, no name here
};

// The few names this compiler spells otherwise than the driver does: each is
// the name of its value, and the other spelling names nothing.
TEST(NameTables, KeepTheCompilersOwnSpellings) {
    const Spelling cases[] = {
        {&kEngineeringUnitsNames, 20, "btu", "btus"},
        {&kEngineeringUnitsNames, 24, "btu-per-pound-dry-air", "btus-per-pound-dry-air"},
        {&kEngineeringUnitsNames, 37, "lux", "luxes"},
        {&kEngineeringUnitsNames, 50, "btu-per-hour", "btus-per-hour"},
        {&kEngineeringUnitsNames, 123, "megaohms", "megohms"},
        {&kEngineeringUnitsNames, 115, "square-inches", "deleted-unit-115"},
        {&kEngineeringUnitsNames, 121, "delta-degrees-kelvin", "deleted-unit-121"},
        {&kEngineeringUnitsNames, 138, "kilowatt-hours-per-square-foot",
         "killowatt-hours-per-square-foot"},
        {&kPropertyIdentifierNames, 5, "active-vt-session", "active-vt-sessions"},
        {&kPropertyIdentifierNames, 18, "RESERVED-18", "deleted-property-ID-18"},
        {&kEventTypeNames, 10, "buffer-ready", "buffer-ready-2"},
        {&kFileAccessMethodNames, 2, "record-and-stream-access", "unknown-file-access-method"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormaliseName(NameAt(*c.table, c.value)), NormaliseName(c.name)) << c.name;
        if (c.table != &kEventTypeNames) // buffer-ready is listed twice
            EXPECT_EQ(LookupName(*c.table, c.name), c.value) << c.name;
        EXPECT_FALSE(LookupName(*c.table, c.refused)) << c.refused;
    }
    // Property names appear in messages as written here.
    EXPECT_STREQ(NameAt(kPropertyIdentifierNames, 5), "active-vt-session");
    EXPECT_STREQ(NameAt(kPropertyIdentifierNames, 18), "RESERVED-18");
}

} // namespace
} // namespace devtplc
