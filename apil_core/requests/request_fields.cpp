// The field engine of the codec behind the request writer and the answer
// reader.
#include "request_fields.h"

// Connects the request writer and the answer reader to the datatype codecs. Each function hands a
// codec the free or unread part of the buffer and moves the position only after success, so a
// refused field leaves the writer's length or the reader's position as it was.
APIL_RV ApilPutFields(ApilWriter& w, std::span<const apil::Field> fields, const void* record,
                      uint32_t size) {
    apil::Output o(w.data + w.length, w.capacity - w.length);
    const APIL_RV rv = apil::encode_fields(fields, static_cast<const uint8_t*>(record), size, o);
    if (rv == APIL_RV_OK)
        w.length += o.used;
    return rv;
}

APIL_RV ApilPutCoded(ApilWriter& w, int32_t code, const void* record, uint32_t size, uint8_t tag) {
    ApilSource src{static_cast<const uint8_t*>(record), size};
    uint32_t written = 0;
    // The lookup result is used directly, so the code must be one that has a codec.
    const APIL_RV rv = apil::find_codec(code)->encode(&src, w.data + w.length,
                                                      w.capacity - w.length, &written, tag);
    if (rv == APIL_RV_OK)
        w.length += written;
    return rv;
}

APIL_RV ApilTakeFields(IO_READER& r, std::span<const apil::Field> fields, void* record,
                       uint32_t size) {
    uint32_t used = 0;
    const APIL_RV rv =
        apil::decode_fields(fields, r.next, r.avail, static_cast<uint8_t*>(record), size, &used);
    if (rv != APIL_RV_OK)
        return APIL_RV_MALFORMED;
    r.next += used;
    r.avail -= used;
    return APIL_RV_OK;
}
