// The list and array properties of the object types: a property found here
// is edited as a list of its elements, an array with a fixed count of them.
#pragma once

#include <cstdint>
#include <span>

#include "plxaccess.h"

namespace dmq {

struct ListPropertyRow {
    uint32_t objectType;
    uint32_t property;
    uint32_t fixedCount; // 0: a list of any length
};

std::span<const ListPropertyRow> ListPropertyTable();
// The first row of the pair, null when there is none.
const ListPropertyRow* FindListProperty(PELORIX_OBJECT_TYPE type, PELORIX_PROPERTY_ID property);

} // namespace dmq
