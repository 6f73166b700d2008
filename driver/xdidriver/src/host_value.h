// The host's value buffer of a tag, by the tag's host type: 16-bit values
// (types 0, 1 and 6) in bytes 2 and 3 with bytes 0 and 1 untouched, floats
// (3) and 32-bit integers (4, 5) in bytes 0 to 3, texts (7) zero-terminated
// within the buffer's capacity.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "brx_host.h"

namespace xdi {

// A device's number as an integer: NaN gives 0, the rest saturates to the
// i32 range, then truncates toward zero.
int32_t SaturatedInt(double value);

// Stores a number by the tag's type; false (buffer untouched) when the
// buffer cannot hold it. Type 2 and unknown types store nothing.
bool StoreNumber(const XDI_TAG_IO& io, double value);
// Stores a text cut to the buffer's capacity.
bool StoreText(const XDI_TAG_IO& io, const char* text);

// What the host wrote into the buffer: a number for numeric types, the text
// for text tags.
struct HostValue {
    bool isText = false;
    double number = 0;
    std::string text;
};
std::optional<HostValue> TakeHostValue(const XDI_TAG_IO& io);

} // namespace xdi
