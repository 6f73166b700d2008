/*
 * Turns numeric object types and property identifiers into display text, and a raw property value
 * into a name. Both number lookups go through one template, which separates standard, reserved,
 * proprietary and invalid ranges and takes the standard name from the table function it is handed.
 */
#include "BrowserNames.h"

#include <cstring>

#include "BacTexts.h"

namespace objscout {
namespace {

constexpr int64_t kLastPropertyIdentifier = 4194303;
constexpr int64_t kLastObjectType = 1023;

// The standard name up to last_standard, then "reserved-%u" below
// first_proprietary, "proprietary-%u" up to last_valid and "invalid-%u"
// above; a negative value an empty text.
template <typename Name>
std::string RangedText(int64_t value, int64_t last_standard, int64_t first_proprietary,
                       int64_t last_valid, Name standard_name) {
    if (value < 0)
        return {};
    if (value <= last_standard)
        return standard_name(static_cast<uint32_t>(value));
    const char* kind = value < first_proprietary ? "reserved"
                       : value <= last_valid     ? "proprietary"
                                                 : "invalid";
    return std::string(kind) + "-" + std::to_string(static_cast<uint32_t>(value));
}

} // namespace

// A type of 1023 gives "proprietary-1023", while 1024 lies past the last valid type and gives
// "invalid-1024".
std::string ObjectTypeText(int64_t type) {
    return RangedText(type, PLX_OBJ_LAST_STANDARD, PLX_OBJ_FIRST_PROPRIETARY, kLastObjectType,
                      [](uint32_t t) { return TxtObjTypeString(t); });
}

std::string PropertyText(int64_t property) {
    return RangedText(property, PLX_PROP_LAST_STANDARD, PLX_PROP_FIRST_PROPRIETARY,
                      kLastPropertyIdentifier, [](uint32_t p) { return TxtPropIDString(p); });
}

std::string ShownName(const std::string& name) {
    return name.empty() ? "(?)" : name;
}

std::string NameFromValue(const PELORIX_PROPERTY_CONTENTS& value) {
    const bool text = value.Type == PELORIX_DT_STRING || value.Type == PELORIX_DT_STRING_88591;
    if (!text || value.Buffer == nullptr || value.ElementsNum == 0)
        return {};
    // The text need not end in a zero byte: strnlen stops at BufferSize, or at an earlier zero
    // byte if there is one.
    const char* bytes = static_cast<const char*>(value.Buffer);
    return std::string(bytes, strnlen(bytes, value.BufferSize));
}

} // namespace objscout
