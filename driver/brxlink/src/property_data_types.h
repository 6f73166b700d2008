// The data type of each standard property.
#pragma once

#include <array>

#include "plxenums.h"

namespace brxlink {

inline constexpr uint32_t kStandardProperties = PLX_PROP_LAST_STANDARD + 1;

// Indexed by property identifier; -1 where the object type decides.
extern const std::array<PELORIX_DATA_TYPE, kStandardProperties> kPropertyDataTypes;

} // namespace brxlink
