#include "PropertyContents.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "ValueByteLayout.h"

namespace {

constexpr uint32_t kFreshBufferSize = 12288;

std::byte* AllocateBytes(uint32_t size) {
    void* bytes = std::calloc(size == 0 ? 1 : size, 1);
    if (bytes == nullptr)
        throw std::bad_alloc();
    return static_cast<std::byte*>(bytes);
}

// Copies the nested parts of count elements of type at elements into blocks
// owned by owner and points the elements at the copies; a part that cannot
// be measured, or nests too deep, is dropped rather than shared.
void CopyNested(PELORIX_DATA_TYPE type, std::byte* elements, uint32_t count, uint32_t stride,
                std::vector<std::unique_ptr<std::byte[]>>& owner, int depth) {
    if (!brxlink::HasNestedParts(type))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        std::byte* element = elements + size_t{i} * stride;
        for (const brxlink::NestedSlot& slot : brxlink::NestedSlots(type, element)) {
            const auto* source = reinterpret_cast<const std::byte*>(
                static_cast<uintptr_t>(brxlink::ReadSlotWord(element, slot)));
            const std::optional<brxlink::PartShape> shape =
                depth > brxlink::kMaxNesting
                    ? std::nullopt
                    : brxlink::ShapeOfPart(element, slot, source, SIZE_MAX);
            if (!shape || shape->bytes == 0) {
                brxlink::SetPart(element, slot, 0, brxlink::PartShape{});
                continue;
            }
            owner.push_back(std::make_unique<std::byte[]>(shape->bytes));
            std::byte* copy = owner.back().get();
            std::memcpy(copy, source, shape->bytes);
            brxlink::SetPart(element, slot, reinterpret_cast<uintptr_t>(copy), *shape);
            CopyNested(shape->elementType, copy, shape->elements, shape->stride, owner, depth + 1);
        }
    }
}

} // namespace

CPropertyContents::CPropertyContents() : PELORIX_PROPERTY_CONTENTS{} {
    Type = PELORIX_DT_RAW_BUFFER;
    Buffer = AllocateBytes(kFreshBufferSize);
    BufferSize = kFreshBufferSize;
    ElementsNum = 0;
}

CPropertyContents::~CPropertyContents() {
    std::free(Buffer);
}

void CPropertyContents::Free() {
    std::free(Buffer);
    Buffer = nullptr;
    BufferSize = 0;
    m_nested.clear();
}

void CPropertyContents::AdoptNestedParts(std::byte* elements, uint32_t size, uint32_t count) {
    const uint32_t stride = brxlink::FixedValueSize(Type);
    if (stride == 0)
        return;
    CopyNested(Type, elements, std::min(count, size / stride), stride, m_nested, 1);
}

uint32_t CPropertyContents::Assign(uint32_t size, const void* data) {
    // The new bytes and parts are built before the old ones go: data may
    // point into this value's own buffer or parts.
    std::byte* bytes = AllocateBytes(size);
    std::vector<std::unique_ptr<std::byte[]>> old;
    old.swap(m_nested);
    if (data != nullptr) {
        std::memcpy(bytes, data, size);
        // Only the elements: a buffer filled by a read holds their nested
        // parts behind them, and room it did not use.
        AdoptNestedParts(bytes, size, ElementsNum);
    }
    std::free(Buffer);
    Buffer = bytes;
    BufferSize = size;
    return data == nullptr ? 0 : size;
}

void CPropertyContents::Append(uint32_t size, const void* data) {
    std::byte* bytes = AllocateBytes(BufferSize + size);
    if (Buffer != nullptr)
        std::memcpy(bytes, Buffer, BufferSize);
    if (data != nullptr) {
        std::memcpy(bytes + BufferSize, data, size);
        AdoptNestedParts(bytes + BufferSize, size, UINT32_MAX);
    }
    std::free(Buffer);
    Buffer = bytes;
    BufferSize += size;
}

void CPropertyContents::CopyFrom(const PELORIX_PROPERTY_CONTENTS& source) {
    if (&source == this)
        return;
    Type = source.Type;
    ElementsNum = source.ElementsNum;
    Assign(source.BufferSize, source.Buffer);
}

void CPropertyContents::CopyTo(CPropertyContents& target) const {
    target.CopyFrom(*this);
}
