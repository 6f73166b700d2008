// Sequences with one list: the fields around it decode into the record, the
// element array and the elements' bodies into the end of the destination.
#include "codec_sequence.h"

#include <cstring>

namespace apil {

namespace {

// What the fields of one encoded value took: the octets, where the list's
// elements begin, how many there are and the octets they need decoded.
struct ListWalk {
    uint32_t used = 0;
    uint32_t listAt = 0;
    uint32_t count = 0;
    uint32_t body = 0;
};

// Yields 0 when objectTypeAt is negative. walk calls this before s.after is decoded, so the field
// it reads must be one of s.before; otherwise the elements would be measured with type 0.
uint32_t element_object_type(const ListSequence& s, const uint8_t* record) {
    uint32_t objectType = 0;
    if (s.objectTypeAt >= 0)
        std::memcpy(&objectType, record + s.objectTypeAt, sizeof objectType);
    return objectType;
}

uint32_t max_count(const ListSequence& s) {
    return s.countWidth == 2 ? UINT16_MAX : UINT32_MAX;
}

// Walks the elements up to the list's closing tag, measuring each.
APIL_RV walk_elements(const ListSequence& s, uint32_t objectType, const uint8_t* in, uint32_t avail,
                      ListWalk* w, uint32_t* used) {
    uint32_t at = 0;
    // Apart from the returns inside, the loop ends when no tag can be read, so input that runs out
    // before the closing tag falls through to APIL_RV_MALFORMED.
    for (Tag t; read_tag(in + at, avail - at, &t) == APIL_RV_OK; ++w->count) {
        if (is_closing(t)) {
            if (tag_number(t) != s.number)
                return APIL_RV_MALFORMED;
            *used = at + t.size;
            return APIL_RV_OK;
        }
        // Tested before the element is decoded: with a 2-octet count 65535 elements pass and the
        // next one is refused, as 65536 would be stored as 0.
        if (w->count == max_count(s))
            return APIL_RV_OUT_OF_RANGE;
        ApilCursor measure{nullptr, 0};
        uint32_t n = 0;
        const APIL_RV rv = s.element->decode(objectType, in + at, avail - at, &n, &measure);
        if (rv != APIL_RV_OK)
            return rv;
        // An element that takes no octets would leave `at` where it is, and the same tag would be
        // measured again and again.
        if (n == 0)
            return APIL_RV_MALFORMED;
        w->body += s.element->size(objectType, in + at, avail - at);
        at += n;
    }
    return APIL_RV_MALFORMED;
}

APIL_RV walk(const ListSequence& s, const uint8_t* in, uint32_t avail, uint8_t* record,
             ListWalk* w) {
    uint32_t n = 0;
    APIL_RV rv = decode_fields(s.before, in, avail, record, s.size, &n);
    if (rv != APIL_RV_OK)
        return rv;
    uint32_t at = n;
    rv = read_opening(in + at, avail - at, s.number, &n);
    if (rv != APIL_RV_OK)
        return rv;
    at += n;
    // With 7 octets of leading fields and a 1-octet opening tag, listAt is 8; 11 octets of
    // elements and closing tag and 2 of trailing fields then give used = 21.
    w->listAt = at;
    rv = walk_elements(s, element_object_type(s, record), in + at, avail - at, w, &n);
    if (rv != APIL_RV_OK)
        return rv;
    at += n;
    rv = decode_fields(s.after, in + at, avail - at, record, s.size, &n);
    w->used = at + n;
    return rv;
}

APIL_RV fill_elements(const ListSequence& s, const uint8_t* record, const uint8_t* in,
                      uint32_t avail, const ListWalk& w, ApilCursor* area) {
    const uint32_t objectType = element_object_type(s, record);
    for (uint32_t i = 0, at = w.listAt; i < w.count; ++i) {
        uint32_t n = 0;
        const APIL_RV rv = s.element->decode(objectType, in + at, avail - at, &n, area);
        if (rv != APIL_RV_OK)
            return rv;
        at += n;
    }
    return APIL_RV_OK;
}

} // namespace

// Goes over the list twice: walk fills a local record and measures the elements, then
// fill_elements decodes them again into space of exactly that size. s.size must not exceed
// kMaxDescribedRecord, the size of the local record.
APIL_RV decode_list_sequence(const ListSequence& s, const uint8_t* in, uint32_t avail,
                             uint32_t* consumed, int32_t* type, ApilCursor* dest) {
    uint8_t record[kMaxDescribedRecord] = {};
    ListWalk w;
    APIL_RV rv = walk(s, in, avail, record, &w);
    if (rv != APIL_RV_OK)
        return rv;
    if (!measuring(dest)) {
        // The first test keeps the subtraction from wrapping. With 100 octets available, s.size 40
        // and a body of 64, 60 < 64 gives APIL_RV_TOO_SMALL.
        if (dest->avail < s.size || dest->avail - s.size < w.body)
            return APIL_RV_TOO_SMALL;
        ApilCursor area{body_at_end(dest, w.body), w.body};
        // Taken before fill_elements, which hands area to the element decoder as its cursor; an
        // empty list stores a null pointer.
        uint8_t* items = w.count > 0 ? area.next : nullptr;
        rv = fill_elements(s, record, in, avail, w, &area);
        if (rv != APIL_RV_OK)
            return rv;
        std::memcpy(record + s.itemsAt, &items, sizeof items);
        std::memcpy(record + s.countAt, &w.count, s.countWidth);
        std::memcpy(dest->next, record, s.size);
    }
    return finish_decode(dest, s.size, w.body, w.used, s.code, consumed, type);
}

uint32_t list_sequence_size(const ListSequence& s, const uint8_t* in, uint32_t avail) {
    uint8_t record[kMaxDescribedRecord] = {};
    ListWalk w;
    return walk(s, in, avail, record, &w) == APIL_RV_OK ? s.size + w.body : 0;
}

APIL_RV encode_list_sequence(const ListSequence& s, ApilSource* src, uint8_t* out,
                             uint32_t capacity, uint32_t* written) {
    if (src->next == nullptr || src->avail < s.size)
        return APIL_RV_SOURCE_SHORT;
    const uint8_t* record = src->next;
    const uint8_t* items;
    uint32_t count = 0;
    std::memcpy(&items, record + s.itemsAt, sizeof items);
    // count starts at 0 because a 2-octet count fills only part of it.
    std::memcpy(&count, record + s.countAt, s.countWidth);
    if (items == nullptr && count > 0)
        return APIL_RV_SOURCE_SHORT;
    Output o(out, capacity);
    APIL_RV rv = encode_fields(s.before, record, s.size, o);
    if (rv != APIL_RV_OK)
        return rv;
    if (!o.opening(s.number))
        return APIL_RV_TOO_SMALL;
    for (uint32_t i = 0; i < count; ++i) {
        // The array is read at a stride of s.element->record, so with 24-octet records element 2
        // starts at octet 48.
        ApilSource element{items + i * s.element->record, s.element->record};
        rv = o.run(s.element->encode, &element, APIL_APPLICATION_TAG);
        if (rv != APIL_RV_OK)
            return rv;
    }
    if (!o.closing(s.number))
        return APIL_RV_TOO_SMALL;
    rv = encode_fields(s.after, record, s.size, o);
    if (rv != APIL_RV_OK)
        return rv;
    return finish_encode(src, s.size, o, written);
}

} // namespace apil
