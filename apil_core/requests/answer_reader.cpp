// The answer reader over the tag codec's cursor.
#include "answer_reader.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "apil_rv.h"

#include "device_table.h"
#include "tag_lengths.h"

// Reads single tagged elements from an answer by moving a cursor of next and avail. ApilNextIs
// only looks at the next octet; the readers test the tag and the octets left before they move on,
// so optional fields can be probed first and read afterwards. Composite readers such as
// ApilReadErrorPair chain the simple ones and can fail with the cursor already past their first
// elements, so a failed read should end the decoding.
bool ApilNextIs(const IO_READER& r, uint32_t n, uint8_t form) {
    // The high four bits are the tag number, 0x08 marks context class and the low three bits give
    // length or form. For n = 3, 0x39 is a one-octet value, 0x3E an opening and 0x3F a closing
    // tag. Number 15 is excluded because those bits then announce a tag number in the next octet.
    return r.avail > 0 && n < 15 && (r.next[0] & 0xF8) == (n << 4 | 0x08) &&
           (form == 0 ? (r.next[0] & 0x07) < 6 : (r.next[0] & 0x07) == form);
}

namespace {

// The readers' values may be fields of packed records: each is written
// whole, by copy.
template <typename T> bool read_integer(IO_READER& r, uint16_t tag, T* value) {
    // The integer is decoded into an aligned local. The copy to value happens even on failure, so
    // only the return value tells whether it counts.
    T read = 0;
    const BOOLEAN is_signed = std::is_signed_v<T> ? TRUE : FALSE;
    const bool ok = IoGetAnyInteger(&r, sizeof read, &read, tag, is_signed) != FALSE;
    std::memcpy(value, &read, sizeof read);
    return ok;
}

} // namespace

bool ApilReadContextUnsigned(IO_READER& r, uint32_t n, uint32_t* value) {
    return read_integer(r, IO_CONTEXT_TAG(n), value);
}

bool ApilReadContextSigned(IO_READER& r, uint32_t n, int32_t* value) {
    return read_integer(r, IO_CONTEXT_TAG(n), value);
}

bool ApilReadContextBoolean(IO_READER& r, uint32_t n, uint8_t* value) {
    if (r.avail < 2 || r.next[0] != static_cast<uint8_t>(n << 4 | 0x08 | 1) || r.next[1] > 1)
        return false;
    *value = r.next[1];
    r.next += 2;
    r.avail -= 2;
    return true;
}

bool ApilReadContextReal(IO_READER& r, uint32_t n, double* value) {
    if (r.avail < 5 || r.next[0] != static_cast<uint8_t>(n << 4 | 0x08 | 4))
        return false;
    // Big-endian IEEE single: with n = 2 the octets 2C 41 48 00 00 give 12.5.
    const uint32_t bits = uint32_t{r.next[1]} << 24 | uint32_t{r.next[2]} << 16 |
                          uint32_t{r.next[3]} << 8 | r.next[4];
    const double read = std::bit_cast<float>(bits);
    std::memcpy(value, &read, sizeof read);
    r.next += 5;
    r.avail -= 5;
    return true;
}

bool ApilReadOptionalIndex(IO_READER& r, uint32_t n, int32_t* index) {
    constexpr uint32_t kLargestIndex = 0x7FFFFFFF;
    // Stored before anything is read, so an absent index and a rejected one both leave -1; the
    // return value separates them.
    const int32_t none = -1;
    std::memcpy(index, &none, sizeof none);
    if (!ApilNextIs(r, n))
        return true;
    uint32_t v = 0;
    if (!ApilReadContextUnsigned(r, n, &v) || v > kLargestIndex)
        return false;
    const auto read = static_cast<int32_t>(v);
    std::memcpy(index, &read, sizeof read);
    return true;
}

bool ApilReadEnumerated(IO_READER& r, uint32_t* value) {
    return read_integer(r, IO_TAG_ENUMERATED, value);
}

bool ApilReadContextObjectId(IO_READER& r, uint32_t n, PELORIX_OBJECT_ID* id) {
    if (r.avail < 5 || r.next[0] != static_cast<uint8_t>(n << 4 | 0x08 | 4))
        return false;
    ApilUnpackObjectId(r.next + 1, id);
    r.next += 5;
    r.avail -= 5;
    return true;
}

bool ApilReadOpening(IO_READER& r, uint32_t n) {
    if (!ApilNextIs(r, n, 6))
        return false;
    ++r.next;
    --r.avail;
    return true;
}

bool ApilReadClosing(IO_READER& r, uint32_t n) {
    if (!ApilNextIs(r, n, 7))
        return false;
    ++r.next;
    --r.avail;
    return true;
}

bool ApilTakeApplication(IO_READER& r, uint8_t number, uint32_t most, const uint8_t** at) {
    uint32_t content = 0;
    const uint32_t header = r.avail > 0 && (r.next[0] >> 4) == number && (r.next[0] & 0x08) == 0
                                ? ApilTagHeaderLength(r.next, r.avail, &content)
                                : 0;
    // Testing content against most first keeps the sum header + content from wrapping on a huge
    // claimed length. The pointer handed out is to the tag octet, not to the content.
    if (header == 0 || content > most || header + content > r.avail)
        return false;
    *at = r.next;
    r.next += header + content;
    r.avail -= header + content;
    return true;
}

bool ApilReadEnclosed(IO_READER& r, uint32_t n, const uint8_t** value, uint32_t* length) {
    if (!ApilNextIs(r, n, 6))
        return false;
    // The length covers both tags, one octet each: 3E, two octets, 3F is 4 in all and yields a
    // length of 2. An empty pair yields 0.
    uint32_t whole = ApilElementLength(r.next, r.avail);
    if (whole < 2)
        return false;
    *value = r.next + 1;
    *length = whole - 2;
    r.next += whole;
    r.avail -= whole;
    return true;
}

APIL_RV ApilReadErrorPair(IO_READER& r, PELORIX_ERROR_TYPE* error) {
    uint32_t error_class = 0, error_code = 0;
    if (!ApilReadOpening(r, 0) || !ApilReadEnumerated(r, &error_class) ||
        !ApilReadEnumerated(r, &error_code) || !ApilReadClosing(r, 0))
        return APIL_RV_MALFORMED;
    // The caller's record changes only once both values and the closing tag have been read.
    error->Class = error_class;
    error->Code = error_code;
    return APIL_RV_OK;
}
