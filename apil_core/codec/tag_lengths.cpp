// Element lengths from tags (clause 20.2.1 of ANSI/ASHRAE 135).
#include "tag_lengths.h"

namespace {

// A tag number field of 15 means that the real number is in the next octet, so the length
// information starts one octet later.
constexpr uint8_t kExtendedNumber = 0xF0;
constexpr uint32_t kMaxNesting = 64;

// An application boolean carries its value in the length field.
bool is_application_boolean(uint8_t octet) {
    return (octet & 0xF8) == 0x10;
}

} // namespace

uint32_t ApilTagHeaderLength(const uint8_t* in, uint32_t avail, uint32_t* content) {
    if (avail == 0)
        return 0;
    uint32_t at = (in[0] & kExtendedNumber) == kExtendedNumber ? 2 : 1;
    if (avail < at)
        return 0;
    uint32_t lvt = in[0] & 0x07;
    // In these tags the low bits are not a longer length: 0x3E is an opening tag and 0x11 a
    // boolean true, both without content.
    if (lvt < 5 || ApilIsOpeningTag(in[0]) || ApilIsClosingTag(in[0]) ||
        is_application_boolean(in[0])) {
        *content = lvt < 5 && !is_application_boolean(in[0]) ? lvt : 0;
        return at;
    }
    if (avail < at + 1)
        return 0;
    uint8_t first = in[at++];
    if (first < 254) {
        *content = first;
        return at;
    }
    uint32_t n = first == 254 ? 2 : 4;
    if (avail < at + n)
        return 0;
    uint32_t value = 0;
    for (uint32_t i = 0; i < n; ++i)
        value = value << 8 | in[at + i];
    *content = value;
    return at + n;
}

// Depth rises and falls with the tags until it is back at 0. For 3E 21 05 3F, the position moves
// to 1, 3 and 4, and the result is 4.
uint32_t ApilElementLength(const uint8_t* in, uint32_t avail) {
    uint32_t at = 0, depth = 0;
    do {
        uint32_t content = 0;
        uint32_t header = ApilTagHeaderLength(in + at, avail - at, &content);
        // The header lies within the remaining octets, so the subtraction cannot wrap.
        if (header == 0 || content > avail - at - header)
            return 0;
        const uint8_t octet = in[at];
        if (ApilIsOpeningTag(octet)) {
            if (++depth > kMaxNesting)
                return 0;
        } else if (ApilIsClosingTag(octet)) {
            if (depth == 0)
                return 0;
            --depth;
        }
        at += header + content;
    } while (depth > 0 && at < avail);
    // Input that ends inside an open element gives 0.
    return depth == 0 ? at : 0;
}
