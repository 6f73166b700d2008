// The clipboard block of a property value: a fixed-size header and the
// value bytes, with nested parts placed behind the elements and each
// nested pointer written as its offset from the start of the block. Any
// program can put such a block on the clipboard, so pasting checks it whole
// before anything is taken from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "PropertyContents.h"

namespace dmq {

constexpr size_t kClipboardValueArea = 12288;
constexpr size_t kClipboardHeader = 14;
constexpr size_t kClipboardBlockSize = kClipboardHeader + kClipboardValueArea;
constexpr const char* kClipboardMimeType = "application/x-CF_BACNET_PROPERTY_VALUE";

using ClipboardBlock = std::array<std::byte, kClipboardBlockSize>;

// False when the value with its nested parts does not fit the area or its
// type cannot be pasted.
bool EncodeClipboardBlock(const PELORIX_PROPERTY_CONTENTS& value, ClipboardBlock& block);
// False, with value untouched, when the block fails a check: its size, a
// known type, the elements and every nested part inside the area.
bool DecodeClipboardBlock(const std::byte* data, size_t size, CPropertyContents& value);

} // namespace dmq
