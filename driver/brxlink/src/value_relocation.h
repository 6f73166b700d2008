// A decoded property value moved from the buffer it was decoded into to a
// buffer of another owner: the value's records may point into their own
// buffer (octets, texts and nested values follow the elements there), and
// only those pointers, found by the value's type, are moved along.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "plxaccess.h"

namespace brxlink {

// Copies source whole into target (of source's size) and moves every
// pointer into source that the layout of count elements of type names to
// the same offset of target; every other byte, whatever its value, is
// copied as it stands. False, with target zeroed, when type's layout is not
// known (a raw buffer excepted) or the elements and their parts do not lie
// inside source.
bool CopyDecodedValue(PELORIX_DATA_TYPE type, uint32_t count, std::span<const std::byte> source,
                      std::byte* target);

} // namespace brxlink
