// Lengths of encoded elements read from their tags: a primitive's header and
// content, a constructed element from its opening tag to the matching
// closing tag. Every result lies within the octets given; 0 means the
// element does not.
#pragma once

#include <cstdint>

// Octets of the tag header at `in` (1 to 7), its content length in *content;
// 0 when the header does not fit.
uint32_t ApilTagHeaderLength(const uint8_t* in, uint32_t avail, uint32_t* content);

// Octets of the whole element at `in`, nested tags included.
uint32_t ApilElementLength(const uint8_t* in, uint32_t avail);

inline bool ApilIsOpeningTag(uint8_t octet) {
    return (octet & 0x0F) == 0x0E;
}
inline bool ApilIsClosingTag(uint8_t octet) {
    return (octet & 0x0F) == 0x0F;
}
