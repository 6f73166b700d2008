#include "value_relocation.h"

#include <cstring>

#include "ValueByteLayout.h"

namespace brxlink {
namespace {

// The buffer a value was decoded into and the one it moves to.
struct Move {
    std::span<const std::byte> source;
    std::byte* target;

    bool Inside(uint64_t word) const {
        const auto first = reinterpret_cast<uintptr_t>(source.data());
        return word >= first && word - first <= source.size();
    }
    size_t OffsetOf(uint64_t word) const {
        return static_cast<size_t>(word - reinterpret_cast<uintptr_t>(source.data()));
    }
};

// A part whose own elements hold no pointers needs no walk: its bytes
// moved with the rest.
bool PartMayHoldPointers(const NestedSlot& slot) {
    switch (slot.kind) {
    case PartKind::Text:
        return false;
    case PartKind::Counted:
        return HasNestedParts(slot.elementType);
    case PartKind::Contents:
        return true;
    }
    return true;
}

// Moves the pointers of count elements of type at elementsAt of the source
// and, through them, those of every nested part.
bool MovePointers(const Move& move, PELORIX_DATA_TYPE type, size_t elementsAt, uint32_t count,
                  uint32_t stride, int depth) {
    if (!HasNestedParts(type))
        return true;
    if (depth > kMaxNesting)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = elementsAt + size_t{i} * stride;
        const std::byte* element = move.source.data() + at;
        for (const NestedSlot& slot : NestedSlots(type, element)) {
            const uint64_t word = ReadSlotWord(element, slot);
            // Null, or memory the decoder did not take from this buffer.
            if (!move.Inside(word))
                continue;
            const size_t partAt = move.OffsetOf(word);
            WriteSlotWord(move.target + at, slot,
                          reinterpret_cast<uintptr_t>(move.target + partAt));
            if (!PartMayHoldPointers(slot))
                continue;
            const std::optional<PartShape> shape = ShapeOfPart(
                element, slot, move.source.data() + partAt, move.source.size() - partAt);
            if (!shape || !MovePointers(move, shape->elementType, partAt, shape->elements,
                                        shape->stride, depth + 1))
                return false;
        }
    }
    return true;
}

// Values without pointers (raw octets, strings, records of a fixed layout)
// move as they are; a type whose layout is not known might hold pointers
// that cannot be found, so it is refused.
bool Relocate(const Move& move, PELORIX_DATA_TYPE type, uint32_t count) {
    if (!HasNestedParts(type))
        return type == PELORIX_DT_RAW_BUFFER || ElementsExtent(type, 0, nullptr, 0).has_value();
    if (!ElementsExtent(type, count, move.source.data(), move.source.size()))
        return false;
    return MovePointers(move, type, 0, count, FixedValueSize(type), 1);
}

} // namespace

bool CopyDecodedValue(PELORIX_DATA_TYPE type, uint32_t count, std::span<const std::byte> source,
                      std::byte* target) {
    if (source.empty())
        return true;
    std::memcpy(target, source.data(), source.size());
    if (Relocate({source, target}, type, count))
        return true;
    std::memset(target, 0, source.size());
    return false;
}

} // namespace brxlink
