/*
 * Packs a property value whose elements may point to nested parts into one flat run of bytes, and
 * unpacks such a run again. FlattenValue puts the elements first and the nested parts behind them,
 * and replaces the pointers with byte offsets counted from origin. UnflattenValue checks those
 * offsets and turns them back into pointers. Both need the same origin, and the type and element
 * count travel outside the bytes. Element sizes and pointer positions come from value_layout.
 */
#include "ValueBlock.h"

#include <cstring>

#include "value_layout.h"

namespace dmq {
namespace {

// Bytes of count elements of type at area (of room bytes); false when they
// do not fit.
bool ElementBytes(PELORIX_DATA_TYPE type, uint32_t count, const std::byte* area, size_t room,
                  size_t& bytes) {
    if (type == PELORIX_DT_NULL) {
        bytes = 0;
        return true;
    }
    if (type != PELORIX_DT_STRING) {
        // Callers check KnownValueLayout first: a type without a known size would count as zero
        // bytes here and pass.
        bytes = size_t{count} * FixedValueSize(type);
        return bytes <= room;
    }
    // Strings lie back to back with their terminators: for "ab" and "c" the total goes 0, 3, 5. A
    // string without a terminator inside room fails the call.
    bytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const void* end = std::memchr(area + bytes, '\0', room - bytes);
        if (end == nullptr)
            return false;
        bytes = static_cast<size_t>(static_cast<const std::byte*>(end) - area) + 1;
    }
    return true;
}

// Appends the nested parts of count elements at elementsAt of out behind
// what it holds, writing their offsets into the pointer slots.
bool PlaceNested(PELORIX_DATA_TYPE type, size_t elementsAt, uint32_t count, uint32_t stride,
                 std::vector<std::byte>& out, size_t limit, uint64_t origin) {
    if (!HasNestedParts(type))
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t elementAt = elementsAt + size_t{i} * stride;
        // The slots are read before out grows, which moves its bytes.
        for (const NestedSlot& slot : NestedSlots(type, out.data() + elementAt)) {
            // The elements were copied as they are, so the slot still holds the caller's pointer.
            const auto* source = reinterpret_cast<const std::byte*>(
                static_cast<uintptr_t>(ReadSlotWord(out.data() + elementAt, slot)));
            const uint32_t units = ReadSlotCount(out.data() + elementAt, slot);
            if (source == nullptr || units == 0) {
                // Pointer and count are cleared together, so a null pointer with a count does not
                // come back as a part.
                WriteSlotWord(out.data() + elementAt, slot, 0);
                WriteSlotCount(out.data() + elementAt, slot, 0);
                continue;
            }
            const size_t bytes = size_t{units} * slot.stride;
            // The subtraction cannot wrap: FlattenValue checks the elements against limit, and
            // this test does so for the parts.
            if (bytes > limit - out.size())
                return false;
            const size_t partAt = out.size();
            out.insert(out.end(), source, source + bytes);
            // The insert may have moved the buffer, so the element's address is taken anew.
            WriteSlotWord(out.data() + elementAt, slot, origin + partAt);
            // Parts are placed depth first. A 10-byte daily schedule with two 22-byte time values
            // puts them at 10 and 32, and their value buffers start at 54. With origin 100 the
            // schedule's slot holds 110.
            if (!PlaceNested(slot.elementType, partAt, units, slot.stride, out, limit, origin))
                return false;
        }
    }
    return true;
}

// Checks every nested offset of count elements at elementsAt of copy and
// turns it into a pointer into copy.
bool ResolveNested(PELORIX_DATA_TYPE type, size_t elementsAt, uint32_t count, uint32_t stride,
                   std::vector<std::byte>& copy, uint64_t origin) {
    if (!HasNestedParts(type))
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        // The size of copy does not change here, so this pointer stays valid through the
        // recursion.
        std::byte* element = copy.data() + elementsAt + size_t{i} * stride;
        for (const NestedSlot& slot : NestedSlots(type, element)) {
            const uint64_t offset = ReadSlotWord(element, slot);
            const uint32_t units = ReadSlotCount(element, slot);
            if (units == 0) {
                WriteSlotWord(element, slot, 0);
                continue;
            }
            const uint64_t bytes = uint64_t{units} * slot.stride;
            // Comparing differences keeps huge offsets from wrapping. With origin 100 and 62 bytes
            // in copy, offset 110 leaves room for 52 bytes, so a part of 44 passes.
            if (offset < origin || offset - origin > copy.size() ||
                bytes > copy.size() - (offset - origin))
                return false;
            const size_t partAt = static_cast<size_t>(offset - origin);
            if (!ResolveNested(slot.elementType, partAt, units, slot.stride, copy, origin))
                return false;
            WriteSlotWord(element, slot, reinterpret_cast<uintptr_t>(copy.data() + partAt));
        }
    }
    return true;
}

} // namespace

bool KnownValueLayout(PELORIX_DATA_TYPE type) {
    // Null and string also have fixed size 0, so they are named apart from the unknown types.
    return type == PELORIX_DT_NULL || type == PELORIX_DT_STRING || FixedValueSize(type) != 0;
}

bool ValueHoldsPointers(PELORIX_DATA_TYPE type) {
    return HasNestedParts(type);
}

bool FlattenValue(const PELORIX_PROPERTY_CONTENTS& value, size_t limit, uint64_t origin,
                  std::vector<std::byte>& bytes) {
    bytes.clear();
    const PELORIX_DATA_TYPE type = value.Type;
    if (!KnownValueLayout(type))
        return false;
    const auto* elements = static_cast<const std::byte*>(value.Buffer);
    if (elements == nullptr)
        return type == PELORIX_DT_NULL;
    size_t elementBytes = 0;
    if (!ElementBytes(type, value.ElementsNum, elements, value.BufferSize, elementBytes) ||
        elementBytes > limit)
        return false;
    bytes.assign(elements, elements + elementBytes);
    if (PlaceNested(type, 0, value.ElementsNum, FixedValueSize(type), bytes, limit, origin))
        return true;
    // Parts placed before the failure are dropped, so a failed call leaves bytes empty.
    bytes.clear();
    return false;
}

bool UnflattenValue(PELORIX_DATA_TYPE type, uint32_t count, std::span<const std::byte> bytes,
                    uint64_t origin, CPropertyContents& value) {
    if (!KnownValueLayout(type))
        return false;
    size_t elementBytes = 0;
    if (!ElementBytes(type, count, bytes.data(), bytes.size(), elementBytes))
        return false;
    // Resolving overwrites the slots, so it runs on a copy, and value is not touched until the
    // checks have passed.
    std::vector<std::byte> copy(bytes.begin(), bytes.end());
    if (!ResolveNested(type, 0, count, FixedValueSize(type), copy, origin))
        return false;
    value.Type = type;
    value.ElementsNum = static_cast<WORD>(count);
    // The size covers the elements alone; the parts are reached through the pointers. Those lead
    // into copy, which is destroyed on return.
    value.Assign(static_cast<uint32_t>(elementBytes), copy.data());
    return true;
}

} // namespace dmq
