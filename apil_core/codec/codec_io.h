// Reading and writing of the tags and bodies every codec shares: tags read
// with their whole content bounds-checked, encoders' output with its
// capacity, and the two ends of a destination cursor.
#pragma once

#include "apil_codec.h"
#include "util_tagcodec.h"

namespace apil {

// One tag as read: its tag word (number, class, and the boolean value or
// opening/closing marks), its content and the octets header and content
// take together.
struct Tag {
    uint16_t word;
    uint32_t length;
    const uint8_t* content;
    uint32_t size;
};

constexpr uint16_t kContext = IO_TAG_CONTEXT;

inline uint32_t tag_number(const Tag& t) {
    return t.word >> 4;
}
inline bool is_context(const Tag& t) {
    return (t.word & kContext) != 0;
}
inline bool is_opening(const Tag& t) {
    return (t.word & 0x0F) == IO_OPENING_TAG(0);
}
inline bool is_closing(const Tag& t) {
    return (t.word & 0x0F) == IO_CLOSING_TAG(0);
}

// Reads the tag at `in` and checks that its content lies within `avail`.
APIL_RV read_tag(const uint8_t* in, uint32_t avail, Tag* tag);

// Reads a value tag: an application tag of `number` or any context tag
// that is not an opening or closing tag.
APIL_RV read_value_tag(const uint8_t* in, uint32_t avail, uint32_t number, Tag* tag);

// Reads the opening or closing tag `number`.
APIL_RV read_opening(const uint8_t* in, uint32_t avail, uint32_t number, uint32_t* used);
APIL_RV read_closing(const uint8_t* in, uint32_t avail, uint32_t number, uint32_t* used);

// Reads an application tag of `number`.
APIL_RV read_application_tag(const uint8_t* in, uint32_t avail, uint32_t number, Tag* tag);

// TRUE when the octet at `in` is an application null.
inline bool is_null(const uint8_t* in, uint32_t avail) {
    return avail > 0 && in[0] == 0x00;
}

// The tag word an encoder writes: the application tag `number`, or the
// context tag octet it was given.
inline uint16_t tag_word(uint8_t tag, uint32_t number) {
    return tag == APIL_APPLICATION_TAG ? static_cast<uint16_t>(number << 4)
                                       : static_cast<uint16_t>(tag & 0xF8);
}

// An encoder's output: octets go behind what was written while they fit.
struct Output {
    IO_WRITER writer;
    uint8_t* out;
    uint32_t capacity;
    uint32_t used;

    Output(uint8_t* o, uint32_t cap);
    bool put(const uint8_t* octets, uint32_t count);
    bool put(uint8_t octet) { return put(&octet, 1); }
    bool tag(uint16_t word, uint32_t length) { return IoPutTag(&writer, word, length) != 0; }
    bool integer(uint32_t value, uint16_t word, bool is_signed) {
        return IoPutAnyInteger(&writer, sizeof value, &value, word, is_signed) != 0;
    }
    // Runs an encoder behind what was written and keeps what it wrote.
    APIL_RV run(ApilEncodeOp encode, ApilSource* src, uint8_t tag) {
        uint32_t n = 0;
        const APIL_RV rv = encode(src, out + used, capacity - used, &n, tag);
        used += rv == APIL_RV_OK ? n : 0;
        return rv;
    }
    // Writes the elements of a descriptor behind what was written.
    APIL_RV contents(const PELORIX_PROPERTY_CONTENTS& value) {
        uint32_t n = 0;
        const APIL_RV rv = ApilEncodeValue(&value, out + used, capacity - used, &n);
        used += rv == APIL_RV_OK ? n : 0;
        return rv;
    }
    bool opening(uint32_t number) { return put(static_cast<uint8_t>(number << 4 | 0x0E)); }
    bool closing(uint32_t number) { return put(static_cast<uint8_t>(number << 4 | 0x0F)); }
};

// Ends an encoder: stores what was written and advances the source past the
// record when a written place is given.
APIL_RV finish_encode(ApilSource* src, uint32_t record, const Output& o, uint32_t* written);

// Ends a decoder that wrote `front` octets at the cursor and `back` at its
// end: reports consumed and type, and advances the cursor when a consumed
// place is given.
APIL_RV finish_decode(ApilCursor* dest, uint32_t front, uint32_t back, uint32_t used, int32_t code,
                      uint32_t* consumed, int32_t* type);

// TRUE when the cursor only measures.
inline bool measuring(const ApilCursor* dest) {
    return dest->avail == 0;
}

// Where a body of `size` octets goes: at the end of the available area.
inline uint8_t* body_at_end(const ApilCursor* dest, uint32_t size) {
    return dest->next + dest->avail - size;
}

// Decodes one element of an array or list with its row. Elements follow one
// another at the stride of their records, so a null that stands for a value
// elsewhere (and takes no room) is refused here.
APIL_RV decode_element(const ApilDatatypeOps& row, const uint8_t* in, uint32_t avail,
                       uint32_t* consumed, int32_t* type, ApilCursor* dest);

// Decodes one fixed-size record: measures, or checks room and copies it to
// the front of the cursor.
APIL_RV place_record(ApilCursor* dest, const void* record, uint32_t size, uint32_t used,
                     int32_t code, uint32_t* consumed, int32_t* type);

// Reads a record from the source when it holds `size` octets.
template <typename T> bool take_record(const ApilSource* src, T* record) {
    if (src->next == nullptr || src->avail < sizeof(T))
        return false;
    __builtin_memcpy(record, src->next, sizeof(T));
    return true;
}

} // namespace apil
