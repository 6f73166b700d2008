// The descriptor table: its rows per object type, their agreement with the
// checker's property table built from the same rows, sample rows, the
// version 3.0 forms, and the value kinds derived from the flags.
#include <gtest/gtest.h>

#include "apil_descriptors.h"
#include "prs_tables.h"

namespace {

// Lookup is by index, so the objectType stored in row t must equal t. The sum of 558 is a second
// check on the counts: a change to the rows has to be made in both numbers.
TEST(PropertyDescriptors, RowsOfEveryObjectType) {
    const uint32_t expected[APIL_OBJECT_TYPES] = {27, 28, 24, 26, 30, 28, 7,  10, 39, 18, 12, 7, 37,
                                                  21, 22, 9,  14, 15, 16, 22, 28, 29, 27, 32, 30};
    uint32_t total = 0;
    for (uint32_t t = 0; t < APIL_OBJECT_TYPES; ++t) {
        uint32_t count = 0;
        const ApilPropertyDescriptor* rows = ApilObjectTypeDescriptors(t, &count);
        EXPECT_EQ(+ApilPropertyDescriptorTable[t].objectType, t);
        EXPECT_EQ(count, expected[t]) << t;
        // Must be an ASSERT, since the next lines read rows[0] and rows[1].
        ASSERT_NE(rows, nullptr);
        // Every object has its identifier and name first.
        EXPECT_EQ(+rows[0].property, 75u);
        EXPECT_EQ(+rows[1].property, 77u);
        total += count;
    }
    EXPECT_EQ(total, 558u);
    // The 7 shows that a failed lookup sets the count to 0 rather than leaving it alone; 25 is the
    // first type past the table.
    uint32_t count = 7;
    EXPECT_EQ(ApilObjectTypeDescriptors(25, &count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(PropertyDescriptors, AgreeWithTheCheckersPropertyTable) {
    ASSERT_EQ(PrsObjectTypeTable.count, APIL_OBJECT_TYPES);
    for (uint32_t t = 0; t < APIL_OBJECT_TYPES; ++t) {
        uint32_t count = 0, apiCount = 0;
        const PRS_PROPERTY_DESC* rows = GetObjectPropertyDescs(t, &count);
        const ApilPropertyDescriptor* apiRows = ApilObjectTypeDescriptors(t, &apiCount);
        // Stops the test on a mismatch, because the loop below walks both tables with one index.
        ASSERT_EQ(count, apiCount) << t;
        for (uint32_t i = 0; i < count; ++i) {
            SCOPED_TRACE(testing::Message() << "object type " << t << " row " << i);
            const ApilPropertyDescriptor& api = apiRows[i];
            EXPECT_EQ(+rows[i].property, +api.property);
            // An array's value is checked by index; a list's as a run.
            const uint8_t kind = rows[i].type >> 8;
            // Arrays are tested first because an array of lists carries both flags and must appear
            // in the checker as an array.
            if (api.flags & APIL_DESC_ARRAY) {
                EXPECT_EQ(kind, PRS_PROPERTY_VALUE_OF >> 8);
            } else if (api.flags & APIL_DESC_LIST) {
                EXPECT_EQ(kind, PRS_SEQUENCE_OF >> 8);
            } else {
                EXPECT_TRUE(kind != PRS_PROPERTY_VALUE_OF >> 8 && kind != PRS_SEQUENCE_OF >> 8);
            }
            // An array of lists describes its element by the inner list.
            if ((api.flags & APIL_DESC_ARRAY) && (api.flags & APIL_DESC_LIST)) {
                EXPECT_EQ(rows[i].sub->entries[0].type >> 8, PRS_SEQUENCE_OF >> 8);
            }
            // A primitive datatype is the application tag the checker wants.
            if (api.datatype >= 0x10 && api.datatype <= 0xC0) {
                const bool elements =
                    kind == PRS_SEQUENCE_OF >> 8 || kind == PRS_PROPERTY_VALUE_OF >> 8;
                const uint8_t tag = elements ? rows[i].type & 0xFF : kind;
                // Only the high nibble counts, as it holds the application tag number: 0x40 on
                // either side is tag 4.
                EXPECT_EQ(tag & 0xF0, +api.datatype);
            }
        }
    }
    uint32_t count = 0;
    EXPECT_EQ(GetObjectPropertyDescs(25, &count), nullptr);
    EXPECT_EQ(count, 0u);
}

// The kind follows from the flags. In these rows an odd flags value gives an array, 6 a list, and
// 0 or 4 a single value. The rows with 7 and 15 have the list bit too and show that the array
// wins.
TEST(PropertyDescriptors, SampleRows) {
    struct {
        uint32_t objectType, property;
        uint8_t flags;
        uint32_t size;
        uint16_t limit;
        int32_t datatype;
        uint8_t optional;
        uint32_t kind;
    } const cases[] = {
        {0, 85, 0, 5, 0, 0x40, 0, APIL_KIND_SINGLE},
        {3, 85, 0, 2, 2, 0x90, 0, APIL_KIND_SINGLE},
        {13, 85, 0, 5, 0, 0x20, 0, APIL_KIND_SINGLE},
        {17, 85, 0, 5, 0, -2, 0, APIL_KIND_SINGLE},
        {8, 76, 1, 5, 16, 0xC0, 0, APIL_KIND_ARRAY},
        {1, 87, 9, 5, 16, 0x100, 0, APIL_KIND_ARRAY},
        {4, 87, 9, 2, 16, 0x100, 0, APIL_KIND_ARRAY},
        {20, 131, 6, 32000, 0, 0x115, 0, APIL_KIND_LIST},
        {17, 123, 15, 504, 7, 0x10F, 1, APIL_KIND_ARRAY},
        {9, 83, 4, 500, 0, 0x11E, 0, APIL_KIND_SINGLE},
        {15, 102, 6, 500, 0, 0x10E, 0, APIL_KIND_LIST},
        {0, 28, 0, 104, 0, 0x70, 1, APIL_KIND_SINGLE},
        {7, 2, 7, 250, 40, 0x11B, 0, APIL_KIND_ARRAY},
        {2, 87, 9, 5, 16, 0x100, 1, APIL_KIND_ARRAY},
        {24, 168, 0, 104, 0, 0x70, 1, APIL_KIND_SINGLE},
    };
    // The version is a setting that outlives a test, so it is fixed here and the rows do not
    // depend on which test ran before.
    ApilUseDescriptorVersion(4, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objectType << "/" << c.property);
        const ApilPropertyDescriptor* row = ApilFindPropertyDescriptor(c.objectType, c.property);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(+row->flags, c.flags);
        EXPECT_EQ(+row->elementSize, c.size);
        EXPECT_EQ(+row->limit, c.limit);
        EXPECT_EQ(+row->datatype, c.datatype);
        EXPECT_EQ(+row->optional, c.optional);
        int32_t datatype = 0;
        // 9 is a start value that the call has to replace.
        uint32_t kind = 9;
        ASSERT_TRUE(ApilDescriptorTypeAndKind(c.objectType, c.property, &datatype, &kind));
        EXPECT_EQ(datatype, c.datatype);
        EXPECT_EQ(kind, c.kind);
    }
    // Property 76 exists for type 8 but not for type 0, so the search must stay within the rows of
    // one object type.
    EXPECT_EQ(ApilFindPropertyDescriptor(0, 76), nullptr);
    EXPECT_FALSE(ApilHasPropertyDescriptor(0, 76));
    EXPECT_TRUE(ApilHasPropertyDescriptor(8, 76));
    EXPECT_EQ(ApilFindPropertyDescriptor(25, 75), nullptr);
    int32_t datatype;
    uint32_t kind;
    EXPECT_FALSE(ApilDescriptorTypeAndKind(0, 76, &datatype, &kind));
}

// Applications written for version 3.0 see the older forms of three rows,
// as the checker does; every other version the current ones.
TEST(PropertyDescriptors, Version30SeesTheLegacyForms) {
    // Each pair gives the current value and then the legacy one. Row 9/83, for example, goes from
    // size 500 and datatype 0x11E to 100 and 0x105. The flags are equal in all three rows.
    struct {
        uint32_t objectType, property;
        uint8_t flags, legacyFlags;
        uint32_t size, legacySize;
        int32_t datatype, legacyDatatype;
    } const cases[] = {
        {9, 83, 4, 4, 500, 100, 0x11E, 0x105},
        {9, 78, 4, 4, 21, 16, 0x113, 0x103},
        {17, 54, 6, 6, 500, 124, 0x113, 0x103},
    };
    // Only 3.0 is legacy; 3.1 already sees the current rows. 3.0 comes a second time after 4.2 to
    // show that the switch works in both directions and can be repeated.
    const struct {
        uint8_t major, minor;
        bool legacy;
    } versions[] = {{3, 0, true}, {3, 1, false}, {4, 2, false}, {3, 0, true}, {4, 0, false}};
    for (const auto& v : versions) {
        ApilUseDescriptorVersion(v.major, v.minor);
        for (const auto& c : cases) {
            // The row is looked up again after each switch, so nothing here relies on a pointer
            // from an earlier version staying current.
            const ApilPropertyDescriptor* row =
                ApilFindPropertyDescriptor(c.objectType, c.property);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(+row->flags, v.legacy ? c.legacyFlags : c.flags);
            EXPECT_EQ(+row->elementSize, v.legacy ? c.legacySize : c.size);
            EXPECT_EQ(+row->datatype, v.legacy ? c.legacyDatatype : c.datatype);
        }
        // Rows that did not change are the same in both.
        EXPECT_EQ(+ApilFindPropertyDescriptor(9, 75)->datatype, 0xC0);
    }
    // Puts the current version back for tests that run later in the same process.
    ApilUseDescriptorVersion(4, 2);
}

TEST(PropertyDescriptors, CheckerSwitchesTheSameRows) {
    const struct {
        uint32_t objectType, property;
        const PRS_ELEMENT_TABLE* sub;
    } legacy[] = {
        {9, 83, &PrsEventParameterLegacy},
        {9, 78, &PrsObjPropRef},
        {17, 54, &PrsObjPropRef},
    };
    // Ties the list above to the checker's own count, so a fourth legacy row cannot be added
    // without this test failing.
    ASSERT_EQ(PrsLegacyRowCount, 3u);
    for (const auto& l : legacy) {
        // ParserInit selects the form of the rows and must come before the lookup. Each pass ends
        // with 4.0, which leaves the checker on the current rows.
        ParserInit(3, 0);
        EXPECT_EQ(+PrsFindPropertyDesc(l.objectType, l.property)->sub, +l.sub);
        ParserInit(4, 0);
        // Compares addresses, not contents: the current row must point to a different element
        // table, whichever that is.
        EXPECT_NE(+PrsFindPropertyDesc(l.objectType, l.property)->sub, l.sub);
    }
}

} // namespace
