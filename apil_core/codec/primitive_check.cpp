// The well-formedness rules of single application-tagged primitives
// (clause 20.2 of ANSI/ASHRAE 135), used to tell a run of primitives from a
// value that can only be passed on raw.
#include <cstddef>

#include "value_classes.h"

namespace {

// Header of an application tag: the content length and where it starts.
bool read_header(const uint8_t* v, uint32_t avail, uint32_t& content, uint32_t& header) {
    // The low three bits hold the length itself up to 4, so 0x44 announces four content octets
    // after a one-octet header.
    uint32_t lvt = v[0] & 0x07;
    header = 1;
    if (lvt < 5) {
        content = lvt;
        return true;
    }
    // The value 5 moves the length to the next octet. Values 6 and 7 mark opening and closing
    // tags, which have no place in an application tag.
    if (lvt != 5 || avail < 2)
        return false;
    uint8_t first = v[1];
    if (first < 254) {
        header = 2;
        content = first;
        return true;
    }
    // A first length octet of 254 announces a two-octet length and 255 a four-octet one, making
    // the header 4 or 6 octets long.
    uint32_t n = first == 254 ? 2 : 4;
    if (avail < 2 + n)
        return false;
    // The length is big-endian: 75 FE 01 00 gives a content of 256 and a header of 4. Four octets
    // just fill the 32 bits, so no bits are lost.
    content = 0;
    for (uint32_t i = 0; i < n; ++i)
        content = content << 8 | v[2 + i];
    header = 2 + n;
    return true;
}

// Only the shortest form passes: 05 and a lone 00 are accepted, 00 05 is not.
bool unsigned_ok(const uint8_t* c, uint32_t n) {
    return n >= 1 && n <= 4 && (n == 1 || c[0] != 0x00);
}

bool signed_ok(const uint8_t* c, uint32_t n) {
    if (n < 1 || n > 4)
        return false;
    if (n == 1)
        return true;
    // A leading octet is redundant when it merely repeats the sign bit of the next one. Thus 00 7F
    // and FF 80 are refused, while 00 80 (128) and FF 7F (-129) need both octets.
    bool redundant_zero = c[0] == 0x00 && (c[1] & 0x80) == 0;
    bool redundant_ones = c[0] == 0xFF && (c[1] & 0x80) != 0;
    return !redundant_zero && !redundant_ones;
}

// Empty content passes, so an empty string is well formed.
bool no_zero_octet(const uint8_t* c, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (c[i] == 0)
            return false;
    return true;
}

// Double-byte text: the code page, then no zero octet, and every octet with
// its top bit set leads a pair.
bool dbcs_ok(const uint8_t* c, uint32_t n) {
    if (n < 2)
        return false;
    // The scan starts behind the two code page octets, which may themselves be zero.
    for (uint32_t i = 2; i < n; ++i) {
        if (c[i] == 0)
            return false;
        if (c[i] & 0x80) {
            // A lead octet needs a nonzero partner within the content; the partner is then skipped
            // so that it is not taken for a lead itself.
            if (i + 1 >= n || c[i + 1] == 0)
                return false;
            ++i;
        }
    }
    return true;
}

bool no_zero_unit(const uint8_t* c, uint32_t n, uint32_t unit) {
    // Checking for whole units first keeps c[i + k] below within the content.
    if (n % unit != 0)
        return false;
    for (uint32_t i = 0; i < n; i += unit) {
        bool zero = true;
        for (uint32_t k = 0; k < unit; ++k)
            zero = zero && c[i + k] == 0;
        if (zero)
            return false;
    }
    return true;
}

// The first content octet names the character set and must be there before it is read. kApilAnyTag
// also serves as the wildcard for charset.
bool text_ok(const uint8_t* c, uint32_t n, int32_t charset) {
    if (n < 1 || c[0] > 5 || (charset != kApilAnyTag && c[0] != charset))
        return false;
    switch (c[0]) {
    case 1:
        return dbcs_ok(c + 1, n - 1);
    case 3:
        return no_zero_unit(c + 1, n - 1, 4);
    case 4:
        return no_zero_unit(c + 1, n - 1, 2);
    default:
        return no_zero_octet(c + 1, n - 1);
    }
}

// The first octet counts the unused bits of the last one, so it stays below 8 and must be 0 when
// no bit octets follow. Eleven octets allow at most 80 bits.
bool bits_ok(const uint8_t* c, uint32_t n) {
    return n >= 1 && n <= 11 && c[0] < 8 && (n > 1 || c[0] == 0);
}

bool field_ok(uint8_t v, uint8_t low, uint8_t high) {
    return v == kApilUnspecified || (v >= low && v <= high);
}

// The year octet c[0] is not checked, as every value is acceptable there.
bool date_ok(const uint8_t* c, uint32_t n) {
    return n == 4 && field_ok(c[1], 1, 14) && field_ok(c[2], 1, 32) && field_ok(c[3], 1, 7);
}

bool time_ok(const uint8_t* c, uint32_t n) {
    return n == 4 && field_ok(c[0], 0, 23) && field_ok(c[1], 0, 59) && field_ok(c[2], 0, 59) &&
           field_ok(c[3], 0, 99);
}

// Null and boolean do not reach this switch, because ApilCheckPrimitive settles them from the tag
// octet alone.
bool content_ok(uint8_t tag, const uint8_t* c, uint32_t n, int32_t charset) {
    switch (tag) {
    case PLX_TAG_UNSIGNED:
    case PLX_TAG_ENUMERATED:
        return unsigned_ok(c, n);
    case PLX_TAG_SIGNED:
        return signed_ok(c, n);
    case PLX_TAG_REAL:
    case PLX_TAG_OBJECT_IDENTIFIER:
        return n == 4;
    case PLX_TAG_DOUBLE:
        return n == 8;
    case PLX_TAG_OCTET_STRING:
        return true;
    case PLX_TAG_CHARACTER_STRING:
        return text_ok(c, n, charset);
    case PLX_TAG_BIT_STRING:
        return bits_ok(c, n);
    case PLX_TAG_DATE:
        return date_ok(c, n);
    case PLX_TAG_TIME:
        return time_ok(c, n);
    default:
        return false;
    }
}

} // namespace

// Returns the octets the primitive takes, or -1. Octets after it are allowed, so a caller can step
// through a run by adding each result to its position.
int32_t ApilCheckPrimitive(const uint8_t* value, uint32_t length, int32_t tag, int32_t charset) {
    if (value == nullptr || length == 0 || (value[0] & 0x08) != 0)
        return -1;
    const uint8_t number = value[0] >> 4;
    if (number > PLX_TAG_OBJECT_IDENTIFIER || (tag != kApilAnyTag && number != tag))
        return -1;
    if (number == PLX_TAG_NULL)
        return value[0] == 0x00 ? 1 : -1;
    // A boolean keeps its value in the length bits, so 0x10 and 0x11 are complete in one octet;
    // reading a header would take 0x11 for one content octet.
    if (number == PLX_TAG_BOOLEAN)
        return (value[0] & 0x07) <= 1 ? 1 : -1;
    uint32_t content = 0, header = 0;
    // read_header never reports more header than there are octets, so the subtraction cannot wrap,
    // whereas header + content could for a huge announced length.
    if (!read_header(value, length, content, header) || content > length - header)
        return -1;
    if (!content_ok(number, value + header, content, charset))
        return -1;
    return static_cast<int32_t>(header + content);
}
