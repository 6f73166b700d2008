/*
 * Packs a property value into a block of fixed size for the clipboard and unpacks it again. A
 * block is a header, the elements behind it and then their nested parts. Encoding copies the
 * nested parts into the block and replaces pointers with offsets from its start, so the block does
 * not depend on the addresses of one process. Decoding checks these offsets in a copy of the block
 * and turns them back into pointers before it hands over the value.
 */
#include "ClipboardBlock.h"

#include <cstring>
#include <vector>

#include "value_layout.h"

namespace dmq {
namespace {

// Byte offsets of the header fields: three of four bytes each, then the two-byte count at 12.
constexpr size_t kTypeAt = 0;
constexpr size_t kPointerAt = 4;
constexpr size_t kSizeAt = 8;
constexpr size_t kCountAt = 12;
constexpr uint32_t kAreaSize = kClipboardValueArea;

// Null and string have no fixed size and are let through by name; other types need one.
bool Pasteable(PELORIX_DATA_TYPE type) {
    return type == PELORIX_DT_NULL || type == PELORIX_DT_STRING || FixedValueSize(type) != 0;
}

// Bytes of count elements of type at area (of room bytes); false when they
// do not fit.
bool ElementBytes(PELORIX_DATA_TYPE type, uint32_t count, const std::byte* area, size_t room,
                  size_t& bytes) {
    if (type == PELORIX_DT_NULL) {
        bytes = 0;
        return true;
    }
    if (type != PELORIX_DT_STRING) {
        bytes = size_t{count} * FixedValueSize(type);
        return bytes <= room;
    }
    bytes = 0;
    // Strings lie one behind the other, each with its zero. For "ab" and "c" bytes becomes 3 and
    // then 5. The search stops at the end of the room, so a string without its zero fails.
    for (uint32_t i = 0; i < count; ++i) {
        const void* end = std::memchr(area + bytes, '\0', room - bytes);
        if (end == nullptr)
            return false;
        bytes = static_cast<size_t>(static_cast<const std::byte*>(end) - area) + 1;
    }
    return true;
}

// Copies the nested parts of count elements at elements (inside block)
// behind used, writing their offsets into the pointer slots.
bool PlaceNested(PELORIX_DATA_TYPE type, size_t elementsAt, uint32_t count, uint32_t stride,
                 ClipboardBlock& block, size_t& used) {
    if (!HasNestedParts(type))
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t elementAt = elementsAt + size_t{i} * stride;
        std::byte* element = block.data() + elementAt;
        for (const NestedSlot& slot : NestedSlots(type, element)) {
            // The elements were copied bytewise, so the slot still holds the pointer into the
            // source value.
            const auto* source = reinterpret_cast<const std::byte*>(
                static_cast<uintptr_t>(ReadSlotWord(element, slot)));
            const uint32_t units = ReadSlotCount(element, slot);
            // Pointer and count are cleared together, so that neither claims a part that is not
            // there.
            if (source == nullptr || units == 0) {
                WriteSlotWord(element, slot, 0);
                WriteSlotCount(element, slot, 0);
                continue;
            }
            const size_t bytes = size_t{units} * slot.stride;
            // Compared with the room left, and used grows only by parts that fit.
            if (bytes > block.size() - used)
                return false;
            const size_t partAt = used;
            std::memcpy(block.data() + partAt, source, bytes);
            used += bytes;
            // With used at 100 and two units of 24 bytes, the part goes to 100, the slot gets 100
            // and used becomes 148.
            WriteSlotWord(block.data() + elementAt, slot, partAt);
            // The copied part may hold pointers itself; its own parts are placed behind it.
            if (!PlaceNested(slot.elementType, partAt, units, slot.stride, block, used))
                return false;
        }
    }
    return true;
}

// Checks every nested offset of count elements at elementsAt of copy and
// turns it into a pointer into copy.
bool ResolveNested(PELORIX_DATA_TYPE type, size_t elementsAt, uint32_t count, uint32_t stride,
                   std::vector<std::byte>& copy) {
    if (!HasNestedParts(type))
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        std::byte* element = copy.data() + elementsAt + size_t{i} * stride;
        for (const NestedSlot& slot : NestedSlots(type, element)) {
            const uint64_t offset = ReadSlotWord(element, slot);
            const uint32_t units = ReadSlotCount(element, slot);
            // Without units the offset is not looked at, only cleared, so no stray number remains
            // as a pointer.
            if (units == 0) {
                WriteSlotWord(element, slot, 0);
                continue;
            }
            const uint64_t bytes = uint64_t{units} * slot.stride;
            // A part may not overlap the header. Testing the offset first keeps the subtraction
            // from wrapping: in 1000 bytes, offset 990 leaves 10, so 20 bytes fail.
            if (offset < kClipboardHeader || offset > copy.size() || bytes > copy.size() - offset)
                return false;
            if (!ResolveNested(slot.elementType, offset, units, slot.stride, copy))
                return false;
            // The pointer is good only as long as copy is neither resized nor destroyed.
            WriteSlotWord(element, slot, reinterpret_cast<uintptr_t>(copy.data() + offset));
        }
    }
    return true;
}

// memcpy works at any alignment. Callers name Field explicitly, because it fixes how many bytes
// are written.
template <typename Field> void Put(ClipboardBlock& block, size_t at, Field field) {
    std::memcpy(block.data() + at, &field, sizeof field);
}

template <typename Field> Field Get(const std::byte* data, size_t at) {
    Field field;
    std::memcpy(&field, data + at, sizeof field);
    return field;
}

} // namespace

// On failure the block is all zero, never partly filled.
bool EncodeClipboardBlock(const PELORIX_PROPERTY_CONTENTS& value, ClipboardBlock& block) {
    block.fill(std::byte{0});
    if (!Pasteable(value.Type) || value.BufferSize > kAreaSize)
        return false;
    const auto* bytes = static_cast<const std::byte*>(value.Buffer);
    size_t elementBytes = 0;
    if (bytes == nullptr && value.Type != PELORIX_DT_NULL)
        return false;
    if (bytes != nullptr &&
        !ElementBytes(value.Type, value.ElementsNum, bytes, value.BufferSize, elementBytes))
        return false;
    Put<int32_t>(block, kTypeAt, value.Type);
    // No address goes into the block, and the size below is that of the whole area, not of the
    // bytes used. DecodeClipboardBlock reads neither.
    Put<uint32_t>(block, kPointerAt, 0);
    Put<uint32_t>(block, kSizeAt, kAreaSize);
    Put<uint16_t>(block, kCountAt, value.ElementsNum);
    if (elementBytes != 0)
        std::memcpy(block.data() + kClipboardHeader, bytes, elementBytes);
    size_t used = kClipboardHeader + elementBytes;
    if (PlaceNested(value.Type, kClipboardHeader, value.ElementsNum, FixedValueSize(value.Type),
                    block, used))
        return true;
    block.fill(std::byte{0});
    return false;
}

// value is changed only after all checks have passed.
bool DecodeClipboardBlock(const std::byte* data, size_t size, CPropertyContents& value) {
    if (data == nullptr || size != kClipboardBlockSize)
        return false;
    const auto type = Get<int32_t>(data, kTypeAt);
    const auto count = Get<uint16_t>(data, kCountAt);
    if (!Pasteable(type))
        return false;
    size_t elementBytes = 0;
    if (!ElementBytes(type, count, data + kClipboardHeader, kAreaSize, elementBytes))
        return false;
    // The input is const and its offsets have to be overwritten, so the work is done on a copy.
    std::vector<std::byte> copy(data, data + size);
    if (!ResolveNested(type, kClipboardHeader, count, FixedValueSize(type), copy))
        return false;
    value.Type = type;
    value.ElementsNum = count;
    // Has to run while copy is alive, since nested pointers in the elements lead into it.
    value.Assign(static_cast<uint32_t>(elementBytes), copy.data() + kClipboardHeader);
    return true;
}

} // namespace dmq
