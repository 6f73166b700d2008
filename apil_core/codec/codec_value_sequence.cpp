// Sequences with one contained value: the fields around it decode into the
// record, the value's body into the end of the destination.
#include "codec_contained.h"
#include "codec_sequence.h"

#include <cstring>

namespace apil {

namespace {

// Decodes, sizes and encodes records that hold one contained property value among ordinary fields,
// following a ValueSequence description. Both decoding and sizing start with walk, which fills a
// scratch record, finds where the value begins and measures its body. Decoding then makes a second
// pass over the value alone, once the room is known to suffice, and copies the record out last.
// Encoding goes through the same parts in the same order: fields before, optional wrapper, value
// or substitute, fields after.
uint32_t word_at(const uint8_t* record, size_t at) {
    uint32_t word;
    std::memcpy(&word, record + at, sizeof word);
    return word;
}

// An object type and property no datatype belongs to.
constexpr ValueOwner kNobody{UINT32_MAX, UINT32_MAX, -1};

// Reads the property, and sometimes the object type and index, from the record itself, so the
// fields before the value must already be in it. An index of -1 stands for the whole property.
ValueOwner owner_of(const ValueSequence& s, const uint8_t* record, uint32_t objectType) {
    if (s.objectTypeAt == kNoOwner)
        return kNobody;
    return {s.objectTypeAt == kFromCaller ? objectType : word_at(record, s.objectTypeAt),
            word_at(record, s.propertyAt),
            s.indexAt == kWhole ? -1 : static_cast<int32_t>(word_at(record, s.indexAt))};
}

bool value_there(const ValueSequence& s, const uint8_t* record) {
    if (s.selectorAt == kAlways)
        return true;
    // Cleared first because the selector may be narrower than 32 bits and only selectorWidth
    // octets are copied in.
    uint32_t selector = 0;
    std::memcpy(&selector, record + s.selectorAt, s.selectorWidth);
    return selector == s.selectorValue;
}

bool wrapped(const ValueSequence& s) {
    return s.wrapper != kApplicationField;
}

// What the fields of one encoded value took: the octets, where the contained
// value begins (when there is one) and the octets its body needs.
struct ValueWalk {
    uint32_t used = 0;
    bool hasValue = false;
    uint32_t valueAt = 0;
    uint32_t body = 0;
};

// Only looks ahead and consumes nothing. A tag that can't be read counts as not opening, so the
// error comes up in whatever is tried instead.
bool opens(const uint8_t* in, uint32_t avail, uint32_t number) {
    Tag t;
    return read_tag(in, avail, &t) == APIL_RV_OK && is_opening(t) && tag_number(t) == number;
}

// The value, or what stands instead of it.
APIL_RV walk_choice(const ValueSequence& s, uint32_t objectType, const uint8_t* in, uint32_t avail,
                    uint8_t* record, ValueWalk* w, uint32_t* used) {
    w->hasValue = opens(in, avail, s.number);
    if (!w->hasValue) {
        // A value that is always required has no substitute, so a missing opening tag is an error
        // here and not a sign of the other branch.
        if (s.selectorAt == kAlways)
            return APIL_RV_MALFORMED;
        return decode_fields(s.instead, in, avail, record, s.size, used);
    }
    // The choice shows on the wire only as a tag, so the selector is set here for the caller;
    // value_there tests the same octets when the record is encoded again.
    if (s.selectorAt != kAlways)
        std::memcpy(record + s.selectorAt, &s.selectorValue, s.selectorWidth);
    return measure_contained(owner_of(s, record, objectType), in, avail, s.number, used, &w->body);
}

APIL_RV walk(const ValueSequence& s, uint32_t objectType, const uint8_t* in, uint32_t avail,
             uint8_t* record, ValueWalk* w) {
    uint32_t n = 0;
    APIL_RV rv = decode_fields(s.before, in, avail, record, s.size, &n);
    uint32_t at = n;
    if (rv == APIL_RV_OK && wrapped(s)) {
        rv = read_opening(in + at, avail - at, s.wrapper, &n);
        at += n;
    }
    if (rv != APIL_RV_OK)
        return rv;
    // Taken after the wrapper's opening tag and before the value's own, because decode_contained
    // is given the value's tag number and expects to start at that tag.
    w->valueAt = at;
    rv = walk_choice(s, objectType, in + at, avail - at, record, w, &n);
    at += n;
    if (rv == APIL_RV_OK && wrapped(s)) {
        rv = read_closing(in + at, avail - at, s.wrapper, &n);
        at += n;
    }
    if (rv != APIL_RV_OK)
        return rv;
    rv = decode_fields(s.after, in + at, avail - at, record, s.size, &n);
    w->used = at + n;
    return rv;
}

} // namespace

APIL_RV decode_value_sequence(const ValueSequence& s, uint32_t objectType, const uint8_t* in,
                              uint32_t avail, uint32_t* consumed, int32_t* type, ApilCursor* dest) {
    // Zeroed so that parts which the input leaves out don't hold stray data when the record is
    // copied to the caller.
    uint8_t record[kMaxDescribedRecord] = {};
    ValueWalk w;
    APIL_RV rv = walk(s, objectType, in, avail, record, &w);
    if (rv != APIL_RV_OK)
        return rv;
    if (!measuring(dest)) {
        // The record and the value body share one destination, so both must fit; the size is
        // subtracted only after it is known not to wrap.
        if (dest->avail < s.size || dest->avail - s.size < w.body)
            return APIL_RV_TOO_SMALL;
        if (w.hasValue) {
            PELORIX_PROPERTY_CONTENTS value;
            // The value is decoded through a copy of the cursor, leaving dest where it was.
            // finish_decode then accounts for record and body together.
            ApilCursor area = *dest;
            rv = decode_contained(owner_of(s, record, objectType), in + w.valueAt,
                                  avail - w.valueAt, s.number, &value, &area);
            if (rv != APIL_RV_OK)
                return rv;
            std::memcpy(record + s.valueAt, &value, sizeof value);
        }
        // Copied last, since only now does the record hold the contents descriptor of the decoded
        // value. On an earlier failure no record has been written to the destination.
        std::memcpy(dest->next, record, s.size);
    }
    return finish_decode(dest, s.size, w.body, w.used, s.code, consumed, type);
}

uint32_t value_sequence_size(const ValueSequence& s, uint32_t objectType, const uint8_t* in,
                             uint32_t avail) {
    uint8_t record[kMaxDescribedRecord] = {};
    ValueWalk w;
    return walk(s, objectType, in, avail, record, &w) == APIL_RV_OK ? s.size + w.body : 0;
}

APIL_RV encode_value_sequence(const ValueSequence& s, ApilSource* src, uint8_t* out,
                              uint32_t capacity, uint32_t* written) {
    if (src->next == nullptr || src->avail < s.size)
        return APIL_RV_SOURCE_SHORT;
    const uint8_t* record = src->next;
    Output o(out, capacity);
    APIL_RV rv = encode_fields(s.before, record, s.size, o);
    if (rv != APIL_RV_OK)
        return rv;
    if (wrapped(s) && !o.opening(s.wrapper))
        return APIL_RV_TOO_SMALL;
    // The selector in the record decides between value and substitute. Either one is written
    // inside the wrapper, if there is one, just as walk reads it.
    if (value_there(s, record)) {
        PELORIX_PROPERTY_CONTENTS value;
        std::memcpy(&value, record + s.valueAt, sizeof value);
        rv = encode_contained(value, s.number, o);
    } else {
        rv = encode_fields(s.instead, record, s.size, o);
    }
    if (rv != APIL_RV_OK)
        return rv;
    if (wrapped(s) && !o.closing(s.wrapper))
        return APIL_RV_TOO_SMALL;
    rv = encode_fields(s.after, record, s.size, o);
    if (rv != APIL_RV_OK)
        return rv;
    return finish_encode(src, s.size, o, written);
}

} // namespace apil
