/*
 * Reads tags with bounds checks, collects encoder output within a capacity, and settles the
 * cursors when a codec ends. A decoder obtains a Tag from one of the readers, which build on
 * read_tag, and then hands its finished record to place_record, which ends in finish_decode. An
 * encoder appends through Output and closes with finish_encode. Cursors and sources are moved only
 * in the two finish functions, so a codec that fails before them leaves its caller's position
 * unchanged.
 */
#include "codec_io.h"

#include <cstring>

namespace apil {

namespace {

// The cast from the writer to its Output holds only while `writer` is the first member of Output.
BOOLEAN write_output(IO_WRITER* writer, const uint8_t* octets, uint32_t count) {
    return reinterpret_cast<Output*>(writer)->put(octets, count) ? TRUE : FALSE;
}

} // namespace

APIL_RV read_tag(const uint8_t* in, uint32_t avail, Tag* tag) {
    if (in == nullptr)
        return APIL_RV_MALFORMED;
    IO_READER reader{in, avail};
    // IoGetTag moves the reader past the header, so what is left in `reader` is the room for the
    // content.
    if (!IoGetTag(&reader, &tag->word, &tag->length) || tag->length > reader.avail)
        return APIL_RV_MALFORMED;
    tag->content = reader.next;
    // The header's octets are what the reader used up. With 10 available, a header of 1 and a
    // content of 4, this is 10 - 9 + 4 = 5.
    tag->size = avail - reader.avail + tag->length;
    return APIL_RV_OK;
}

APIL_RV read_value_tag(const uint8_t* in, uint32_t avail, uint32_t number, Tag* tag) {
    const APIL_RV rv = read_tag(in, avail, tag);
    if (rv != APIL_RV_OK)
        return rv;
    // A context tag's number names a field and not a data type, so `number` is not compared. The
    // caller has to know which field it is reading.
    if (is_context(*tag))
        return is_opening(*tag) || is_closing(*tag) ? APIL_RV_MALFORMED : APIL_RV_OK;
    return tag_number(*tag) == number ? APIL_RV_OK : APIL_RV_MALFORMED;
}

APIL_RV read_opening(const uint8_t* in, uint32_t avail, uint32_t number, uint32_t* used) {
    Tag t;
    if (read_tag(in, avail, &t) != APIL_RV_OK || !is_opening(t) || tag_number(t) != number)
        return APIL_RV_MALFORMED;
    *used = t.size;
    return APIL_RV_OK;
}

APIL_RV read_closing(const uint8_t* in, uint32_t avail, uint32_t number, uint32_t* used) {
    Tag t;
    if (read_tag(in, avail, &t) != APIL_RV_OK || !is_closing(t) || tag_number(t) != number)
        return APIL_RV_MALFORMED;
    *used = t.size;
    return APIL_RV_OK;
}

APIL_RV read_application_tag(const uint8_t* in, uint32_t avail, uint32_t number, Tag* tag) {
    const APIL_RV rv = read_tag(in, avail, tag);
    if (rv != APIL_RV_OK)
        return rv;
    return !is_context(*tag) && tag_number(*tag) == number ? APIL_RV_OK : APIL_RV_MALFORMED;
}

Output::Output(uint8_t* o, uint32_t cap) : writer{write_output}, out(o), capacity(cap), used(0) {}

bool Output::put(const uint8_t* octets, uint32_t count) {
    // `used` never exceeds `capacity`, so the subtraction cannot wrap, whereas used + count could.
    // With capacity 10 and 8 used, a count of 3 is refused.
    if (count > capacity - used || (out == nullptr && count > 0))
        return false;
    // memcpy must not be given null pointers even for no octets, and encode_null passes a null
    // content.
    if (count > 0)
        std::memcpy(out + used, octets, count);
    used += count;
    return true;
}

APIL_RV finish_encode(ApilSource* src, uint32_t record, const Output& o, uint32_t* written) {
    if (written != nullptr) {
        *written = o.used;
        // The subtraction relies on the encoder having checked that the source holds `record`
        // octets.
        src->next += record;
        src->avail -= record;
    }
    return APIL_RV_OK;
}

APIL_RV finish_decode(ApilCursor* dest, uint32_t front, uint32_t back, uint32_t used, int32_t code,
                      uint32_t* consumed, int32_t* type) {
    if (type != nullptr)
        *type = code;
    if (consumed != nullptr) {
        *consumed = used;
        if (!measuring(dest)) {
            dest->next += front;
            // Bodies at the end only shorten the area. With 100 available, front 20 and back 30,
            // the cursor moves by 20 and keeps 50.
            dest->avail -= front + back;
        }
    }
    return APIL_RV_OK;
}

APIL_RV decode_element(const ApilDatatypeOps& row, const uint8_t* in, uint32_t avail,
                       uint32_t* consumed, int32_t* type, ApilCursor* dest) {
    // Kept in a local because the null check below is needed even when the caller passes no place
    // for the type.
    int32_t held = PELORIX_DT_NULL;
    const APIL_RV rv = row.decode(in, avail, consumed, &held, dest);
    if (rv != APIL_RV_OK)
        return rv;
    if (held == PELORIX_DT_NULL && row.code != PELORIX_DT_NULL)
        return APIL_RV_MALFORMED;
    if (type != nullptr)
        *type = held;
    return APIL_RV_OK;
}

APIL_RV place_record(ApilCursor* dest, const void* record, uint32_t size, uint32_t used,
                     int32_t code, uint32_t* consumed, int32_t* type) {
    if (!measuring(dest)) {
        // The room is checked before the copy, and the copy comes before finish_decode, which
        // moves dest->next.
        if (dest->avail < size)
            return APIL_RV_TOO_SMALL;
        std::memcpy(dest->next, record, size);
    }
    return finish_decode(dest, size, 0, used, code, consumed, type);
}

} // namespace apil
