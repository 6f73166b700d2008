// The byte layout of property values: the size of one element of each data
// type that has a fixed size, and where an element holds pointers to nested
// parts (time-value arrays, value buffers, bit-string and property-state
// lists). Deep copies and the clipboard block walk values through this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plxaccess.h"

namespace dmq {

// No element at all (the type of a nested raw byte area).
constexpr PELORIX_DATA_TYPE kRawBytes = PELORIX_DT_RAW_BUFFER;

// Bytes of one element of type, 0 for a type without a fixed size (strings,
// null, types without an editor).
uint32_t FixedValueSize(PELORIX_DATA_TYPE type);

// A pointer inside an element and the part it leads to: count units of
// stride bytes, each an element of elementType (kRawBytes for plain bytes).
struct NestedSlot {
    size_t pointerAt;
    size_t countAt;
    uint8_t countWidth; // 2 or 4
    uint32_t stride;
    PELORIX_DATA_TYPE elementType;
};

// The pointer slots of one element of type whose bytes start at element.
std::vector<NestedSlot> NestedSlots(PELORIX_DATA_TYPE type, const std::byte* element);

// True when elements of type may hold pointers.
bool HasNestedParts(PELORIX_DATA_TYPE type);

uint32_t ReadSlotCount(const std::byte* element, const NestedSlot& slot);
void WriteSlotCount(std::byte* element, const NestedSlot& slot, uint32_t count);
uint64_t ReadSlotWord(const std::byte* element, const NestedSlot& slot);
void WriteSlotWord(std::byte* element, const NestedSlot& slot, uint64_t word);

} // namespace dmq
