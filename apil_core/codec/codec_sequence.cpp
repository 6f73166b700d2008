// The engine behind described sequences and choices: fields are read into a
// record of fixed size and written from it, each by the codec of its type.
#include "codec_sequence.h"

#include "codec_io.h"

#include <cstring>

namespace apil {

namespace {

// Relies on the data type codes of the primitives forming one unbroken range; any code outside it,
// the negative pseudo codes included, counts as constructed.
constexpr bool is_primitive(int32_t code) {
    return code >= PELORIX_DT_NULL && code <= PELORIX_DT_OBJECT_ID;
}

// TRUE when the tag at `in` begins the field: its context tag (an opening
// tag when enclosed), or the application tag of a primitive field. A
// constructed field without a tag of its own checks its tags itself.
bool starts_field(const Field& f, const uint8_t* in, uint32_t avail) {
    Tag t;
    // A tag that cannot be read, as at the end of the input, makes the field absent rather than
    // malformed; decode_fields then decides whether absence is allowed.
    if (read_tag(in, avail, &t) != APIL_RV_OK)
        return false;
    if (f.number == kApplicationField) {
        // A primitive code holds its application tag number above the low four bits, so a code of
        // 0x20 would match tag 2. For a constructed type any readable tag is enough, so an
        // optional field of that kind is absent only when no tag can be read.
        return !is_primitive(f.code) ||
               (!is_context(t) && tag_number(t) == static_cast<uint32_t>(f.code) >> 4);
    }
    if (!is_context(t) || tag_number(t) != f.number || is_closing(t))
        return false;
    // The two forms must agree: an opening tag 3 does not begin a plain context field 3, nor does
    // a plain tag 3 begin an enclosed one.
    return f.enclosed == is_opening(t);
}

// Expects starts_field to have accepted the tag at `in`. An enclosed field takes its opening tag,
// value and closing tag; otherwise the field's codec reads the tag itself.
APIL_RV decode_field(const Field& f, const uint8_t* in, uint32_t avail, uint8_t* record,
                     uint32_t size, uint32_t* used) {
    uint32_t at = 0;
    if (f.enclosed) {
        Tag t;
        read_tag(in, avail, &t); // starts_field has read it already
        at = t.size;
    }
    // The codec writes straight into the record at the field's offset and gets only the room from
    // there to the record's end.
    ApilCursor field{record + f.offset, size - f.offset};
    uint32_t n = 0;
    APIL_RV rv = find_codec(f.code)->decode(in + at, avail - at, &n, nullptr, &field);
    if (rv != APIL_RV_OK)
        return rv;
    at += n;
    if (f.enclosed) {
        rv = read_closing(in + at, avail - at, f.number, &n);
        at += n;
    }
    *used = at;
    return rv;
}

// Runs before the field is decoded. An index that is present needs no mark, since its decoded
// value fills the same four octets that -1 would.
void mark_presence(const Field& f, uint8_t* record, bool present) {
    if (f.presence == Presence::Index && !present) {
        const int32_t absent = -1;
        std::memcpy(record + f.offset, &absent, sizeof absent);
    } else if (f.presence == Presence::Flag) {
        record[f.presenceOffset] = present;
    } else if (f.presence == Presence::Mask && present) {
        // Several fields can share one mask word, so the bit is added to what is there. Absent
        // fields clear nothing, which is why the caller must pass a zeroed record.
        uint32_t mask;
        std::memcpy(&mask, record + f.presenceOffset, sizeof mask);
        mask |= f.bit;
        std::memcpy(record + f.presenceOffset, &mask, sizeof mask);
    }
}

// The encoder's counterpart of mark_presence, reading the same index, flag or mask. A field that
// is always there needs no mark.
bool is_present(const Field& f, const uint8_t* record) {
    uint32_t word;
    switch (f.presence) {
    case Presence::Index:
        std::memcpy(&word, record + f.offset, sizeof word);
        return static_cast<int32_t>(word) != -1;
    case Presence::Flag:
        return record[f.presenceOffset] != 0;
    case Presence::Mask:
        std::memcpy(&word, record + f.presenceOffset, sizeof word);
        return (word & f.bit) != 0;
    case Presence::Always:
        break;
    }
    return true;
}

APIL_RV encode_field(const Field& f, const uint8_t* record, uint32_t size, Output& o) {
    // A `high` of 0 switches the check off, and `low` with it. The limits apply to a u32 at the
    // field's offset, and the check comes before any output is written.
    if (f.high != 0) {
        uint32_t value;
        std::memcpy(&value, record + f.offset, sizeof value);
        if (value < f.low || value > f.high)
            return f.refusal;
    }
    if (f.enclosed && !o.opening(f.number))
        return APIL_RV_TOO_SMALL;
    // Inside an enclosing pair the value keeps its application tag, as the pair already carries
    // the context number. Otherwise the number goes into the high four bits: 3 gives 0x30 combined
    // with IO_TAG_CONTEXT.
    const uint8_t tag = f.number == kApplicationField || f.enclosed
                            ? APIL_APPLICATION_TAG
                            : static_cast<uint8_t>(f.number << 4 | IO_TAG_CONTEXT);
    ApilSource field{record + f.offset, size - f.offset};
    const APIL_RV rv = o.run(find_codec(f.code)->encode, &field, tag);
    if (rv != APIL_RV_OK)
        return rv;
    if (f.enclosed && !o.closing(f.number))
        return APIL_RV_TOO_SMALL;
    return APIL_RV_OK;
}

// The alternative a tag selects, or the catch-all field with the tag's
// number; FALSE when the choice has neither.
bool select_decoded(const Choice& c, const uint8_t* in, uint32_t avail, Field* field,
                    uint32_t* selector) {
    // The first match wins, so an alternative with a constructed type and no context tag, which
    // accepts any readable tag, has to come after the others.
    for (const Alternative& a : c.alternatives) {
        if (starts_field(a.field, in, avail)) {
            *field = a.field;
            *selector = a.selector;
            return true;
        }
    }
    Tag t;
    if (c.other == nullptr || read_tag(in, avail, &t) != APIL_RV_OK || !is_context(t) ||
        is_opening(t) || is_closing(t))
        return false;
    *field = *c.other;
    // Only the copy gets the tag's number; the shared description stays as it is.
    field->number = static_cast<uint8_t>(tag_number(t));
    *selector = tag_number(t);
    return true;
}

// Finds the field by the record's selector, where select_decoded goes by the tag; listed
// alternatives come before the catch-all here too.
bool select_encoded(const Choice& c, uint32_t selector, Field* field) {
    for (const Alternative& a : c.alternatives) {
        if (a.selector == selector) {
            *field = a.field;
            return true;
        }
    }
    // The catch-all's selector becomes the context tag number, and encode_field has four bits for
    // it, of which 15 is the mark of an extended number. So 14 is the highest accepted.
    if (c.other == nullptr || selector >= 15)
        return false;
    *field = *c.other;
    field->number = static_cast<uint8_t>(selector);
    return true;
}

} // namespace

// Fields must come in the order of the description, since each is tested only against the tag at
// the current position. Octets left after the last field are no error here; `used` tells the
// caller where the fields ended.
APIL_RV decode_fields(std::span<const Field> fields, const uint8_t* in, uint32_t avail,
                      uint8_t* record, uint32_t size, uint32_t* used) {
    uint32_t at = 0;
    for (const Field& f : fields) {
        const bool present = starts_field(f, in + at, avail - at);
        mark_presence(f, record, present);
        if (!present) {
            if (f.presence == Presence::Always)
                return APIL_RV_MALFORMED;
            // The position stays put, so the same tag is tried against the next field.
            continue;
        }
        uint32_t n = 0;
        const APIL_RV rv = decode_field(f, in + at, avail - at, record, size, &n);
        if (rv != APIL_RV_OK)
            return rv;
        at += n;
    }
    *used = at;
    return APIL_RV_OK;
}

// Writes the present fields in the order of the description, the order decode_fields needs to read
// them back.
APIL_RV encode_fields(std::span<const Field> fields, const uint8_t* record, uint32_t size,
                      Output& o) {
    for (const Field& f : fields) {
        if (!is_present(f, record))
            continue;
        const APIL_RV rv = encode_field(f, record, size, o);
        if (rv != APIL_RV_OK)
            return rv;
    }
    return APIL_RV_OK;
}

// Builds the record locally and places it only after every field has decoded, so a malformed field
// leaves no partial record at the destination. The description's size must not exceed
// kMaxDescribedRecord.
APIL_RV decode_sequence(const Sequence& s, const uint8_t* in, uint32_t avail, uint32_t* consumed,
                        int32_t* type, ApilCursor* dest) {
    // Zeroed because presence masks are only added to, and so that absent fields have a defined
    // value.
    uint8_t record[kMaxDescribedRecord] = {};
    uint32_t used = 0;
    const APIL_RV rv = decode_fields(s.fields, in, avail, record, s.size, &used);
    if (rv != APIL_RV_OK)
        return rv;
    return place_record(dest, record, s.size, used, s.code, consumed, type);
}

APIL_RV encode_sequence(const Sequence& s, ApilSource* src, uint8_t* out, uint32_t capacity,
                        uint32_t* written) {
    // The whole fixed record must be there, even if its optional fields are marked absent.
    if (src->next == nullptr || src->avail < s.size)
        return APIL_RV_SOURCE_SHORT;
    Output o(out, capacity);
    const APIL_RV rv = encode_fields(s.fields, src->next, s.size, o);
    if (rv != APIL_RV_OK)
        return rv;
    return finish_encode(src, s.size, o, written);
}

// One tag picks the alternative, whose value is decoded behind the selector into a record of fixed
// size. The presence setting of an alternative's field is not used.
APIL_RV decode_choice(const Choice& c, const uint8_t* in, uint32_t avail, uint32_t* consumed,
                      int32_t* type, ApilCursor* dest) {
    // Tested before the alternatives, because one with a constructed type and no context tag would
    // also accept a null. It takes one input octet and yields no record.
    if (c.nullAllowed && is_null(in, avail))
        return finish_decode(dest, 0, 0, 1, PELORIX_DT_NULL, consumed, type);
    Field field;
    uint32_t selector = 0;
    if (!select_decoded(c, in, avail, &field, &selector)) {
        // Separates a readable tag that the choice does not know, which gets the description's own
        // result, from input without a valid tag.
        Tag t;
        return read_tag(in, avail, &t) == APIL_RV_OK ? c.unknownDecoded : APIL_RV_MALFORMED;
    }
    uint8_t record[kMaxDescribedRecord] = {};
    // The selector sits at offset 0, so the fields of the alternatives have to lie after its four
    // octets.
    std::memcpy(record, &selector, sizeof selector);
    uint32_t used = 0;
    const APIL_RV rv = decode_field(field, in, avail, record, c.size, &used);
    if (rv != APIL_RV_OK)
        return rv;
    return place_record(dest, record, c.size, used, c.code, consumed, type);
}

// The selector alone decides what is written; the rest of the record is read only through the
// chosen field, whose limits encode_field still checks.
APIL_RV encode_choice(const Choice& c, ApilSource* src, uint8_t* out, uint32_t capacity,
                      uint32_t* written) {
    if (src->next == nullptr || src->avail < c.size)
        return APIL_RV_SOURCE_SHORT;
    uint32_t selector;
    std::memcpy(&selector, src->next, sizeof selector);
    Field field;
    if (!select_encoded(c, selector, &field))
        return c.unknownEncoded;
    Output o(out, capacity);
    const APIL_RV rv = encode_field(field, src->next, c.size, o);
    if (rv != APIL_RV_OK)
        return rv;
    return finish_encode(src, c.size, o, written);
}

// Uses the same null test as decode_choice, so that the two agree on when there is no record.
// Other tags are not checked: an unknown one still gives the full size, and the decoder is what
// refuses it.
uint32_t choice_size(const Choice& c, const uint8_t* in, uint32_t avail) {
    return c.nullAllowed && is_null(in, avail) ? 0 : c.size;
}

} // namespace apil
