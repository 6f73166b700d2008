// The code and name texts, the enumeration table, the data types of the
// properties and the standard property lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BacTexts.h"

namespace {

// The record is zeroed before the init routine fills it, so a member that routine leaves alone is
// zero and two records built from the same pair compare alike in the lookups.
PELORIX_ERROR error_record(DWORD errorClass, DWORD errorCode) {
    PELORIX_ERROR error{};
    PelorixInitErrorError(&error, errorClass, errorCode);
    return error;
}

TEST(StatusTexts, NamedAndUnknownCodes) {
    EXPECT_STREQ(CBacGeneral::GetStatusString(0), "OK");
    EXPECT_STREQ(CBacGeneral::GetStatusString(17), "Busy (Pelorix Database is locked?)");
    EXPECT_STREQ(CBacGeneral::GetStatusString(85), "Inconsistent Pelorix versions");
    EXPECT_STREQ(CBacGeneral::GetStatusString(20), "Unknown Pelorix status");
    EXPECT_STREQ(CBacGeneral::GetStatusString(86), "Unknown Pelorix status");
    // The sweep counts the codes from 0 to 299 whose text differs from the fallback. A text added
    // or lost anywhere in that range changes the 38, even when no check above names the code.
    int named = 0;
    for (PELORIX_STATUS status = 0; status < 300; ++status)
        named += std::string(CBacGeneral::GetStatusString(status)) != "Unknown Pelorix status";
    EXPECT_EQ(named, 38);
}

TEST(ErrorTexts, CodesClassesReasonsAndMissingRecords) {
    // Class and code are looked up separately: the pair 2, 33 gives "Property" from the class and
    // "Reserved - 33" from the code.
    const PELORIX_ERROR property33 = error_record(2, 33);
    EXPECT_STREQ(CBacGeneral::GetErrorCodeString(&property33), "Reserved - 33");
    EXPECT_STREQ(TxtErrorClassString(&property33), "Property");
    // Class 6 and code 50 still have names, and the pair below, 7 and 51, gets the fallbacks. A
    // table one entry too short or too long fails on one side of this border.
    const PELORIX_ERROR last = error_record(6, 50);
    EXPECT_STREQ(CBacGeneral::GetErrorCodeString(&last), "property-is-not-an-array");
    EXPECT_STREQ(TxtErrorClassString(&last), "VT");
    const PELORIX_ERROR beyond = error_record(7, 51);
    EXPECT_STREQ(CBacGeneral::GetErrorCodeString(&beyond), "Unknown error code");
    EXPECT_STREQ(TxtErrorClassString(&beyond), "Unknown error class");

    // Abort and reject reasons are tested at the same kind of border: abort 4 and reject 9 have
    // names, 5 and 10 do not. Each record is initialised again for its second value, so the later
    // lookup must use the new reason.
    PELORIX_ERROR abort{};
    PelorixInitErrorAbort(&abort, 4);
    EXPECT_STREQ(CBacGeneral::GetAbortReasonString(&abort), "Segmentation not supported");
    PelorixInitErrorAbort(&abort, 5);
    EXPECT_STREQ(CBacGeneral::GetAbortReasonString(&abort), "Unknown abort reason");
    PELORIX_ERROR reject{};
    PelorixInitErrorReject(&reject, 9);
    EXPECT_STREQ(CBacGeneral::GetRejectReasonString(&reject), "Unrecognized service");
    PelorixInitErrorReject(&reject, 10);
    EXPECT_STREQ(CBacGeneral::GetRejectReasonString(&reject), "Unknown reject reason");

    // A missing record gives the same text as an unknown number of that kind, so a caller gets a
    // printable string either way. The last-error texts of the client read the same after a
    // failure stored without a record.
    EXPECT_STREQ(CBacGeneral::GetErrorCodeString(nullptr), "Unknown error code");
    EXPECT_STREQ(TxtErrorClassString(nullptr), "Unknown error class");
    EXPECT_STREQ(CBacGeneral::GetAbortReasonString(nullptr), "Unknown abort reason");
    EXPECT_STREQ(CBacGeneral::GetRejectReasonString(nullptr), "Unknown reject reason");
}

TEST(DataTypeNames, ThirtyNineNamedCodes) {
    EXPECT_STREQ(CBacGeneral::GetDataTypeString(-2), "any-primitive");
    EXPECT_STREQ(CBacGeneral::GetDataTypeString(112), "character-string");
    EXPECT_STREQ(CBacGeneral::GetDataTypeString(292), "scale");
    // These codes are gaps between named ones, with 293 just past the named 292. The -1 is also
    // what GetPropertyDataType answers for some pairs, such as property 85 of object type 8, and
    // such an answer prints as unknown.
    for (PELORIX_DATA_TYPE unnamed : {-1, 257, 260, 261, 263, 267, 273, 278, 282, 289, 293})
        EXPECT_STREQ(CBacGeneral::GetDataTypeString(unnamed), "unknown-data-type") << unnamed;
    // The sweep starts at -2 so that the negative code "any-primitive" is counted among the 39.
    int named = 0;
    for (PELORIX_DATA_TYPE type = -2; type < 600; ++type)
        named += std::string(TxtDataTypeString(type)) != "unknown-data-type";
    EXPECT_EQ(named, 39);
}

// One lookup with its expected name, shared by the two tests that walk such tables.
struct EnumCase {
    int32_t value;
    // The property, not a table row, selects the enumeration. The same value 70 is therefore
    // "proprietary-reliability" under 103 and "accumulator-status" under 184.
    PELORIX_PROPERTY_ID key;
    const char* name;
};

// Every value takes the name of its range: the enumeration of the standard
// leaves 11 to 63 of the reliabilities unassigned, so 11 is reserved.
TEST(EnumNames, StandardReservedProprietaryAndUnknownValues) {
    // The object type values under 79 show how the ranges follow one another: 8 has a name, 25 and
    // 30 are reserved, 130 is proprietary, and 2000 and -1 are unknown. This agrees with the first
    // proprietary value 128 and the limit 1024 checked for row 3 in the table test. Properties 8
    // and 999 have no enumeration of their own, so any value given for them here reads
    // "enumeration".
    const EnumCase cases[] = {
        {10, 103, "configuration-error"},
        {11, 103, "reserved-reliability"},
        {63, 103, "reserved-reliability"},
        {70, 103, "proprietary-reliability"},
        {65536, 103, "unknown-reliability"},
        {-1, 103, "unknown-reliability"},
        {70, 184, "accumulator-status"},
        {8, 79, "device"},
        {25, 79, "reserved-object"},
        {30, 79, "reserved-object"},
        {130, 79, "proprietary-object"},
        {2000, 79, "unknown-object"},
        {-1, 79, "unknown-object"},
        {62, 117, "degrees-Celsius"},
        {138, 117, "killowatt-hours-per-square-foot"},
        {18, 78, "deleted-property-ID-18"},
        {5, 85, "unknown-binary-PV"},
        {0, 32, "*"},
        {0, 102, "Monday"},
        {2, 56, "February"},
        {3, 8, "enumeration"},
        {1, 999, "enumeration"},
        {1, 104, "active"},
        {8, 96, "device"},
        {39, 97, "get-event-information"},
        {23, 164, "test-supervisory"},
    };
    for (const EnumCase& c : cases)
        EXPECT_STREQ(TxtEnumString(c.value, c.key), c.name) << c.value << " of " << c.key;
    // These lookups take the value alone, because the enumeration is fixed by the function instead
    // of being chosen by a property.
    EXPECT_STREQ(CBacGeneral::GetObjTypeString(24), "pulse-converter");
    EXPECT_STREQ(CBacGeneral::GetPropIDString(192), "value-change-time");
    EXPECT_STREQ(TxtMonthString(14), "even-months");
    EXPECT_STREQ(TxtLifeSafetyOperationString(6), "reset-fault");
}

// The names the driver spells otherwise than the template compiler does, each
// beside a neighbour that keeps the standard's spelling.
TEST(EnumNames, KeepTheDriversOwnSpellings) {
    // Deleted numbers keep an entry of their own, so the values behind them still find their own
    // names: 121 gives "deleted-unit-121" and 123 gives "megohms". Months count from 1 with 0 as
    // "*", while weekdays count from 0, which makes 6 Sunday.
    const EnumCase cases[] = {
        {20, PLX_PROP_UNITS, "btus"},
        {24, PLX_PROP_UNITS, "btus-per-pound-dry-air"},
        {37, PLX_PROP_UNITS, "luxes"},
        {50, PLX_PROP_UNITS, "btus-per-hour"},
        {64, PLX_PROP_UNITS, "degrees-Fahrenheit"},
        {102, PLX_PROP_UNITS, "psi-per-degree-Fahrenheit"},
        {115, PLX_PROP_UNITS, "deleted-unit-115"},
        {121, PLX_PROP_UNITS, "deleted-unit-121"},
        {123, PLX_PROP_UNITS, "megohms"},
        {138, PLX_PROP_UNITS, "killowatt-hours-per-square-foot"},
        {5, PLX_PROP_OBJECT_PROPERTY_REFERENCE, "active-vt-sessions"},
        {18, PLX_PROP_OBJECT_PROPERTY_REFERENCE, "deleted-property-ID-18"},
        {7, PLX_PROP_EVENT_TYPE, "buffer-ready"},
        {10, PLX_PROP_EVENT_TYPE, "buffer-ready-2"},
        {2, PLX_PROP_FILE_ACCESS_METHOD, "unknown-file-access-method"},
        {0, PLX_PROP_LOCAL_DATE, "*"},
        {1, PLX_PROP_LOCAL_DATE, "January"},
        {0, PLX_PROP_EFFECTIVE_PERIOD, "*"},
        {6, PLX_PROP_RECIPIENT_LIST, "Sunday"},
    };
    for (const EnumCase& c : cases)
        EXPECT_STREQ(TxtEnumString(c.value, c.key), c.name) << c.value << " of " << c.key;
}

TEST(EnumTable, RowsEntriesAndCounts) {
    // Several properties can share a row, and one without an enumeration of its own goes to row
    // 29: both 8 and 999 land there.
    EXPECT_EQ(CBacGeneral::MapPropIDToTableID(104), 6u);
    EXPECT_EQ(CBacGeneral::MapPropIDToTableID(96), 3u);
    EXPECT_EQ(CBacGeneral::MapPropIDToTableID(8), 29u);
    EXPECT_EQ(CBacGeneral::MapPropIDToTableID(999), 29u);
    EXPECT_EQ(CBacGeneral::MapPropIDToTableID(94), 21u);
    EXPECT_EQ(CBacGeneral::MapPropIDToTableID(166), 25u);

    // An entry index is not always a value, because words for the ranges follow the standard names
    // in a row. Row 4 has 193 standard names at 0 to 192, and its last entry, 195, is
    // "proprietary-property". In row 6 the unknown word already stands at 2.
    EXPECT_STREQ(CBacGeneral::GetTableEntry(4, 195), "proprietary-property");
    EXPECT_STREQ(CBacGeneral::GetTableEntry(4, 196), "?");
    EXPECT_STREQ(CBacGeneral::GetTableEntry(6, 2), "unknown-binary-PV");
    EXPECT_STREQ(CBacGeneral::GetTableEntry(6, 3), "?");
    // A row past the table and a negative index give "?" as well, so the lookup returns a string
    // and not a null pointer.
    EXPECT_STREQ(CBacGeneral::GetTableEntry(30, 0), "?");
    EXPECT_STREQ(CBacGeneral::GetTableEntry(3, -1), "?");
    EXPECT_STREQ(CBacGeneral::GetTableEntry(29, 0), "enumeration");

    EXPECT_EQ(CBacGeneral::GetEnumNStandard(21), 166u);
    // Row 29 counts no standard values although its entry 0 has a text. That is why value 0 of
    // property 8 is non-standard below.
    EXPECT_EQ(CBacGeneral::GetEnumNStandard(29), 0u);
    EXPECT_EQ(CBacGeneral::GetEnumNStandard(31), 0u);
    EXPECT_EQ(CBacGeneral::GetEnumNStandard(4), 193u);
    EXPECT_EQ(CBacGeneral::GetEnumNStandard(19), 40u);
    EXPECT_EQ(TxtEnumFirstProprietary(3), 128u);
    EXPECT_EQ(TxtEnumLimit(4), 4194304u);
    EXPECT_EQ(TxtEnumLimit(30), 0u);

    // The two range checks take different arguments: this one a value and a property,
    // TxtIsOutOfRange a table row and then a value. Swapped numbers would still compile.
    EXPECT_TRUE(TxtIsNonStandard(2, 85));
    EXPECT_FALSE(TxtIsNonStandard(1, 85));
    EXPECT_TRUE(TxtIsNonStandard(0, 8));
    // The limit itself is outside: in row 3, 1023 still belongs to the range and 1024 does not.
    // Row 6 ends at 2, and a negative value is out of range too.
    EXPECT_TRUE(TxtIsOutOfRange(3, 1024));
    EXPECT_FALSE(TxtIsOutOfRange(3, 1023));
    EXPECT_TRUE(TxtIsOutOfRange(6, 2));
    EXPECT_TRUE(TxtIsOutOfRange(6, -1));
}

TEST(PropertyDataTypes, FixedAndByObjectType) {
    struct Case {
        PELORIX_OBJECT_TYPE type;
        PELORIX_PROPERTY_ID property;
        PELORIX_DATA_TYPE expected;
    };
    // The type of one property can depend on the object: property 85 is 64 for object type 0, 144
    // for 4, 16 for 6 and 285 for 11. The answer -2 is the code named "any-primitive", while -1 is
    // a code without a name. Property 192 is the last standard one and has a type, 193 has none.
    const Case cases[] = {
        {17, 85, -2},   {8, 85, -1},   {23, 45, 32},   {0, 45, 64},    {0, 193, -1},  {0, 85, 64},
        {4, 85, 144},   {6, 85, 16},   {11, 85, 285},  {11, 104, 285}, {23, 104, -1}, {7, 2, 283},
        {12, 2, 144},   {0, 2, -1},    {21, 158, 144}, {22, 158, 16},  {8, 75, 192},  {8, 87, 256},
        {20, 131, 277}, {8, 174, -2},  {15, 86, 32},   {0, 86, -1},    {4, 40, 144},  {14, 40, 32},
        {19, 7, 32},    {22, 39, 144}, {0, 120, 32},   {0, 119, 48},   {0, 172, -1},  {0, 192, 258},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBacGeneral::GetPropertyDataType(c.type, c.property), c.expected)
            << c.property << " of " << c.type;
}

TEST(PropertyLists, StandardListsAndTheOtherTypes) {
    // The 25 object types are 0 to 24. List 25 is not counted among them: it serves the types
    // without a list of their own. The longest list, with 44 properties, belongs to type 8.
    EXPECT_EQ(TxtObjectTypesNumber(), 25u);
    EXPECT_EQ(TxtMaxObjectPropsNumber(), 44u);
    EXPECT_EQ(TxtObjectPropsNumber(8), 44u);
    EXPECT_EQ(TxtObjectPropsNumber(0), 27u);
    EXPECT_EQ(TxtObjectPropAt(8, 43), 168u);
    ASSERT_EQ(TxtObjectPropsNumber(25), 3u);
    const PELORIX_PROPERTY_ID* other = TxtObjectPropList(25);
    EXPECT_EQ(other[0], 75u);
    EXPECT_EQ(other[1], 77u);
    EXPECT_EQ(other[2], 79u);

    uint32_t out[64];
    // The 99 shows that a refused copy sets the count to 0 and does not just leave it alone.
    uint32_t count = 99;
    // The copy refuses type 25 although TxtObjectPropList returns a list for it. A caller that
    // wants the three fallback properties has to use one of the other routes.
    EXPECT_FALSE(TxtCopyObjectPropList(25, out, 64, &count));
    EXPECT_EQ(count, 0u);
    // Room for 43 is one short of the 44 needed, so the copy fails with a count of 0 instead of
    // reporting a shortened list.
    EXPECT_FALSE(TxtCopyObjectPropList(8, out, 43, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(TxtCopyObjectPropList(8, out, 44, &count));
    EXPECT_EQ(count, 44u);
    EXPECT_EQ(out[3], 112u);
    // The common list has 47 properties, so room for 46 is refused in the same way.
    EXPECT_FALSE(TxtCopyCommonPropList(out, 46, &count));
    EXPECT_TRUE(TxtCopyCommonPropList(out, 64, &count));
    ASSERT_EQ(count, 47u);
    EXPECT_EQ(out[18], 72u);
    EXPECT_EQ(out[19], 124u);
    EXPECT_EQ(out[46], 151u);

    // The 1 put in beforehand shows that the defaults are appended and the vector is not cleared.
    // Type 30 has no list of its own and gets 75, 77 and 79.
    std::vector<uint32_t> defaults{1};
    GetObjectDefaultProps(30, defaults);
    EXPECT_EQ(defaults, (std::vector<uint32_t>{1, 75, 77, 79}));
}

TEST(PropertyLists, ClientLibraryListWithReadModeOne) {
    PELORIX_PROP_LIST_ITEM list[44] = {};
    uint32_t count = 99;
    // An unknown type fails even with enough room, and a known one fails when its whole list does
    // not fit. Both set the count to 0.
    EXPECT_FALSE(TxtBuildPropList(-1, list, 44, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(TxtBuildPropList(8, list, 43, &count));
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(TxtBuildPropList(6, list, 44, &count));
    ASSERT_EQ(count, 7u);
    // The order matters as well as the contents: the list of type 6 begins with the same three
    // properties as the fallback list.
    const uint32_t calendar[] = {75, 77, 79, 28, 85, 23, 168};
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(list[i].PropID, calendar[i]);
        EXPECT_EQ(list[i].ReadMode, 1u);
    }
}

TEST(ObjectTreeNames, StandardNamesAndRangeWords) {
    EXPECT_STREQ(GetObjTypeName(13), "multi-state-input");
    EXPECT_STREQ(GetObjTypeName(12), "loop");
    // The plain lookups answer an empty string for a number past the standard names, not a word
    // such as "reserved". The gap 18 inside the property names does have a text, which differs
    // from the one TxtEnumString gives.
    EXPECT_STREQ(GetObjTypeName(25), "");
    EXPECT_STREQ(GetObjTypeName(-1), "");
    EXPECT_STREQ(GetPropName(73), "number-of-APDU-retries");
    EXPECT_STREQ(GetPropName(18), "reserved-18");
    EXPECT_STREQ(GetPropName(193), "");

    // The string starts with a text so that each call has to replace it. These variants build a
    // name from the range word and the number where there is no standard name: object types turn
    // proprietary by 130 and are invalid at 5000, and properties are invalid from 4194304 on.
    std::string name = "stale";
    GetObjTypeNameStr(130, name);
    EXPECT_EQ(name, "proprietary-130");
    GetObjTypeNameStr(5000, name);
    EXPECT_EQ(name, "invalid-5000");
    GetObjTypeNameStr(25, name);
    EXPECT_EQ(name, "reserved-25");
    GetObjTypeNameStr(19, name);
    EXPECT_EQ(name, "multi-state-value");
    // A negative number has no range word. The name left by the call before must be cleared, or
    // the caller would show the wrong object type.
    GetObjTypeNameStr(-3, name);
    EXPECT_EQ(name, "");
    GetPropNameStr(200, name);
    EXPECT_EQ(name, "reserved-200");
    GetPropNameStr(4194303, name);
    EXPECT_EQ(name, "proprietary-4194303");
    GetPropNameStr(4194304, name);
    EXPECT_EQ(name, "invalid-4194304");
    GetPropNameStr(73, name);
    EXPECT_EQ(name, "number-of-APDU-retries");
}

TEST(Lookups, TableLookupAndBoundedLength) {
    // A -1 stands behind the three counted entries. Index 3 and index -2 both answer -1, so an
    // index on either side of the table gives the same result.
    const int32_t table[] = {10, 20, 30, -1};
    EXPECT_EQ(TxtTableLookup(1, table, 3), 20);
    EXPECT_EQ(TxtTableLookup(3, table, 3), -1);
    EXPECT_EQ(TxtTableLookup(-2, table, 3), -1);
    EXPECT_EQ(TxtTextLength("abc", 10), 3u);
    // The array has no terminating zero, so the length must stop at the bound of 4; reading on
    // would leave the array.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(TxtTextLength(unterminated, 4), 4u);
}

TEST(BitStrings, SetAndTestPassToTheAccessRoutines) {
    PELORIX_BIT_STRING bits{};
    // Bit 1 is set in a string of 4 bits and its neighbour 0 must stay clear. Bit 9 lies outside
    // the string, and setting it is reported as FALSE.
    PelorixInitBitString(&bits, 4);
    EXPECT_EQ(CBacGeneral::SetBitStringBit(&bits, 1, 1), TRUE);
    EXPECT_EQ(CBacGeneral::TestBitStringBit(&bits, 1), TRUE);
    EXPECT_EQ(CBacGeneral::TestBitStringBit(&bits, 0), FALSE);
    EXPECT_EQ(CBacGeneral::SetBitStringBit(&bits, 9, 1), FALSE);
}

// The report is printed to standard output, so it is captured around the call. The test library
// allows one capture at a time, which is why each call ends its own before it returns.
std::string status_report(PELORIX_STATUS status, const PELORIX_ERROR* error, const char* caption) {
    testing::internal::CaptureStdout();
    TxtPrintStatus(status, error, caption);
    return testing::internal::GetCapturedStdout();
}

TEST(StatusReport, ErrorRejectAbortAndCaption) {
    const PELORIX_ERROR error = error_record(2, 32);
    EXPECT_EQ(status_report(64, &error, nullptr),
              "Pelorix Status Code 64: BACnet error\n"
              "BACnet Error Class, Code 2, 32: Property, Unknown property\n");
    PELORIX_ERROR reject{};
    PelorixInitErrorReject(&reject, 4);
    // With a caption the report gains the caption line at the top and an empty line at the end;
    // the calls without one have neither.
    EXPECT_EQ(status_report(65, &reject, "Acknowledge alarm failed"),
              "Acknowledge alarm failed\n"
              "Pelorix Status Code 65: BACnet reject\n"
              "BACnet Reject Reason 4: Invalid tag\n\n");
    PELORIX_ERROR abort{};
    PelorixInitErrorAbort(&abort, 1);
    EXPECT_EQ(status_report(66, &abort, nullptr),
              "Pelorix Status Code 66: BACnet abort\nBACnet Abort Reason 1: Buffer overflow\n");
    // Without a record the detail line is left out. Status 48 leaves it out even though a record
    // is given, because the detail belongs to the statuses 64, 65 and 66.
    EXPECT_EQ(status_report(64, nullptr, nullptr), "Pelorix Status Code 64: BACnet error\n");
    EXPECT_EQ(status_report(48, &error, nullptr), "Pelorix Status Code 48: Timeout\n");
}

} // namespace
