// The property rows, as the API core's descriptor table and as the checker's
// datatype table: the same properties of the same object types in the same
// order, with forms that agree.
#include <gtest/gtest.h>

#include "api_descriptor_table.h"
#include "prs_tables.h"

namespace {

// A row's flags are a set of bits. Both of these can be set at once: the sample row for object
// type 7, property 2 has flags 7, which is 4 + 2 + 1, an array whose elements are lists. Bits 4
// and 8 also occur in the sample rows, but this file tests no rule for them.
constexpr uint8_t kArray = 1;
constexpr uint8_t kList = 2;

TEST(PropertyRows, RowsOfEveryObjectType) {
    // Indexed by object type, so the position of a number matters. A property added to an object
    // type changes its number here and the total of 558 below.
    const uint32_t expected[25] = {27, 28, 24, 26, 30, 28, 7,  10, 39, 18, 12, 7, 37,
                                   21, 22, 9,  14, 15, 16, 22, 28, 29, 27, 32, 30};
    uint32_t typeCount = 0;
    const ApiObjectRows* types = ApiObjectTypes(&typeCount);
    // This has to be an assertion that stops the test, because the loop indexes expected by t and
    // a count above 25 would read past the array.
    ASSERT_EQ(typeCount, 25u);
    uint32_t total = 0;
    for (uint32_t t = 0; t < typeCount; ++t) {
        // The position of an entry is its object type number. The next test relies on this when it
        // uses t both as index into types and as argument to GetObjectPropertyDescs.
        EXPECT_EQ(types[t].objectType, t);
        EXPECT_EQ(types[t].count, expected[t]) << t;
        total += types[t].count;
    }
    EXPECT_EQ(total, 558u);
}

TEST(PropertyRows, BothTablesListTheSamePropertiesInOrder) {
    uint32_t typeCount = 0;
    const ApiObjectRows* types = ApiObjectTypes(&typeCount);
    ASSERT_EQ(PrsObjectTypeTable.count, typeCount);
    for (uint32_t t = 0; t < typeCount; ++t) {
        uint32_t count = 0;
        const PRS_PROPERTY_DESC* rows = GetObjectPropertyDescs(t, &count);
        // Both row arrays are walked with the one index i, so unequal counts must end the test
        // before either array is read past its end.
        ASSERT_EQ(count, types[t].count) << t;
        for (uint32_t i = 0; i < count; ++i) {
            SCOPED_TRACE(testing::Message() << "object type " << t << " row " << i);
            const ApiPropertyRow& api = types[t].rows[i];
            EXPECT_EQ(rows[i].property, api.property);
            // An array's value is checked by index; a list's as a run.
            const uint8_t kind = rows[i].type >> 8;
            // The high octet of the checker's type tells the form of the value. The array bit is
            // tested first because an array of lists carries both bits and is expected as
            // PRS_PROPERTY_VALUE_OF, with the list one level down.
            if (api.flags & kArray) {
                EXPECT_EQ(kind, PRS_PROPERTY_VALUE_OF >> 8);
            } else if (api.flags & kList) {
                EXPECT_EQ(kind, PRS_SEQUENCE_OF >> 8);
            } else {
                EXPECT_TRUE(kind != PRS_PROPERTY_VALUE_OF >> 8 && kind != PRS_SEQUENCE_OF >> 8);
            }
            // An array of lists describes its element by the inner list.
            if ((api.flags & kArray) && (api.flags & kList)) {
                EXPECT_EQ(rows[i].sub->entries[0].type >> 8, PRS_SEQUENCE_OF >> 8);
            }
            // A primitive datatype is the application tag the checker wants.
            if (api.datatype >= 0x10 && api.datatype <= 0xC0) {
                // For arrays and lists the high octet names the container, so the element's tag is
                // taken from the low octet; for a single value the high octet is the tag itself.
                // The mask keeps the upper four bits, where the tag number sits: a Real has
                // datatype 0x40, tag 4. Datatypes such as -2 or 0x100 lie outside the range and
                // are not compared.
                const bool elements =
                    kind == PRS_SEQUENCE_OF >> 8 || kind == PRS_PROPERTY_VALUE_OF >> 8;
                const uint8_t tag = elements ? rows[i].type & 0xFF : kind;
                EXPECT_EQ(tag & 0xF0, api.datatype);
            }
        }
    }
    uint32_t count = 0;
    // The last object type is 24, so 25 is the first number that must give no rows.
    EXPECT_EQ(GetObjectPropertyDescs(25, &count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(PropertyRows, StorageOfSampleProperties) {
    struct {
        uint32_t objectType, property;
        uint8_t flags;
        uint32_t size;
        uint16_t limit;
        int32_t datatype;
        uint8_t optional;
    } const cases[] = {
        {0, 85, 0, 5, 0, 0x40, 0},     {3, 85, 0, 2, 2, 0x90, 0},
        {13, 85, 0, 5, 0, 0x20, 0},    {17, 85, 0, 5, 0, -2, 0},
        {8, 76, 1, 5, 16, 0xC0, 0},    {1, 87, 9, 5, 16, 0x100, 0},
        {4, 87, 9, 2, 16, 0x100, 0},   {20, 131, 6, 32000, 0, 0x115, 0},
        {0, 28, 0, 104, 0, 0x70, 1},   {9, 83, 4, 500, 0, 0x11E, 0},
        {7, 2, 7, 250, 40, 0x11B, 0},  {2, 87, 9, 5, 16, 0x100, 1},
        {24, 168, 0, 104, 0, 0x70, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objectType << "/" << c.property);
        const ApiPropertyRow* row = ApiFindRow(c.objectType, c.property, false);
        // Stops here on a missing row, since the checks below dereference the pointer.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->flags, c.flags);
        EXPECT_EQ(row->elementSize, c.size);
        EXPECT_EQ(row->limit, c.limit);
        EXPECT_EQ(row->datatype, c.datatype);
        EXPECT_EQ(row->optional, c.optional);
    }
    // The lookup goes by the pair: property 76 exists for object type 8, as the cases above show,
    // but not for 0.
    EXPECT_EQ(ApiFindRow(0, 76, false), nullptr);
}

// The API side picks the older form by the last argument of ApiFindRow, the checker by the version
// last given to ParserInit. Both sides must switch for the same three properties.
TEST(PropertyRows, LegacyFormsOnBothSides) {
    struct {
        uint32_t objectType, property;
        uint8_t flags;
        uint32_t size;
        int32_t datatype;
        const PRS_ELEMENT_TABLE* sub;
    } const legacy[] = {
        {9, 83, 4, 100, 0x105, &PrsEventParameterLegacy},
        {9, 78, 4, 16, 0x103, &PrsObjPropRef},
        {17, 54, 6, 124, 0x103, &PrsObjPropRef},
    };
    ASSERT_EQ(PrsLegacyRowCount, 3u);
    for (const auto& l : legacy) {
        const ApiPropertyRow* row = ApiFindRow(l.objectType, l.property, true);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->flags, l.flags);
        EXPECT_EQ(row->elementSize, l.size);
        EXPECT_EQ(row->datatype, l.datatype);
        EXPECT_NE(ApiFindRow(l.objectType, l.property, false)->datatype, l.datatype);

        // The version stays in force after the call, which is why PrsFindPropertyDesc needs no
        // version argument and why its result must be fetched anew after each ParserInit.
        ParserInit(3, 0);
        EXPECT_EQ(PrsFindPropertyDesc(l.objectType, l.property)->sub, l.sub);
        ParserInit(4, 0);
        EXPECT_NE(PrsFindPropertyDesc(l.objectType, l.property)->sub, l.sub);
    }
}

} // namespace
