// The names of object types and properties in the object-tree texts: the
// standard names with a few spellings of their own, and for other codes a
// word for the code's range with the code.
#include <algorithm>
#include <iterator>

#include "BacTexts.h"
#include "bacnet_numbers.h"
#include "object_property_lists.h"
#include "property_data_types.h"

namespace {

struct NameOverride {
    int32_t code;
    const char* name;
};

constexpr NameOverride kObjectTypeOverrides[] = {
    {13, "multi-state-input"}, {14, "multi-state-output"}, {19, "multi-state-value"}};
constexpr NameOverride kPropertyOverrides[] = {{18, "reserved-18"}, {73, "number-of-APDU-retries"}};

// Ranges of codes outside the standard lists: the first code of a range and
// its word; codes from the last range's start on are "invalid".
struct RangeWord {
    int64_t first;
    const char* word;
};

constexpr RangeWord kObjectTypeRanges[] = {
    {25, "reserved"}, {128, "proprietary"}, {1024, "invalid"}};
constexpr RangeWord kPropertyRanges[] = {
    {193, "reserved"}, {512, "proprietary"}, {4194304, "invalid"}};

template <size_t N>
const char* tree_name(int32_t code, int32_t count, PELORIX_PROPERTY_ID key,
                      const NameOverride (&overrides)[N]) {
    if (code < 0 || code >= count)
        return "";
    const auto* found = std::find_if(std::begin(overrides), std::end(overrides),
                                     [code](const NameOverride& o) { return o.code == code; });
    return found != std::end(overrides)
               ? found->name
               : CBacGeneral::GetTableEntry(CBacGeneral::MapPropIDToTableID(key), code);
}

template <size_t N>
void tree_name_str(int32_t code, const char* standard, const RangeWord (&ranges)[N],
                   std::string& out) {
    out.clear();
    if (code < 0)
        return;
    if (code < ranges[0].first) {
        out = standard;
        return;
    }
    const auto range = std::find_if(std::rbegin(ranges), std::rend(ranges),
                                    [code](const RangeWord& r) { return code >= r.first; });
    out = std::string(range->word) + "-" + std::to_string(code);
}

} // namespace

const char* GetObjTypeName(int32_t type) {
    return tree_name(type, brxlink::kStandardObjectTypes, brxlink::bacnet::kKeyObjectType,
                     kObjectTypeOverrides);
}

const char* GetPropName(int32_t property) {
    return tree_name(property, brxlink::kStandardProperties, brxlink::bacnet::kKeyPropertyId,
                     kPropertyOverrides);
}

void GetObjTypeNameStr(int32_t type, std::string& out) {
    tree_name_str(type, GetObjTypeName(type), kObjectTypeRanges, out);
}

void GetPropNameStr(int32_t property, std::string& out) {
    tree_name_str(property, GetPropName(property), kPropertyRanges, out);
}
