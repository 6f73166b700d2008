// The standard property lists of the standard object types.
#pragma once

#include <array>
#include <span>

#include "plxenums.h"

namespace brxlink {

inline constexpr uint32_t kStandardObjectTypes = PLX_OBJ_LAST_STANDARD + 1;

extern const std::array<std::span<const PELORIX_PROPERTY_ID>, kStandardObjectTypes>
    kObjectPropLists;
// The list of every other object type: identifier, name and type.
extern const std::array<PELORIX_PROPERTY_ID, 3> kOtherObjectPropList;
extern const std::array<PELORIX_PROPERTY_ID, 47> kCommonPropList;

} // namespace brxlink
