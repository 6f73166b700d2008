// The encoders' buffer writer.
#include "request_writer.h"

#include <cstring>

#include "apil_codec.h"
#include "device_table.h"

namespace {

// Appends tags, numbers, strings and records to a buffer of fixed capacity. The Io functions get
// the writer's io member and reach the buffer through the write_octets callback set by
// ApilMakeWriter, whereas the codecs write directly at data + length and have the length advanced
// afterwards. The length must never exceed the capacity, as the free space is computed by unsigned
// subtraction. A failed call may leave earlier parts in the buffer, so the caller should drop the
// whole request.
BOOLEAN write_octets(IO_WRITER* io, const uint8_t* octets, uint32_t count) {
    // The cast back is valid only while io is the first member of ApilWriter.
    auto* w = reinterpret_cast<ApilWriter*>(io);
    // Comparing with the free space avoids a sum that could wrap. With capacity 50 and length 48,
    // three octets are refused because only 2 are free.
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

bool ApilPutSigned(ApilWriter& w, int32_t value) {
    return IoPutAnyInteger(&w.io, sizeof value, &value, IO_TAG_SIGNED, TRUE) != FALSE;
}

bool ApilPutContextObjectId(ApilWriter& w, uint32_t context, const PELORIX_OBJECT_ID& id) {
    uint8_t packed[4];
    ApilPackObjectId(id.Type, id.InstNum, packed);
    return IoPutTag(&w.io, IO_CONTEXT_TAG(context), 4) != FALSE && ApilPutOctets(w, packed, 4);
}

bool ApilPutOptionalIndex(ApilWriter& w, uint32_t context, int32_t index) {
    // Leaving out an absent index is success. Index 0 is still written, since in BACnet it asks
    // for the size of the array.
    return index == -1 || ApilPutContextUnsigned(w, context, static_cast<uint32_t>(index));
}

bool ApilPutPropertyReferences(ApilWriter& w, uint32_t context, const PELORIX_PROP_REFERENCE* refs,
                               uint32_t count) {
    if (!ApilPutOpening(w, context))
        return false;
    // With a count of 0 the list is still written, as an opening tag directly followed by its
    // closing tag.
    for (uint32_t i = 0; i < count; ++i)
        if (!ApilPutContextUnsigned(w, 0, refs[i].PropID) ||
            !ApilPutOptionalIndex(w, 1, refs[i].Index))
            return false;
    return ApilPutClosing(w, context);
}

bool ApilPutContextBoolean(ApilWriter& w, uint32_t context, bool value) {
    // A context-tagged boolean has its value in a content octet, unlike the application-tagged
    // form, which keeps it in the tag itself.
    const uint8_t octet = value ? 1 : 0;
    return IoPutTag(&w.io, IO_CONTEXT_TAG(context), 1) != FALSE && ApilPutOctets(w, &octet, 1);
}

bool ApilPutContextEnumerated(ApilWriter& w, uint32_t context, uint32_t value) {
    return ApilPutContextUnsigned(w, context, value);
}

bool ApilPutContextReal(ApilWriter& w, uint32_t context, double value) {
    uint8_t octets[4];
    // The conversion comes first, so a value it refuses leaves no tag behind.
    return ApilPackReal(value, octets) && IoPutTag(&w.io, IO_CONTEXT_TAG(context), 4) != FALSE &&
           ApilPutOctets(w, octets, 4);
}

bool ApilPutApplicationObjectId(ApilWriter& w, const PELORIX_OBJECT_ID& id) {
    uint8_t packed[4];
    ApilPackObjectId(id.Type, id.InstNum, packed);
    // 0xC0 is application tag 12, the BACnet object identifier, in the upper four bits with the
    // context bit clear.
    return IoPutTag(&w.io, 0xC0, 4) != FALSE && ApilPutOctets(w, packed, 4);
}

bool ApilPutContextString(ApilWriter& w, uint32_t context, uint32_t set, const void* text,
                          uint32_t avail) {
    ApilSource src{static_cast<const uint8_t*>(text), avail};
    uint32_t written = 0;
    // Context 2 gives 0x28: the number in the upper half and the context class bit 0x08. The
    // number must stay below 15, which BACnet reserves for extended tags.
    const uint8_t tag = static_cast<uint8_t>(context << 4 | 0x08);
    if (ApilEncodeStringOfSet(set, &src, w.data + w.length, w.capacity - w.length, &written, tag) !=
        APIL_RV_OK)
        return false;
    w.length += written;
    return true;
}

uint32_t ApilTextArea(uint32_t set, const void* text) {
    if (text == nullptr || set > PELORIX_CHARSET_88591)
        return 0;
    if (set == PELORIX_CHARSET_DBCS)
        return sizeof(PELORIX_DBCS_STRING);
    const uint32_t unit = set == PELORIX_CHARSET_UCS4 ? 4 : set == PELORIX_CHARSET_UCS2 ? 2 : 1;
    const auto* octets = static_cast<const uint8_t*>(text);
    static const uint8_t kZero[4] = {};
    uint32_t at = 0;
    // The comparison goes by whole characters, because a wide character may contain zero octets.
    // The UCS-2 octets 00 41 00 00 end at offset 2 and give an area of 4. The text must have a
    // terminator, as nothing else stops the loop.
    while (std::memcmp(octets + at, kZero, unit) != 0)
        at += unit;
    return at + unit;
}

APIL_RV ApilPutRecords(ApilWriter& w, const void* records, uint32_t count, uint32_t stride,
                       ApilRecordEncoder encode) {
    if (count != 0 && records == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    for (uint32_t i = 0; i < count; ++i) {
        // Widening i before the multiplication keeps the offset from wrapping at 32 bits. Each
        // source covers one stride, so an encoder is given just its own record.
        ApilSource record{static_cast<const uint8_t*>(records) + size_t{i} * stride, stride};
        uint32_t n = 0;
        const APIL_RV rv = encode(&record, w.data + w.length, w.capacity - w.length, &n);
        // Records encoded before the failing one stay counted in the writer's length.
        if (rv != APIL_RV_OK)
            return rv;
        w.length += n;
    }
    return APIL_RV_OK;
}

APIL_RV ApilPutContents(ApilWriter& w, const PELORIX_PROPERTY_CONTENTS& value) {
    uint32_t n = 0;
    const APIL_RV rv = ApilEncodeValue(&value, w.data + w.length, w.capacity - w.length, &n);
    w.length += rv == APIL_RV_OK ? n : 0;
    return rv;
}
