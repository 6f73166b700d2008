// Sequences with one list: the fields around it decode into the record, the
// element array and the elements' bodies into the end of the destination.
#include "codec_sequence.h"

#include <cstring>

namespace apil {

namespace {

// Bounds the arrays of ListWalk, which are indexed by part, so a description may have at most this
// many lists.
constexpr uint32_t kMaxParts = 2;

// What the fields of one encoded value took: the octets, and for each list
// where its elements begin and how many there are, with the octets all
// elements need decoded.
struct ListWalk {
    uint32_t used = 0;
    uint32_t listAt[kMaxParts] = {};
    uint32_t count[kMaxParts] = {};
    uint32_t body = 0;
};

uint32_t element_object_type(const ListSequence& s, const uint8_t* record) {
    uint32_t objectType = 0;
    // A negative offset means the record has no such field, and 0 is passed on. Otherwise the
    // field must already have been decoded into the record.
    if (s.objectTypeAt >= 0)
        std::memcpy(&objectType, record + s.objectTypeAt, sizeof objectType);
    return objectType;
}

// The count is stored in countWidth octets, so a longer list would have its count cut off.
uint32_t max_count(const ListPart& p) {
    return p.countWidth == 2 ? UINT16_MAX : UINT32_MAX;
}

// Walks the elements up to the list's closing tag, measuring each.
APIL_RV walk_elements(const ListPart& p, uint32_t objectType, const uint8_t* in, uint32_t avail,
                      uint32_t* count, uint32_t* body, uint32_t* used) {
    uint32_t at = 0;
    // Closing tags inside an element are consumed by its decoder, so one seen here must end this
    // list. Input that runs out first leaves the loop and is malformed.
    for (Tag t; read_tag(in + at, avail - at, &t) == APIL_RV_OK; ++*count) {
        if (is_closing(t)) {
            if (tag_number(t) != p.number)
                return APIL_RV_MALFORMED;
            *used = at + t.size;
            return APIL_RV_OK;
        }
        // Tested after the closing tag, so a list of exactly the maximum length still passes.
        if (*count == max_count(p))
            return APIL_RV_OUT_OF_RANGE;
        // A cursor without room makes the decoder measure only: it reports the octets consumed and
        // writes nothing.
        ApilCursor measure{nullptr, 0};
        uint32_t n = 0;
        const APIL_RV rv = p.element->decode(objectType, in + at, avail - at, &n, &measure);
        if (rv != APIL_RV_OK)
            return rv;
        // An element that consumes nothing would keep the loop at the same place.
        if (n == 0)
            return APIL_RV_MALFORMED;
        *body += p.element->size(objectType, in + at, avail - at);
        at += n;
    }
    return APIL_RV_MALFORMED;
}

// The first of two passes: fills the record's plain fields and notes where each list starts, how
// long it is and what its elements need. `w` must come in fresh, as counts and body are added to.
APIL_RV walk(const ListSequence& s, const uint8_t* in, uint32_t avail, uint8_t* record,
             ListWalk* w) {
    uint32_t at = 0, n = 0;
    for (size_t i = 0; i < s.parts.size(); ++i) {
        const ListPart& p = s.parts[i];
        APIL_RV rv = decode_fields(p.before, in + at, avail - at, record, s.size, &n);
        if (rv != APIL_RV_OK)
            return rv;
        at += n;
        rv = read_opening(in + at, avail - at, p.number, &n);
        if (rv != APIL_RV_OK)
            return rv;
        at += n;
        w->listAt[i] = at;
        // The object type is read from the record only now, after the fields before this list have
        // been decoded into it.
        rv = walk_elements(p, element_object_type(s, record), in + at, avail - at, &w->count[i],
                           &w->body, &n);
        if (rv != APIL_RV_OK)
            return rv;
        at += n;
    }
    const APIL_RV rv = decode_fields(s.after, in + at, avail - at, record, s.size, &n);
    w->used = at + n;
    return rv;
}

// Decodes the elements of every list into the area: the arrays one after
// the other at its front, their bodies at its end.
APIL_RV fill_elements(const ListSequence& s, uint8_t* record, const uint8_t* in, uint32_t avail,
                      const ListWalk& w, ApilCursor* area) {
    const uint32_t objectType = element_object_type(s, record);
    for (size_t i = 0; i < s.parts.size(); ++i) {
        const ListPart& p = s.parts[i];
        // The cursor's front is where this list's array will begin, so it is taken before the
        // first element moves it. An empty list gets a null pointer.
        uint8_t* items = w.count[i] > 0 ? area->next : nullptr;
        // The count from the first pass ends the loop, so the closing tag is not looked for again.
        for (uint32_t k = 0, at = w.listAt[i]; k < w.count[i]; ++k) {
            uint32_t n = 0;
            // Each call takes its record from the front of the shared area and its body from the
            // end, which keeps the records of one list contiguous.
            const APIL_RV rv = p.element->decode(objectType, in + at, avail - at, &n, area);
            if (rv != APIL_RV_OK)
                return rv;
            at += n;
        }
        // The record is a plain octet buffer whose fields need not be aligned, hence memcpy
        // instead of a typed store.
        std::memcpy(record + p.itemsAt, &items, sizeof items);
        std::memcpy(record + p.countAt, &w.count[i], p.countWidth);
    }
    return APIL_RV_OK;
}

APIL_RV encode_part(const ListPart& p, const uint8_t* record, uint32_t size, Output& o) {
    const uint8_t* items;
    uint32_t count = 0;
    std::memcpy(&items, record + p.itemsAt, sizeof items);
    // The count starts at 0 because a two-octet field fills only part of it. Copying the leading
    // octets this way relies on little-endian order.
    std::memcpy(&count, record + p.countAt, p.countWidth);
    // A null array is accepted for an empty list only.
    if (items == nullptr && count > 0)
        return APIL_RV_SOURCE_SHORT;
    APIL_RV rv = encode_fields(p.before, record, size, o);
    if (rv != APIL_RV_OK)
        return rv;
    if (!o.opening(p.number))
        return APIL_RV_TOO_SMALL;
    for (uint32_t i = 0; i < count; ++i) {
        // Each element gets a source of exactly one record, so its encoder cannot read into the
        // next one.
        ApilSource element{items + i * p.element->record, p.element->record};
        rv = o.run(p.element->encode, &element, APIL_APPLICATION_TAG);
        if (rv != APIL_RV_OK)
            return rv;
    }
    return o.closing(p.number) ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}

} // namespace

APIL_RV decode_list_sequence(const ListSequence& s, const uint8_t* in, uint32_t avail,
                             uint32_t* consumed, int32_t* type, ApilCursor* dest) {
    uint8_t record[kMaxDescribedRecord] = {};
    ListWalk w;
    APIL_RV rv = walk(s, in, avail, record, &w);
    if (rv != APIL_RV_OK)
        return rv;
    if (!measuring(dest)) {
        // The record's size is tested first so that the subtraction cannot wrap. With 100
        // available and a record of 40, a body of 70 fails because only 60 are left.
        if (dest->avail < s.size || dest->avail - s.size < w.body)
            return APIL_RV_TOO_SMALL;
        // The area is exactly as large as the first pass computed, so an element's size and decode
        // functions must agree. With 100 available and a body of 60, it starts at offset 40.
        ApilCursor area{body_at_end(dest, w.body), w.body};
        // This also stores the array pointers and counts in the local record, so it has to run
        // before the record is copied out.
        rv = fill_elements(s, record, in, avail, w, &area);
        if (rv != APIL_RV_OK)
            return rv;
        std::memcpy(dest->next, record, s.size);
    }
    return finish_decode(dest, s.size, w.body, w.used, s.code, consumed, type);
}

// Repeats the first pass alone. A value that cannot be decoded yields 0.
uint32_t list_sequence_size(const ListSequence& s, const uint8_t* in, uint32_t avail) {
    uint8_t record[kMaxDescribedRecord] = {};
    ListWalk w;
    return walk(s, in, avail, record, &w) == APIL_RV_OK ? s.size + w.body : 0;
}

APIL_RV encode_list_sequence(const ListSequence& s, ApilSource* src, uint8_t* out,
                             uint32_t capacity, uint32_t* written) {
    // The parts and fields below read straight from src->next, so the whole record must be present
    // before the first of them.
    if (src->next == nullptr || src->avail < s.size)
        return APIL_RV_SOURCE_SHORT;
    Output o(out, capacity);
    for (const ListPart& p : s.parts) {
        const APIL_RV rv = encode_part(p, src->next, s.size, o);
        if (rv != APIL_RV_OK)
            return rv;
    }
    const APIL_RV rv = encode_fields(s.after, src->next, s.size, o);
    if (rv != APIL_RV_OK)
        return rv;
    return finish_encode(src, s.size, o, written);
}

} // namespace apil
