// The descriptor tables: which properties each object type has and how their
// values are typed.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "descriptor_tables.h"
#include "plxenums.h"
#include "type_codes.h"

namespace devtplc {
namespace {

constexpr uint32_t kPresentValue = PLX_PROP_PRESENT_VALUE;
constexpr uint32_t kPriorityArray = PLX_PROP_PRIORITY_ARRAY;

TEST(DescriptorTables, ListEachObjectTypeWithItsProperties) {
    // Object type -> number of properties, in table order.
    const std::pair<uint32_t, size_t> expected[] = {
        {0, 27},  {1, 28},  {2, 24},  {3, 26},  {4, 30},  {5, 28},  {6, 7},   {7, 10},  {8, 39},
        {9, 18},  {10, 12}, {11, 7},  {12, 37}, {13, 21}, {14, 22}, {15, 9},  {16, 14}, {17, 15},
        {18, 16}, {19, 22}, {20, 28}, {21, 29}, {22, 27}, {23, 32}, {24, 30},
    };
    const auto types = ObjectTypes();
    ASSERT_EQ(types.size(), std::size(expected));
    for (size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i].type, expected[i].first);
        EXPECT_EQ(types[i].properties.size(), expected[i].second) << types[i].type;
        EXPECT_EQ(types[i].properties[0].id, 75u);
        EXPECT_EQ(types[i].properties[1].id, 77u);
    }
}

struct Typed {
    uint32_t objectType;
    uint32_t property;
    uint16_t code;
    uint32_t param;
};

TEST(DescriptorTables, TypeAPropertyByItsObjectType) {
    const Typed cases[] = {
        {1, kPriorityArray, 0x0C42, 16},  // analog output: REAL or NULL
        {4, kPriorityArray, 0x0C92, 16},  // binary output: Enumerated or NULL
        {14, kPriorityArray, 0x0C22, 16}, // multistate output: Unsigned or NULL
        {11, kPresentValue, 0x2808, 0},   // group: LIST of ReadAccessResult
        {6, kPresentValue, 0x1000, 0},    // calendar: BOOLEAN
        {13, kPresentValue, 0x2000, 4},   // multistate input: Unsigned(4)
        {21, kPresentValue, 0x9000, 2},   // life-safety point: Enumerated
        {8, 75, 0xC001, 4},               // object-identifier
        {8, 76, 0x0CC0, 16},              // object-list
        {8, 97, 0x8001, 40},              // protocol-services-supported
        {8, 120, 0x2000, 2},              // vendor-identifier
        {15, 86, 0x0C20, 3},              // notification-class priority: ARRAY[3]
        {9, 86, 0x2000, 4},               // event-enrollment priority: Unsigned
        {9, 83, 0x5800, 0},               // event-parameters
        {9, 101, 0xF200, 0},              // recipient
        {20, 127, 0x0100, 0},             // client-cov-increment
        {23, 45, 0x2000, 4},              // accumulator high-limit
        {24, 45, 0x4000, 4},              // pulse-converter high-limit
    };
    for (const auto& c : cases) {
        const PropertyDescriptor* d = FindPropertyDescriptor(c.objectType, c.property);
        ASSERT_NE(d, nullptr) << c.objectType << "/" << c.property;
        EXPECT_EQ(d->type.code, c.code) << c.objectType << "/" << c.property;
        EXPECT_EQ(d->type.param, c.param) << c.objectType << "/" << c.property;
    }
}

TEST(DescriptorTables, RefuseWhatTheTablesDoNotList) {
    EXPECT_EQ(FindPropertyDescriptor(0, kPriorityArray), nullptr); // analog input
    EXPECT_EQ(FindPropertyDescriptor(25, 75), nullptr);            // type not in the table
    EXPECT_EQ(FindPropertyDescriptor(8, kPresentValue), nullptr);  // device
}

TEST(DescriptorTables, EveryConstructedValueHasItsMembers) {
    // Lists of 0x0 carry no table and accept only an empty value.
    const std::map<uint32_t, bool> withoutTable{{30, true}, {131, true}, {170, true}, {171, true}};
    for (const auto& entry : ObjectTypes()) {
        for (const auto& p : entry.properties) {
            const uint16_t code = p.type.code;
            const uint16_t element =
                KindOf(code) == kConstructed && HighOf(code) == kListHigh ? ElementOf(code) : code;
            const bool composite = element == kSequence || element == kChoice ||
                                   (HighOf(code) == kArrayHigh &&
                                    (ElementOf(code) == kSequence || ElementOf(code) == kChoice));
            if (composite && !withoutTable.contains(p.id)) {
                EXPECT_NE(p.type.members, nullptr) << entry.type << "/" << p.id;
            }
            if (TagOf(element) == Tag::Enumerated && KindOf(code) == kPrimitive) {
                EXPECT_NE(p.type.names, nullptr) << entry.type << "/" << p.id;
            }
        }
    }
}

// The shared property rows as this test reads them itself.
struct Row {
    uint32_t type;
    uint32_t property;
    uint32_t flags;
    int32_t datatype;
};

std::vector<Row> PropertyRows() {
    return {
#define PLX_PROPERTY_ROW(t, p, o, f, s, l, d, ct, cs, cl) {t, p, f, d},
#include "plx_property_rows.def"
    };
}

// The compiler's tables and the shared property rows agree on every row: the
// same object types in the same order, each with the same properties in the
// same order, and a value the rows store as one primitive carries the rows'
// application tag.
TEST(DescriptorTables, AgreeWithThePropertyRowsOnEveryRow) {
    constexpr uint32_t kArrayOrList = 3; // flag bits of the rows
    const std::vector<Row> rows = PropertyRows();
    size_t at = 0;
    for (const ObjectTypeEntry& entry : ObjectTypes()) {
        for (const PropertyDescriptor& p : entry.properties) {
            ASSERT_LT(at, rows.size());
            const Row& row = rows[at++];
            EXPECT_EQ(entry.type, row.type) << "row " << at;
            EXPECT_EQ(p.id, row.property) << "row " << at;
            if (row.datatype >= 0 && row.datatype <= 0xFF && (row.flags & kArrayOrList) == 0) {
                EXPECT_EQ(static_cast<int32_t>(TagOf(p.type.code)), row.datatype >> 4)
                    << row.type << "/" << row.property;
            }
        }
    }
    EXPECT_EQ(at, rows.size());
}

TEST(DescriptorTables, FindChoiceMembersByTag) {
    const PropertyDescriptor* stamp = FindPropertyDescriptor(8, 157); // last-restore-time
    ASSERT_NE(stamp, nullptr);
    ASSERT_NE(stamp->type.members, nullptr);
    const Member* dateTime = FindChoiceMember(*stamp->type.members, 2);
    ASSERT_NE(dateTime, nullptr);
    EXPECT_EQ(dateTime->type.code, kSequence);
    EXPECT_EQ(FindChoiceMember(*stamp->type.members, 3), nullptr);
}

} // namespace
} // namespace devtplc
