// The rules of the browser's small dialogs, without widgets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace objscout {

// Group sizes of the Read object lists dialog.
inline constexpr uint32_t kMinGroupSize = 2;
inline constexpr uint32_t kMaxGroupSize = 100;

// The group size typed, or nothing when it is not a whole number of 2..100.
std::optional<uint32_t> GroupSizeFrom(const std::string& text);
// The remote network number typed, or nothing outside 0..65535.
std::optional<uint16_t> NetworkFrom(const std::string& text);
// The rows of the Properties selection dialog: the standard properties of
// the object type, in their order; with an available list only its members.
std::vector<uint32_t> OfferedProperties(uint32_t objectType,
                                        const std::vector<uint32_t>& available);

} // namespace objscout
