// The enumeration descriptor table: one row per enumeration that the module
// names, keyed by the property whose values it holds.
#pragma once

#include <array>
#include <cstdint>

namespace brxlink {

// A row with ranges has count + 3 names (standard, unknown, reserved,
// proprietary); a row without has count + 1 (standard, unknown). Without
// ranges firstProprietary and limit are 0.
struct EnumDescriptor {
    uint32_t key;
    const char* const* names;
    uint32_t count;
    uint32_t firstProprietary;
    uint32_t limit;
};

inline constexpr uint32_t kEnumRows = 30;
// The row of every property without an enumeration of its own.
inline constexpr uint32_t kFallbackRow = kEnumRows - 1;

extern const std::array<EnumDescriptor, kEnumRows> kEnumDescriptors;

} // namespace brxlink
