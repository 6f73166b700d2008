// The enumeration descriptor table: one row per enumeration that the module
// names, keyed by the property whose values it holds.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "spelled_names.h"

namespace brxlink {

// The standard values of a row are named by `names`; the names after them are
// in `outside`: the unknown name, then in a row with ranges the reserved and
// the proprietary names. Without ranges firstProprietary and limit are 0.
struct EnumDescriptor {
    uint32_t key;
    plxnames::SpelledNames names;
    std::span<const char* const> outside;
    uint32_t firstProprietary;
    uint32_t limit;
};

inline constexpr uint32_t kEnumRows = 30;
// The row of every property without an enumeration of its own.
inline constexpr uint32_t kFallbackRow = kEnumRows - 1;

extern const std::array<EnumDescriptor, kEnumRows> kEnumDescriptors;

} // namespace brxlink
