// The encoders' buffer writer.
#include "request_writer.h"

#include <cstring>

#include "device_table.h"

namespace {

BOOLEAN write_octets(IO_WRITER* io, const uint8_t* octets, uint32_t count) {
    // The cast back from the interface to the whole writer holds only while `io` is the first
    // member of ApilWriter.
    auto* w = reinterpret_cast<ApilWriter*>(io);
    // Comparing with the room left avoids the overflow that length + count could have. With
    // capacity 50 and length 48, two octets fit and three are refused with nothing copied.
    if (count > w->capacity - w->length)
        return FALSE;
    std::memcpy(w->data + w->length, octets, count);
    w->length += count;
    return TRUE;
}

} // namespace

ApilWriter ApilMakeWriter(uint8_t* data, uint32_t capacity) {
    return ApilWriter{{write_octets}, data, capacity, 0};
}

bool ApilPutOctets(ApilWriter& w, const uint8_t* octets, uint32_t count) {
    return write_octets(&w.io, octets, count) != FALSE;
}

bool ApilPutOpening(ApilWriter& w, uint32_t context) {
    return IoPutTag(&w.io, IO_OPENING_TAG(context), 0) != FALSE;
}

bool ApilPutClosing(ApilWriter& w, uint32_t context) {
    return IoPutTag(&w.io, IO_CLOSING_TAG(context), 0) != FALSE;
}

bool ApilPutContextUnsigned(ApilWriter& w, uint32_t context, uint32_t value) {
    return IoPutAnyInteger(&w.io, sizeof value, &value, IO_CONTEXT_TAG(context), FALSE) != FALSE;
}

bool ApilPutUnsigned(ApilWriter& w, uint32_t value) {
    return IoPutAnyInteger(&w.io, sizeof value, &value, IO_TAG_UNSIGNED, FALSE) != FALSE;
}

bool ApilPutContextObjectId(ApilWriter& w, uint32_t context, const PELORIX_OBJECT_ID& id) {
    uint8_t packed[4];
    ApilPackObjectId(id.Type, id.InstNum, packed);
    // The tag announces four content octets and the packed identifier follows as those four; if
    // only the tag fits, it stays in the buffer and the result is false.
    return IoPutTag(&w.io, IO_CONTEXT_TAG(context), 4) != FALSE && ApilPutOctets(w, packed, 4);
}

bool ApilPutOptionalIndex(ApilWriter& w, uint32_t context, int32_t index) {
    // Only -1 leaves the index out; 0 is written, as it asks for the array's size.
    return index == -1 || ApilPutContextUnsigned(w, context, static_cast<uint32_t>(index));
}
