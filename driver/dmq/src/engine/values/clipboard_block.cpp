/*
 * Packs a property value into a block of fixed size and reads it back. Encoding flattens the value
 * behind a small header, turning nested pointers into offsets from the block's start. Decoding
 * takes type and count from the header and lets UnflattenValue check the offsets, so both sides
 * must use the same origin, kClipboardHeader.
 */
#include "ClipboardBlock.h"

#include <cstring>
#include <vector>

#include "ValueBlock.h"

namespace dmq {
namespace {

constexpr size_t kTypeAt = 0;
constexpr size_t kPointerAt = 4;
constexpr size_t kSizeAt = 8;
constexpr size_t kCountAt = 12;
constexpr uint32_t kAreaSize = kClipboardValueArea;

template <typename Field> void Put(ClipboardBlock& block, size_t at, Field field) {
    std::memcpy(block.data() + at, &field, sizeof field);
}

template <typename Field> Field Get(const std::byte* data, size_t at) {
    Field field;
    std::memcpy(&field, data + at, sizeof field);
    return field;
}

} // namespace

bool EncodeClipboardBlock(const PELORIX_PROPERTY_CONTENTS& value, ClipboardBlock& block) {
    // Clears the block first, so the unused rest of the area carries no stray memory to the
    // clipboard.
    block.fill(std::byte{0});
    std::vector<std::byte> bytes;
    // Offsets count from the start of the block, header included.
    if (value.BufferSize > kAreaSize || !FlattenValue(value, kAreaSize, kClipboardHeader, bytes))
        return false;
    Put<int32_t>(block, kTypeAt, value.Type);
    Put<uint32_t>(block, kPointerAt, 0);
    Put<uint32_t>(block, kSizeAt, kAreaSize);
    Put<uint16_t>(block, kCountAt, value.ElementsNum);
    if (!bytes.empty())
        std::memcpy(block.data() + kClipboardHeader, bytes.data(), bytes.size());
    return true;
}

bool DecodeClipboardBlock(const std::byte* data, size_t size, CPropertyContents& value) {
    // Only the exact size passes, which keeps the header reads and the span below inside data.
    if (data == nullptr || size != kClipboardBlockSize)
        return false;
    const auto type = Get<int32_t>(data, kTypeAt);
    const auto count = Get<uint16_t>(data, kCountAt);
    return UnflattenValue(type, count, std::span(data + kClipboardHeader, kAreaSize),
                          kClipboardHeader, value);
}

} // namespace dmq
