// Constructed data types described once as a sequence or a choice of fields:
// the decoder, the encoder and the decoded size follow from the description.
// Every field is coded by the row of its data type and lies at a fixed
// offset of the record, so the records of these types have a fixed size.
#pragma once

#include "apil_codec.h"
#include "codec_io.h"

#include <cstddef>
#include <span>

namespace apil {

// Room for the largest described record.
constexpr uint32_t kMaxDescribedRecord = 64;

// The field has the application tag of its data type, not a context tag.
constexpr uint8_t kApplicationField = 0xFF;

enum class Presence : uint8_t {
    Always,
    Index, // an int32 index: -1 absent
    Flag,  // a u8 presence flag
    Mask,  // a bit of a u32 presence mask
};

struct Field {
    uint8_t number = kApplicationField; // context tag number
    bool enclosed = false;              // between opening and closing tag `number`
    int32_t code = 0;                   // the data type that codes the field
    uint16_t offset = 0;                // of the field in the record
    Presence presence = Presence::Always;
    uint16_t presenceOffset = 0;            // of the flag or mask in the record
    uint32_t bit = 0;                       // of the mask
    uint32_t low = 0;                       // the encoder takes an unsigned from low to high
    uint32_t high = 0;                      // (0: any)
    APIL_RV refusal = APIL_RV_OUT_OF_RANGE; // what it gives for another
};

constexpr Field application(int32_t code, size_t offset) {
    return {kApplicationField, false, code, static_cast<uint16_t>(offset)};
}
constexpr Field context(uint8_t number, int32_t code, size_t offset) {
    return {number, false, code, static_cast<uint16_t>(offset)};
}
constexpr Field enclosed(uint8_t number, int32_t code, size_t offset) {
    return {number, true, code, static_cast<uint16_t>(offset)};
}
// An optional array index: -1 when absent.
constexpr Field array_index(uint8_t number, size_t offset) {
    Field f = context(number, PELORIX_DT_UNSIGNED, offset);
    f.presence = Presence::Index;
    return f;
}
constexpr Field flagged(Field f, size_t flag) {
    f.presence = Presence::Flag;
    f.presenceOffset = static_cast<uint16_t>(flag);
    return f;
}
constexpr Field masked(Field f, size_t mask, uint32_t bit) {
    f.presence = Presence::Mask;
    f.presenceOffset = static_cast<uint16_t>(mask);
    f.bit = bit;
    return f;
}
constexpr Field limited(Field f, uint32_t low, uint32_t high, APIL_RV refusal) {
    f.low = low;
    f.high = high;
    f.refusal = refusal;
    return f;
}

// The codec of a data type: a row of the table or one of the types coded
// only inside service parameters.
const ApilDatatypeOps* find_codec(int32_t code);

struct Sequence {
    int32_t code;
    uint32_t size;
    std::span<const Field> fields;
};

// Pseudo codes of the parts of records coded only inside another type.
constexpr int32_t kRecipientProcess = -1000; // of a COV subscription
constexpr int32_t kErrorPair = -1001;        // error class and code
constexpr int32_t kUnsigned8 = -1002;        // an unsigned in one octet
constexpr int32_t kEventPeriod = -1003;      // the period of a special event
constexpr int32_t kLogDatum = -1004;         // the datum of a log record but an encoded one
constexpr int32_t kCovCriteria = -1005;      // of the change-of-value algorithm

// One alternative of a choice: the value of the record's u32 selector at
// offset 0 and the field it selects.
struct Alternative {
    uint32_t selector;
    Field field;
};

struct Choice {
    int32_t code;
    uint32_t size;
    std::span<const Alternative> alternatives;
    APIL_RV unknownDecoded; // a tag no alternative has
    APIL_RV unknownEncoded; // a selector no alternative has
    const Field* other;     // the field of any other context tag (selector = its number)
    bool nullAllowed;       // an application null decodes to type 0 and nothing
};

// Fields one after the other into and out of a record of `size` octets;
// *used gets the octets the encoded fields took.
APIL_RV decode_fields(std::span<const Field> fields, const uint8_t* in, uint32_t avail,
                      uint8_t* record, uint32_t size, uint32_t* used);
APIL_RV encode_fields(std::span<const Field> fields, const uint8_t* record, uint32_t size,
                      Output& o);

APIL_RV decode_sequence(const Sequence& s, const uint8_t* in, uint32_t avail, uint32_t* consumed,
                        int32_t* type, ApilCursor* dest);
APIL_RV encode_sequence(const Sequence& s, ApilSource* src, uint8_t* out, uint32_t capacity,
                        uint32_t* written);

APIL_RV decode_choice(const Choice& c, const uint8_t* in, uint32_t avail, uint32_t* consumed,
                      int32_t* type, ApilCursor* dest);
APIL_RV encode_choice(const Choice& c, ApilSource* src, uint8_t* out, uint32_t capacity,
                      uint32_t* written);
uint32_t choice_size(const Choice& c, const uint8_t* in, uint32_t avail);

// Where the property of a contained value is found.
constexpr int16_t kFromCaller = -1; // the caller names the object type
constexpr int16_t kNoOwner = -2;    // none: the value stays encoded
constexpr int16_t kWhole = -1;      // no index: the whole property
constexpr int16_t kAlways = -1;     // the value is always there

// A sequence with one contained value between fields of fixed size: the
// value's body goes to the end of the destination. The value may be one
// side of a choice whose other side is `instead`; a selector in the record
// tells which side is there. Value and choice may lie inside an opening and
// closing tag `wrapper`.
struct ValueSequence {
    int32_t code;
    uint32_t size;
    std::span<const Field> before;
    uint8_t wrapper;        // kApplicationField: none
    uint8_t number;         // context tag around the value
    uint16_t valueAt;       // of its PELORIX_PROPERTY_CONTENTS
    int16_t objectTypeAt;   // of the u32 object type, kFromCaller or kNoOwner
    uint16_t propertyAt;    // of the u32 property identifier
    int16_t indexAt;        // of the i32 array index, or kWhole
    int16_t selectorAt;     // kAlways, or the selector's offset
    uint8_t selectorWidth;  // its octets: 1 or 4
    uint32_t selectorValue; // what it holds when the value is there
    std::span<const Field> instead;
    std::span<const Field> after;
};

APIL_RV decode_value_sequence(const ValueSequence& s, uint32_t objectType, const uint8_t* in,
                              uint32_t avail, uint32_t* consumed, int32_t* type, ApilCursor* dest);
uint32_t value_sequence_size(const ValueSequence& s, uint32_t objectType, const uint8_t* in,
                             uint32_t avail);
APIL_RV encode_value_sequence(const ValueSequence& s, ApilSource* src, uint8_t* out,
                              uint32_t capacity, uint32_t* written);

// An element of a list; its decoder and size take the object type the
// element's contained value belongs to.
struct ListElement {
    APIL_RV(*decode)
    (uint32_t objectType, const uint8_t* in, uint32_t avail, uint32_t* consumed, ApilCursor* dest);
    uint32_t (*size)(uint32_t objectType, const uint8_t* in, uint32_t avail);
    ApilEncodeOp encode;
    uint32_t record;
};

// One list of a sequence, after the fields before it.
struct ListPart {
    std::span<const Field> before;
    uint8_t number; // context tag around the list
    const ListElement* element;
    uint16_t itemsAt;   // of the pointer to the element array
    uint16_t countAt;   // of the element count
    uint8_t countWidth; // its octets: 2 or 4
};

// A list element coded by a row or a service type, whatever object the list
// belongs to.
template <int32_t Code>
APIL_RV decode_row_element(uint32_t, const uint8_t* in, uint32_t avail, uint32_t* consumed,
                           ApilCursor* dest) {
    return decode_element(*find_codec(Code), in, avail, consumed, nullptr, dest);
}

template <int32_t Code> uint32_t size_row_element(uint32_t, const uint8_t* in, uint32_t avail) {
    return find_codec(Code)->size(in, avail);
}

template <int32_t Code>
APIL_RV encode_row_element(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                           uint8_t tag) {
    return find_codec(Code)->encode(src, out, capacity, written, tag);
}

template <int32_t Code, typename Record> constexpr ListElement row_element() {
    return {decode_row_element<Code>, size_row_element<Code>, encode_row_element<Code>,
            sizeof(Record)};
}

// A sequence of lists and fields of fixed size: the element arrays and the
// elements' bodies go to the end of the destination.
struct ListSequence {
    int32_t code;
    uint32_t size;
    std::span<const ListPart> parts;
    int16_t objectTypeAt; // of the u32 object type of the elements' values, or -1
    std::span<const Field> after;
};

APIL_RV decode_list_sequence(const ListSequence& s, const uint8_t* in, uint32_t avail,
                             uint32_t* consumed, int32_t* type, ApilCursor* dest);
uint32_t list_sequence_size(const ListSequence& s, const uint8_t* in, uint32_t avail);
APIL_RV encode_list_sequence(const ListSequence& s, ApilSource* src, uint8_t* out,
                             uint32_t capacity, uint32_t* written);

} // namespace apil

// The three operations of a row described by a Sequence or a Choice.
#define APIL_SEQUENCE_ROW(name, description)                                                       \
    APIL_RV decode_##name(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,    \
                          ApilCursor* dest) {                                                      \
        return decode_sequence(description, in, avail, consumed, type, dest);                      \
    }                                                                                              \
    APIL_RV encode_##name(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,     \
                          uint8_t) {                                                               \
        return encode_sequence(description, src, out, capacity, written);                          \
    }                                                                                              \
    uint32_t size_##name(const uint8_t*, uint32_t) {                                               \
        return description.size;                                                                   \
    }

#define APIL_LIST_ROW(name, description)                                                           \
    APIL_RV decode_##name(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,    \
                          ApilCursor* dest) {                                                      \
        return decode_list_sequence(description, in, avail, consumed, type, dest);                 \
    }                                                                                              \
    APIL_RV encode_##name(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,     \
                          uint8_t) {                                                               \
        return encode_list_sequence(description, src, out, capacity, written);                     \
    }                                                                                              \
    uint32_t size_##name(const uint8_t* in, uint32_t avail) {                                      \
        return list_sequence_size(description, in, avail);                                         \
    }

#define APIL_CHOICE_ROW(name, description)                                                         \
    APIL_RV decode_##name(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,    \
                          ApilCursor* dest) {                                                      \
        return decode_choice(description, in, avail, consumed, type, dest);                        \
    }                                                                                              \
    APIL_RV encode_##name(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,     \
                          uint8_t) {                                                               \
        return encode_choice(description, src, out, capacity, written);                            \
    }                                                                                              \
    uint32_t size_##name(const uint8_t* in, uint32_t avail) {                                      \
        return choice_size(description, in, avail);                                                \
    }
