// Conversion between the store's UTF-8 strings and the UTF-16LE octets that
// registry text uses for the string types written in hex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plxreg {

// Octets that are not valid UTF-8 map to U+DC80..U+DCFF and come back
// unchanged, so every octet string survives the round trip.
std::vector<uint8_t> utf8_to_utf16le(std::string_view text);
// A lone surrogate outside U+DC80..U+DCFF becomes U+FFFD; an odd last octet
// is dropped (callers check the length first).
std::string utf16le_to_utf8(const uint8_t* octets, size_t size);

} // namespace plxreg
