// The host tag type each property needs, so that a tag's value fits what the
// device holds; a text tag takes every property.
#pragma once

#include <cstdint>
#include <string>

#include "brx_host.h"

namespace xdi {

inline constexpr int32_t kAnyTagType = -1;

// The type the property of the object type needs, given the address's
// sub-property text; kAnyTagType when any fits.
int32_t RequiredTagType(uint32_t objectType, uint32_t property, const std::string& sub);
// The comparison is exact, except for "any" and text tags.
bool TagTypeFits(int32_t required, uint32_t tagType);

} // namespace xdi
