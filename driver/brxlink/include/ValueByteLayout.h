// The byte layout of property values: the size of one element of each data
// type that has a fixed size, the unit width of the character strings held
// inline, and where an element holds pointers to nested parts (octet
// strings, DBCS texts, raw encoded values, time-value arrays, the value of a
// time-value, property value or action command, bit-string and
// property-state lists). Deep copies, the clipboard block, property-values
// files and the delivery of values read on a worker thread walk values
// through this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "plxaccess.h"

namespace brxlink {

// No element at all (the type of a nested raw byte area).
constexpr PELORIX_DATA_TYPE kRawBytes = PELORIX_DT_RAW_BUFFER;
// The commands an action list points to; they have no data type of their
// own, so this code is never a value's type.
constexpr PELORIX_DATA_TYPE kActionCommand = -PELORIX_DT_ACTION_LIST;

// Parts may nest no deeper than this (a schedule's values are at depth 2).
constexpr int kMaxNesting = 8;

// Bytes of one element of type, 0 for a type without a fixed size (strings,
// null, types whose layout is not known).
uint32_t FixedValueSize(PELORIX_DATA_TYPE type);

// Bytes of count elements of type at elements, of which no more than room
// may be read: strings end with a zero unit each. None when they do not fit
// or the layout of type is not known.
std::optional<size_t> ElementsExtent(PELORIX_DATA_TYPE type, uint32_t count,
                                     const std::byte* elements, size_t room);

// How the part a pointer leads to is sized.
enum class PartKind : uint8_t {
    // count units of stride bytes, the count (and maybe a capacity) beside
    // the pointer.
    Counted,
    // Octets up to and with a zero octet.
    Text,
    // The elements of an embedded value descriptor, of the descriptor's type.
    Contents,
};

inline constexpr size_t kNoField = SIZE_MAX;

// A pointer inside an element and how its part is sized.
struct NestedSlot {
    PartKind kind;
    size_t pointerAt;
    // Counted: the count; Contents: the descriptor.
    size_t fieldAt = kNoField;
    uint8_t countWidth = 0; // Counted: 2 or 4
    uint32_t stride = 1;    // Counted: bytes of one unit
    PELORIX_DATA_TYPE elementType = kRawBytes;
    // Counted: a capacity in units that must cover the count.
    size_t capacityAt = kNoField;
};

// The pointer slots of one element of type whose bytes start at element.
std::vector<NestedSlot> NestedSlots(PELORIX_DATA_TYPE type, const std::byte* element);

// True when elements of type may hold pointers.
bool HasNestedParts(PELORIX_DATA_TYPE type);

// A part as its element describes it: its bytes, and the elements in it
// that may hold parts of their own.
struct PartShape {
    size_t bytes = 0;
    PELORIX_DATA_TYPE elementType = kRawBytes;
    uint32_t elements = 0;
    uint32_t stride = 0;
};

// The shape of the part that slot of element leads to, its bytes at part
// (null for none), of which no more than room may be read (SIZE_MAX: the
// program's own memory, whose sizes are taken as they stand). None when the
// part does not fit room, a size beside it claims more than room or the
// count exceeds the capacity, or the layout of its values is not known. A
// part of no bytes stands for a null pointer.
std::optional<PartShape> ShapeOfPart(const std::byte* element, const NestedSlot& slot,
                                     const std::byte* part, size_t room);
// Points slot of element at word and writes the part's sizes beside it.
void SetPart(std::byte* element, const NestedSlot& slot, uint64_t word, const PartShape& shape);

uint64_t ReadSlotWord(const std::byte* element, const NestedSlot& slot);
// Points slot of element at word, leaving the sizes beside it as they are.
void WriteSlotWord(std::byte* element, const NestedSlot& slot, uint64_t word);

} // namespace brxlink
