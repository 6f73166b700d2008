// The tag codec, after clause 20.2 of ANSI/ASHRAE 135: tag octet
// with tag number, class and length/value/type field; extended tag numbers
// (20.2.1.2); extended lengths (20.2.1.3.1); minimal integers (20.2.4, 20.2.5);
// character strings with a character-set octet (20.2.9); bit strings with an
// unused-bits octet (20.2.10).
#include "util_tagcodec.h"

#include <array>
#include <cstring>

namespace {

// Turns values into tagged octets and back. The writers hand octets one at a time to the writer's
// callback and start with IoPutTag. Most readers go through read_tag, which moves a cursor over
// octets in memory, and a CursorGuard puts that cursor back when a read fails. Both directions
// share one tag word: the tag number shifted left by four, over the class bit and three length
// bits. A failed write does not take back octets already sent, and string readers return pointers
// into the input rather than copies.
constexpr uint32_t kMaxTagNumber = 254;      // 255 is reserved (20.2.1.2)
constexpr uint8_t kExtendedTagNumber = 0xF0; // tag-number field 15
constexpr uint8_t kExtendedLength = 5;       // L/V/T 5: a length octet follows
constexpr uint8_t kLength16 = 254;
constexpr uint8_t kLength32 = 255;
constexpr uint8_t kCharsetAnsiX34 = 0;

BOOLEAN put_octet(IO_WRITER* w, uint8_t octet) {
    return w->write(w, &octet, 1);
}

// Stops at the first octet the callback refuses. With count 0 it succeeds without touching octets,
// which is what lets the string writers pass a null pointer for an empty string.
BOOLEAN put_octets(IO_WRITER* w, const uint8_t* octets, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (!put_octet(w, octets[i]))
            return FALSE;
    return TRUE;
}

// One octet from the cursor; the cursor moves only on success.
bool take(IO_READER* r, uint8_t* octet) {
    if (r->avail == 0 || r->next == nullptr)
        return false;
    *octet = *r->next++;
    --r->avail;
    return true;
}

// A big-endian number of n octets (n = 2 or 4).
bool take_be(IO_READER* r, unsigned n, uint32_t* value) {
    // A failure after the first octet leaves the cursor part-way through the number, so the
    // callers rely on the guard to restore it.
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
        uint8_t o;
        if (!take(r, &o))
            return false;
        v = (v << 8) | o;
    }
    *value = v;
    return true;
}

// The content of a tag: length octets, available behind the cursor.
bool take_content(IO_READER* r, uint32_t length, const uint8_t** content) {
    // The length comes from the input and can be as large as 2^32 - 1, so it is compared with
    // avail before next is moved and avail reduced; otherwise avail would wrap.
    if (length > r->avail)
        return false;
    *content = r->next;
    r->next += length;
    r->avail -= length;
    return true;
}

// The tag word and length, with the cursor moved past the tag; the caller
// restores the cursor on failure.
bool read_tag(IO_READER* r, uint16_t* tag_out, uint32_t* length_out) {
    uint8_t first;
    if (!take(r, &first))
        return false;
    uint16_t tag = first;
    if ((first >> 4) == 0x0F) {
        uint8_t number;
        if (!take(r, &number) || number == 0xFF)
            return false;
        // The octets F9 C8 give (0xC8 << 4) | 9 = 0xC89: context tag 200 with length 1.
        tag = static_cast<uint16_t>((number << 4) | (first & 0x0F));
    }
    // This test has to come before the length is decoded: in a BOOLEAN word such as 0x15 the low
    // bits would otherwise ask for a length octet.
    if (tag == IO_TAG_NULL || (tag >= 0x10 && tag <= 0x17) || (tag & 0x0E) == 0x0E) {
        // Application NULL, application BOOLEAN (value in bits 0 to 2), and
        // context opening and closing tags: no length.
        *tag_out = tag;
        *length_out = 0;
        return true;
    }
    // These bits are cleared in the word handed back, so callers compare with one word per type:
    // 0x21 and 0x22 both come out as 0x20.
    const uint8_t lvt = tag & 0x07;
    uint32_t length;
    if (lvt < kExtendedLength) {
        length = lvt;
    } else if (lvt == kExtendedLength) {
        uint8_t ext;
        if (!take(r, &ext))
            return false;
        // Values up to 253 are the length itself. After 254 two octets follow, so FE 01 2C is 300;
        // after 255 there are four.
        if (ext < kLength16)
            length = ext;
        else if (!take_be(r, ext == kLength16 ? 2 : 4, &length))
            return false;
    } else {
        // L/V/T 6 or 7 in an application tag: not an encoding of clause 20.
        return false;
    }
    *tag_out = static_cast<uint16_t>(tag & ~0x07u);
    *length_out = length;
    return true;
}

// Restores the cursor unless the operation succeeded.
class CursorGuard {
public:
    // Copies the whole reader, so the guard must be made before the first octet is taken.
    explicit CursorGuard(IO_READER* r) : reader_(r), saved_(*r) {}
    ~CursorGuard() {
        if (!kept_)
            *reader_ = saved_;
    }
    // Called last, once the outputs are set; it returns TRUE so that a reader can end with it.
    BOOLEAN keep() {
        kept_ = true;
        return TRUE;
    }
    // A copy would have its own kept_ flag and could rewind the cursor after the original had kept
    // it.
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    IO_READER* reader_;
    IO_READER saved_;
    bool kept_ = false;
};

// A tag with the expected word and a content of at least min_length octets
// that are all available.
bool read_content(IO_READER* r, uint16_t expected, uint32_t min_length, uint32_t* length,
                  const uint8_t** content) {
    uint16_t tag;
    // The order matters: tag and length are set only when read_tag succeeds, and the content is
    // taken only after both have passed their checks.
    return read_tag(r, &tag, length) && tag == expected && *length >= min_length &&
           take_content(r, *length, content);
}

} // namespace

extern "C" {

BOOLEAN IoPutTag(IO_WRITER* writer, uint16_t tag, uint32_t length) {
    if (writer == nullptr || writer->write == nullptr)
        return FALSE;
    const uint32_t number = tag >> 4;
    if (number > kMaxTagNumber)
        return FALSE;
    // Seven octets are the longest tag: two for an extended number, then 255 and four length
    // octets.
    std::array<uint8_t, 7> out{};
    size_t n = 0;
    // The length bits are ORed in, so they must be clear in tag when length is not 0. Word 0x20
    // with length 300 gives 25 FE 01 2C.
    uint8_t first = static_cast<uint8_t>((tag & 0xFF) | (length < 5 ? length : 5));
    if (number >= 15) {
        out[n++] = static_cast<uint8_t>(first | kExtendedTagNumber);
        out[n++] = static_cast<uint8_t>(number);
    } else {
        out[n++] = first;
    }
    if (length >= 5 && length <= 253) {
        out[n++] = static_cast<uint8_t>(length);
    } else if (length >= 254 && length <= 0xFFFF) {
        out[n++] = kLength16;
        out[n++] = static_cast<uint8_t>(length >> 8);
        out[n++] = static_cast<uint8_t>(length);
    } else if (length > 0xFFFF) {
        out[n++] = kLength32;
        for (int shift = 24; shift >= 0; shift -= 8)
            out[n++] = static_cast<uint8_t>(length >> shift);
    }
    return put_octets(writer, out.data(), static_cast<uint32_t>(n));
}

BOOLEAN IoPutAnyInteger(IO_WRITER* writer, uint32_t n, const void* value, uint16_t tag,
                        BOOLEAN is_signed) {
    if (writer == nullptr || writer->write == nullptr || n == 0 || value == nullptr)
        return FALSE;
    const auto* le = static_cast<const uint8_t*>(value);
    // The value is read as little-endian, so its sign is in the last octet. Leading octets equal
    // to fill carry no information and are dropped.
    const uint8_t fill = (is_signed && (le[n - 1] & 0x80)) ? 0xFF : 0x00;
    uint32_t len = n;
    // Stopping at one octet keeps a zero as a single 00.
    while (len > 1 && le[len - 1] == fill)
        --len;
    // A signed value whose remaining top octet reads with the other sign keeps
    // one fill octet (20.2.5: two's complement in the fewest octets).
    if (is_signed && len < n && ((le[len - 1] ^ fill) & 0x80))
        ++len;
    if (!IoPutTag(writer, tag, len))
        return FALSE;
    for (uint32_t i = len; i-- > 0;)
        if (!put_octet(writer, le[i]))
            return FALSE;
    return TRUE;
}

BOOLEAN IoPutAsciiStr(IO_WRITER* writer, uint32_t length, const char* chars) {
    // The tag's length includes the character-set octet, and for this value length + 1 would wrap
    // to 0.
    if (length == 0xFFFFFFFFu || (chars == nullptr && length != 0))
        return FALSE;
    if (!IoPutTag(writer, IO_TAG_CHARACTER_STRING, length + 1) ||
        !put_octet(writer, kCharsetAnsiX34))
        return FALSE;
    return put_octets(writer, reinterpret_cast<const uint8_t*>(chars), length);
}

BOOLEAN IoPutOctetStr(IO_WRITER* writer, uint32_t length, const uint8_t* octets) {
    if (octets == nullptr && length != 0)
        return FALSE;
    if (!IoPutTag(writer, IO_TAG_OCTET_STRING, length))
        return FALSE;
    return put_octets(writer, octets, length);
}

// count is in octets, not bits: 12 bits are count 2 with unused_bits 4, under a tag of length 3.
BOOLEAN IoPutBitStr(IO_WRITER* writer, uint32_t count, uint8_t unused_bits, const uint8_t* bits) {
    if (count == 0xFFFFFFFFu || (bits == nullptr && count != 0))
        return FALSE;
    if (!IoPutTag(writer, IO_TAG_BIT_STRING, count + 1) || !put_octet(writer, unused_bits))
        return FALSE;
    return put_octets(writer, bits, count);
}

// Reads only the tag; whether length octets of content really follow is left to the caller.
BOOLEAN IoGetTag(IO_READER* reader, uint16_t* tag, uint32_t* length) {
    if (reader == nullptr || tag == nullptr || length == nullptr)
        return FALSE;
    CursorGuard guard(reader);
    uint16_t t;
    uint32_t l;
    if (!read_tag(reader, &t, &l))
        return FALSE;
    *tag = t;
    *length = l;
    return guard.keep();
}

BOOLEAN IoGetBoolean(IO_READER* reader, uint8_t* value) {
    if (reader == nullptr || value == nullptr)
        return FALSE;
    CursorGuard guard(reader);
    uint16_t tag;
    uint32_t length;
    // read_tag lets 0x12 to 0x17 through as BOOLEAN words, but only 0x10 and 0x11 hold a value.
    if (!read_tag(reader, &tag, &length) || (tag != 0x10 && tag != 0x11))
        return FALSE;
    *value = static_cast<uint8_t>(tag & 0x01);
    return guard.keep();
}

BOOLEAN IoGetAnyInteger(IO_READER* reader, uint32_t n, void* value, uint16_t tag,
                        BOOLEAN is_signed) {
    if (reader == nullptr || value == nullptr || n == 0)
        return FALSE;
    CursorGuard guard(reader);
    uint32_t length;
    const uint8_t* content;
    // A content wider than n is refused before value is touched, even if its leading octets are
    // only zeros.
    if (!read_content(reader, tag, 1, &length, &content) || length > n)
        return FALSE;
    const uint8_t fill = (is_signed && (content[0] & 0x80)) ? 0xFF : 0x00;
    auto* le = static_cast<uint8_t*>(value);
    for (uint32_t i = 0; i < length; ++i)
        le[i] = content[length - 1 - i];
    // Sign extension: the content FF 7F read into four octets becomes 7F FF FF FF, which is -129.
    std::memset(le + length, fill, n - length);
    return guard.keep();
}

BOOLEAN IoGetAsciiStr(IO_READER* reader, uint32_t* length, const char** chars) {
    if (reader == nullptr || length == nullptr || chars == nullptr)
        return FALSE;
    CursorGuard guard(reader);
    uint32_t len;
    const uint8_t* content;
    // The minimum of 1 guarantees that content[0] exists. The characters returned have no NUL
    // after them, so they must be used with the length.
    if (!read_content(reader, IO_TAG_CHARACTER_STRING, 1, &len, &content) ||
        content[0] != kCharsetAnsiX34)
        return FALSE;
    *length = len - 1;
    *chars = reinterpret_cast<const char*>(content + 1);
    return guard.keep();
}

BOOLEAN IoGetOctetStr(IO_READER* reader, uint32_t* length, const uint8_t** octets) {
    if (reader == nullptr || length == nullptr || octets == nullptr)
        return FALSE;
    CursorGuard guard(reader);
    uint32_t len;
    const uint8_t* content;
    if (!read_content(reader, IO_TAG_OCTET_STRING, 0, &len, &content))
        return FALSE;
    *length = len;
    *octets = content;
    return guard.keep();
}

BOOLEAN IoGetBitStr(IO_READER* reader, uint32_t* count, uint8_t* unused_bits,
                    const uint8_t** bits) {
    if (reader == nullptr || count == nullptr || bits == nullptr)
        return FALSE;
    CursorGuard guard(reader);
    uint32_t len;
    const uint8_t* content;
    if (!read_content(reader, IO_TAG_BIT_STRING, 1, &len, &content))
        return FALSE;
    if (unused_bits != nullptr)
        *unused_bits = content[0];
    *count = len - 1;
    *bits = content + 1;
    return guard.keep();
}

// The reason is a bare octet without a tag. No guard is needed, because take moves the cursor only
// when it succeeds.
BOOLEAN IoGetRejectOrAbortReason(IO_READER* reader, uint8_t* reason) {
    if (reader == nullptr || reason == nullptr)
        return FALSE;
    uint8_t octet;
    if (!take(reader, &octet))
        return FALSE;
    *reason = octet;
    return TRUE;
}

} // extern "C"
