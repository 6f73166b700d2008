// Naming the values of enumerations: the row of a property, the name of a
// value in its row, and what is standard, reserved or proprietary.
#include <algorithm>
#include <iterator>

#include "BacTexts.h"
#include "bacnet_numbers.h"
#include "enum_table.h"

using brxlink::kEnumDescriptors;
using brxlink::kEnumRows;
using brxlink::kFallbackRow;
namespace bacnet = brxlink::bacnet;

namespace {

// Stands for a table number or an index that lies outside everything a row can name.
constexpr const char* kNoEntry = "?";

// Properties whose values are those of another property's enumeration.
struct SharedValues {
    PELORIX_PROPERTY_ID property;
    PELORIX_PROPERTY_ID sharesWith;
};

// The lookup takes one step and does not follow chains, so the second property of a pair has to be
// the key of a row itself; otherwise the value ends in the fallback row.
constexpr SharedValues kSharedValues[] = {
    {PLX_PROP_ACKED_TRANSITIONS, PLX_PROP_EVENT_ENABLE},
    {PLX_PROP_ACK_REQUIRED, PLX_PROP_EVENT_ENABLE},
    {PLX_PROP_ALARM_VALUE, PLX_PROP_PRESENT_VALUE},
    {PLX_PROP_FEEDBACK_VALUE, PLX_PROP_PRESENT_VALUE},
    {PLX_PROP_PRIORITY_ARRAY, PLX_PROP_PRESENT_VALUE},
    {PLX_PROP_RELINQUISH_DEFAULT, PLX_PROP_PRESENT_VALUE},
    {PLX_PROP_ALARM_VALUES, PLX_PROP_TRACKING_VALUE},
    {PLX_PROP_FAULT_VALUES, PLX_PROP_TRACKING_VALUE},
    {PLX_PROP_LIFE_SAFETY_ALARM_VALUES, PLX_PROP_TRACKING_VALUE},
    {PLX_PROP_CONTROLLED_VARIABLE_UNITS, PLX_PROP_UNITS},
    {PLX_PROP_DERIVATIVE_CONSTANT_UNITS, PLX_PROP_UNITS},
    {PLX_PROP_INTEGRAL_CONSTANT_UNITS, PLX_PROP_UNITS},
    {PLX_PROP_OUTPUT_UNITS, PLX_PROP_UNITS},
    {PLX_PROP_PROPORTIONAL_CONSTANT_UNITS, PLX_PROP_UNITS},
    {PLX_PROP_PROTOCOL_OBJECT_TYPES_SUPPORTED, PLX_PROP_OBJECT_TYPE},
};

// A property that is not listed is its own key.
PELORIX_PROPERTY_ID shared_key(PELORIX_PROPERTY_ID property) {
    const auto* row =
        std::find_if(std::begin(kSharedValues), std::end(kSharedValues),
                     [property](const SharedValues& r) { return r.property == property; });
    return row != std::end(kSharedValues) ? row->sharesWith : property;
}

bool has_ranges(const brxlink::EnumDescriptor& row) {
    // A first proprietary value of 0 marks a row without ranges. The compile-time check in the
    // table uses the same test to demand three outside names or one, so name_index can rely on
    // them.
    return row.firstProprietary >= 1;
}

// The index of a value's name in its row: the value itself, else the
// reserved, proprietary or unknown name (comparisons on signed 32 bits).
int32_t name_index(const brxlink::EnumDescriptor& row, int32_t value) {
    // Sizes and bounds are unsigned; widening them to 64 bits keeps a negative value negative in
    // the comparisons.
    const auto count = static_cast<int64_t>(row.names.size());
    const auto first = static_cast<int64_t>(row.firstProprietary);
    const auto limit = static_cast<int64_t>(row.limit);
    if (value >= 0 && value < count)
        return value;
    // The gap between the last standard name and the first proprietary value is reserved.
    if (has_ranges(row) && value >= count && value < first)
        return static_cast<int32_t>(count + 1);
    // The limit itself is excluded. For object types the range is 128 to 1023, so 200 gives count
    // + 2, which GetTableEntry turns into "proprietary-object".
    if (has_ranges(row) && value >= first && value < limit)
        return static_cast<int32_t>(count + 2);
    // What is left is unknown: negative values, values at or above the limit, and in a row without
    // ranges all values past the names. Object type 1024 gives "unknown-object".
    return static_cast<int32_t>(count);
}

} // namespace

uint32_t CBacGeneral::MapPropIDToTableID(PELORIX_PROPERTY_ID property) {
    const PELORIX_PROPERTY_ID key = shared_key(property);
    // The fallback row is last and is left out of the search, being the answer when nothing
    // matches. The result is therefore a valid row number in every case, which TxtEnumString needs
    // as it indexes the table unchecked.
    for (uint32_t row = 0; row < kFallbackRow; ++row)
        if (kEnumDescriptors[row].key == key)
            return row;
    return kFallbackRow;
}

const char* CBacGeneral::GetTableEntry(uint32_t table, int32_t index) {
    if (table >= kEnumRows || index < 0)
        return kNoEntry;
    const auto& row = kEnumDescriptors[table];
    const auto at = static_cast<uint32_t>(index);
    if (at < row.names.size())
        return row.names.At(at);
    // Indexes run on from the standard names into the outside names. In a row with 10 names, 10 is
    // the unknown name, 11 the reserved and 12 the proprietary one; 13 gives "?".
    const uint32_t outside = at - static_cast<uint32_t>(row.names.size());
    return outside < row.outside.size() ? row.outside[outside] : kNoEntry;
}

uint32_t CBacGeneral::GetEnumNStandard(uint32_t table) {
    return table < kEnumRows ? static_cast<uint32_t>(kEnumDescriptors[table].names.size()) : 0;
}

uint32_t TxtEnumFirstProprietary(uint32_t table) {
    // The result is 0 both for a table that does not exist and for a row without ranges.
    return table < kEnumRows ? kEnumDescriptors[table].firstProprietary : 0;
}

uint32_t TxtEnumLimit(uint32_t table) {
    return table < kEnumRows ? kEnumDescriptors[table].limit : 0;
}

const char* TxtEnumString(int32_t value, PELORIX_PROPERTY_ID key) {
    // The fallback row has no standard names, so each value of a property that maps to it gets
    // index 0 and reads "enumeration".
    const uint32_t table = CBacGeneral::MapPropIDToTableID(key);
    return CBacGeneral::GetTableEntry(table, name_index(kEnumDescriptors[table], value));
}

bool TxtIsNonStandard(int32_t value, PELORIX_PROPERTY_ID key) {
    // Only named values are standard, so reserved and proprietary ones count as non-standard too,
    // and so does every value of a property in the fallback row.
    const uint32_t count = CBacGeneral::GetEnumNStandard(CBacGeneral::MapPropIDToTableID(key));
    return value < 0 || static_cast<uint32_t>(value) >= count;
}

bool TxtIsOutOfRange(uint32_t table, int32_t value) {
    if (value < 0)
        return true;
    const uint32_t first = TxtEnumFirstProprietary(table);
    // With ranges, reserved and proprietary values are in range up to the limit: for units 65535
    // is in range and 65536 is not. Without ranges the names alone set the bound. A table that
    // does not exist has bound 0, so all values are out.
    const uint32_t bound = first >= 1 ? TxtEnumLimit(table) : CBacGeneral::GetEnumNStandard(table);
    return static_cast<uint32_t>(value) >= bound;
}

const char* TxtObjTypeString(PELORIX_OBJECT_TYPE type) {
    return TxtEnumString(static_cast<int32_t>(type), bacnet::kKeyObjectType);
}

const char* TxtPropIDString(PELORIX_PROPERTY_ID property) {
    return TxtEnumString(static_cast<int32_t>(property), bacnet::kKeyPropertyId);
}

const char* CBacGeneral::GetObjTypeString(PELORIX_OBJECT_TYPE type) {
    return TxtObjTypeString(type);
}

const char* CBacGeneral::GetPropIDString(PELORIX_PROPERTY_ID property) {
    return TxtPropIDString(property);
}

const char* TxtDayOfWeekString(int32_t value) {
    // Value 0 is the unspecified day here and reads "*".
    return TxtEnumString(value, bacnet::kKeyDayOfWeek);
}

const char* TxtMonthString(int32_t value) {
    return TxtEnumString(value, bacnet::kKeyMonth);
}

const char* TxtWeekdayBitString(int32_t value) {
    // Bits count from Monday as 0, unlike the values of TxtDayOfWeekString, where 0 is the
    // unspecified day.
    return TxtEnumString(value, bacnet::kKeyWeekdayBits);
}

const char* TxtBinaryPVString(int32_t value) {
    return TxtEnumString(value, bacnet::kKeyBinaryPV);
}

const char* TxtLifeSafetyOperationString(int32_t value) {
    return TxtEnumString(value, PLX_PROP_OPERATION_EXPECTED);
}

const char* TxtLifeSafetyStateString(int32_t value) {
    return TxtEnumString(value, PLX_PROP_TRACKING_VALUE);
}

const char* TxtMaintenanceString(int32_t value) {
    return TxtEnumString(value, PLX_PROP_MAINTENANCE_REQUIRED);
}

const char* TxtSilencedStateString(int32_t value) {
    return TxtEnumString(value, PLX_PROP_SILENCED);
}

const char* TxtAccumulatorStatusString(int32_t value) {
    return TxtEnumString(value, PLX_PROP_LOGGING_RECORD);
}

int32_t TxtTableLookup(int32_t index, const int32_t* table, int32_t last) {
    // The parameter last is an index, not a size, so the table needs last + 1 entries. Its final
    // entry is also the default: with last 4, the indexes 4, 7 and -1 all give table[4].
    return index >= 0 && index < last ? table[index] : table[last];
}

uint32_t TxtTextLength(const char* text, uint32_t n) {
    uint32_t length = 0;
    // The length is tested before the character, so a text without a terminator is never read past
    // n.
    while (length < n && text[length] != '\0')
        ++length;
    return length;
}

BYTE CBacGeneral::SetBitStringBit(PELORIX_BIT_STRING* bits, unsigned bit, BYTE value) {
    return PelorixSetBitStringBit(bits, bit, value);
}

BYTE CBacGeneral::TestBitStringBit(const PELORIX_BIT_STRING* bits, unsigned bit) {
    return PelorixTestBitStringBit(bits, bit);
}
