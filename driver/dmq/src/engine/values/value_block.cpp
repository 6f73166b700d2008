#include "ValueBlock.h"

#include <cstring>

#include "ValueByteLayout.h"

namespace dmq {
namespace {

using namespace brxlink;

// Appends the nested parts of count elements at elementsAt of out behind
// what it holds, writing their offsets into the pointer slots.
bool PlaceNested(PELORIX_DATA_TYPE type, size_t elementsAt, uint32_t count, uint32_t stride,
                 std::vector<std::byte>& out, size_t limit, uint64_t origin, int depth) {
    if (!HasNestedParts(type))
        return true;
    if (depth > kMaxNesting)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t elementAt = elementsAt + size_t{i} * stride;
        // The slots are read before out grows, which moves its bytes.
        for (const NestedSlot& slot : NestedSlots(type, out.data() + elementAt)) {
            const auto* source = reinterpret_cast<const std::byte*>(
                static_cast<uintptr_t>(ReadSlotWord(out.data() + elementAt, slot)));
            const std::optional<PartShape> shape =
                ShapeOfPart(out.data() + elementAt, slot, source, SIZE_MAX);
            if (!shape || shape->bytes > limit - out.size())
                return false;
            if (shape->bytes == 0) {
                SetPart(out.data() + elementAt, slot, 0, *shape);
                continue;
            }
            const size_t partAt = out.size();
            out.insert(out.end(), source, source + shape->bytes);
            SetPart(out.data() + elementAt, slot, origin + partAt, *shape);
            if (!PlaceNested(shape->elementType, partAt, shape->elements, shape->stride, out, limit,
                             origin, depth + 1))
                return false;
        }
    }
    return true;
}

// Checks every nested offset of count elements at elementsAt of copy and
// turns it into a pointer into copy. Parts lie one after another in the
// order they are met, each behind everything met before (from claimed on),
// so no part overlaps another or the elements.
bool ResolveNested(PELORIX_DATA_TYPE type, size_t elementsAt, uint32_t count, uint32_t stride,
                   std::vector<std::byte>& copy, uint64_t origin, size_t& claimed, int depth) {
    if (!HasNestedParts(type))
        return true;
    if (depth > kMaxNesting)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::byte* element = copy.data() + elementsAt + size_t{i} * stride;
        for (const NestedSlot& slot : NestedSlots(type, element)) {
            const uint64_t offset = ReadSlotWord(element, slot);
            // An empty part stands for a null pointer, whatever its word: a
            // text without bytes is named by a zero word.
            const std::optional<PartShape> empty = ShapeOfPart(element, slot, nullptr, 0);
            if (slot.kind == PartKind::Text ? offset == 0 : empty.has_value()) {
                SetPart(element, slot, 0, empty.value_or(PartShape{}));
                continue;
            }
            if (offset < origin + claimed || offset - origin > copy.size())
                return false;
            const auto partAt = static_cast<size_t>(offset - origin);
            const std::optional<PartShape> shape =
                ShapeOfPart(element, slot, copy.data() + partAt, copy.size() - partAt);
            if (!shape)
                return false;
            claimed = partAt + shape->bytes;
            if (!ResolveNested(shape->elementType, partAt, shape->elements, shape->stride, copy,
                               origin, claimed, depth + 1))
                return false;
            SetPart(element, slot, reinterpret_cast<uintptr_t>(copy.data() + partAt), *shape);
        }
    }
    return true;
}

} // namespace

bool KnownValueLayout(PELORIX_DATA_TYPE type) {
    return type >= PELORIX_DT_NULL && ElementsExtent(type, 0, nullptr, 0).has_value();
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
    const std::optional<size_t> elementBytes =
        ElementsExtent(type, value.ElementsNum, elements, value.BufferSize);
    if (!elementBytes || *elementBytes > limit)
        return false;
    bytes.assign(elements, elements + *elementBytes);
    if (PlaceNested(type, 0, value.ElementsNum, FixedValueSize(type), bytes, limit, origin, 1))
        return true;
    bytes.clear();
    return false;
}

bool UnflattenValue(PELORIX_DATA_TYPE type, uint32_t count, std::span<const std::byte> bytes,
                    uint64_t origin, CPropertyContents& value) {
    if (!KnownValueLayout(type))
        return false;
    const std::optional<size_t> elementBytes =
        ElementsExtent(type, count, bytes.data(), bytes.size());
    if (!elementBytes)
        return false;
    std::vector<std::byte> copy(bytes.begin(), bytes.end());
    size_t claimed = *elementBytes;
    if (!ResolveNested(type, 0, count, FixedValueSize(type), copy, origin, claimed, 1))
        return false;
    value.Type = type;
    value.ElementsNum = static_cast<WORD>(count);
    value.Assign(static_cast<uint32_t>(*elementBytes), copy.data());
    return true;
}

} // namespace dmq
