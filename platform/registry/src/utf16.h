// Conversion between the store's UTF-8 strings and the UTF-16LE octets that
// registry text uses for the string types written in hex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plxreg {

// Octets that are not valid UTF-8 map to U+DC80..U+DCFF and come back
// unchanged, so every octet string survives the round trip. With
// keep_surrogates, the three-octet form of a surrogate (as
// utf16le_to_utf8 writes it with keep_surrogates) becomes that one unit.
std::vector<uint8_t> utf8_to_utf16le(std::string_view text, bool keep_surrogates = false);
// A lone surrogate outside U+DC80..U+DCFF becomes U+FFFD, or with
// keep_surrogates its own three-octet form, so that a whole file written
// back is the file read; an odd last octet is dropped (callers check the
// length first, or keep it).
std::string utf16le_to_utf8(const uint8_t* octets, size_t size, bool keep_surrogates = false);

} // namespace plxreg
