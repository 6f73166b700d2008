// Constructed data types described once as a sequence or a choice of fields:
// the decoder, the encoder and the decoded size follow from the description.
// Every field is coded by the row of its data type and lies at a fixed
// offset of the record, so the records of these types have a fixed size.
#pragma once

#include "apil_codec.h"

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
    uint16_t presenceOffset = 0; // of the flag or mask in the record
    uint32_t bit = 0;            // of the mask
    uint32_t limit = 0;          // largest unsigned the encoder takes (0: any)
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
constexpr Field limited(Field f, uint32_t limit) {
    f.limit = limit;
    return f;
}

struct Sequence {
    int32_t code;
    uint32_t size;
    std::span<const Field> fields;
};

// The pseudo code of a recipient process, coded only inside a COV
// subscription.
constexpr int32_t kRecipientProcess = -1000;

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

APIL_RV decode_sequence(const Sequence& s, const uint8_t* in, uint32_t avail, uint32_t* consumed,
                        int32_t* type, ApilCursor* dest);
APIL_RV encode_sequence(const Sequence& s, ApilSource* src, uint8_t* out, uint32_t capacity,
                        uint32_t* written);

APIL_RV decode_choice(const Choice& c, const uint8_t* in, uint32_t avail, uint32_t* consumed,
                      int32_t* type, ApilCursor* dest);
APIL_RV encode_choice(const Choice& c, ApilSource* src, uint8_t* out, uint32_t capacity,
                      uint32_t* written);
uint32_t choice_size(const Choice& c, const uint8_t* in, uint32_t avail);

// The codec of a data type: a row of the table or one of the types coded
// only inside service parameters.
const ApilDatatypeOps* find_codec(int32_t code);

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
