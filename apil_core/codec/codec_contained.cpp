/*
 * Finds a property value between an opening and a closing tag, then measures, decodes or writes
 * it. measure_contained and decode_contained both locate the content with enclosed_extent and size
 * it with body_size, so the two agree on the octets a body needs. A value with a known datatype
 * goes through ApilDecodeValue; any other is kept as a PELORIX_RAW_ASN1 followed by its octets.
 * Bodies are cut from the end of the area by lowering its avail, which leaves the front to the
 * caller.
 */
#include "codec_contained.h"

#include "osa.h"

#include <cstring>

namespace apil {

namespace {

bool typed(const ValueOwner& owner) {
    int32_t code;
    uint32_t kind;
    return ApilGetPropertyType(owner.objectType, owner.property, &code, &kind) &&
           ApilFindDatatype(code) != nullptr;
}

uint32_t body_size(const ValueOwner& owner, const uint8_t* value, uint32_t length) {
    if (typed(owner))
        return ApilDecodedValueSize(owner.objectType, owner.property, owner.index, value, length);
    return sizeof(PELORIX_RAW_ASN1) + length;
}

} // namespace

APIL_RV enclosed_extent(const uint8_t* in, uint32_t avail, uint32_t number, uint32_t* inner,
                        uint32_t* length, uint32_t* used) {
    uint32_t header = 0;
    if (read_opening(in, avail, number, &header) != APIL_RV_OK)
        return APIL_RV_MALFORMED;
    uint32_t at = header;
    Tag t;
    // On break the step is skipped, so `at` stays on the closing tag. For number 3 and octets 3E
    // 21 05 3F, header is 1, the unsigned moves `at` from 1 to 3, and the result is inner 1,
    // length 2, used 4.
    for (uint32_t depth = 0;; at += t.size) {
        if (read_tag(in + at, avail - at, &t) != APIL_RV_OK)
            return APIL_RV_MALFORMED;
        if (is_opening(t)) {
            ++depth;
        } else if (is_closing(t)) {
            // A closing tag at depth 0 ends the value; deeper ones belong to constructed values
            // inside it.
            if (depth == 0)
                break;
            --depth;
        }
    }
    if (tag_number(t) != number)
        return APIL_RV_MALFORMED;
    *inner = header;
    *length = at - header;
    *used = at + t.size;
    return APIL_RV_OK;
}

APIL_RV measure_contained(const ValueOwner& owner, const uint8_t* in, uint32_t avail,
                          uint32_t number, uint32_t* used, uint32_t* body) {
    uint32_t inner = 0, length = 0;
    APIL_RV rv = enclosed_extent(in, avail, number, &inner, &length, used);
    if (rv != APIL_RV_OK)
        return rv;
    *body = body_size(owner, in + inner, length);
    if (typed(owner)) {
        // Measuring decodes the value without writing, so that it fails
        // here as the decoding would.
        PELORIX_PROPERTY_CONTENTS measure{};
        rv = ApilDecodeValue(owner.objectType, owner.property, owner.index, in + inner, length,
                             &measure);
    }
    return rv;
}

APIL_RV decode_contained(const ValueOwner& owner, const uint8_t* in, uint32_t avail,
                         uint32_t number, PELORIX_PROPERTY_CONTENTS* contents, ApilCursor* area) {
    uint32_t inner = 0, length = 0, used = 0;
    APIL_RV rv = enclosed_extent(in, avail, number, &inner, &length, &used);
    if (rv != APIL_RV_OK)
        return rv;
    const uint8_t* value = in + inner;
    const uint32_t size = body_size(owner, value, length);
    if (area->avail < size)
        return APIL_RV_TOO_SMALL;
    uint8_t* body = body_at_end(area, size);
    area->avail -= size;
    contents->Buffer = size > 0 ? body : nullptr;
    contents->BufferSize = size;
    if (!typed(owner)) {
        // The header is built locally and copied, so body needs no alignment for it. Data points
        // just behind the header, inside the same body.
        const PELORIX_RAW_ASN1 raw{length, body + sizeof(PELORIX_RAW_ASN1)};
        std::memcpy(body, &raw, sizeof raw);
        std::memcpy(raw.Data, value, length);
        contents->Type = PELORIX_DT_RAW_ASN1;
        contents->ElementsNum = 1;
        return APIL_RV_OK;
    }
    rv = ApilDecodeValue(owner.objectType, owner.property, owner.index, value, length, contents);
    if (rv != APIL_RV_OK)
        OSALogMessage(OSA_LOG_ERROR, "APIL: Decode internal error");
    return rv;
}

APIL_RV encode_contained(const PELORIX_PROPERTY_CONTENTS& contents, uint32_t number, Output& o) {
    if (!o.opening(number))
        return APIL_RV_TOO_SMALL;
    const APIL_RV rv = o.contents(contents);
    if (rv != APIL_RV_OK)
        return rv;
    return o.closing(number) ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}

} // namespace apil
