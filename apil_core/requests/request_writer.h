// The writer the request encoders fill: a caller buffer of fixed capacity
// behind the tag codec's writer interface.
#pragma once

#include <cstdint>

#include "apil_codec.h"
#include "pelorix_records.h"
#include "plxtools.h"

struct ApilWriter {
    IO_WRITER io;
    uint8_t* data;
    uint32_t capacity;
    uint32_t length;
};

ApilWriter ApilMakeWriter(uint8_t* data, uint32_t capacity);

// Each returns false when the octets do not fit; what fitted stays written.
bool ApilPutOctets(ApilWriter& w, const uint8_t* octets, uint32_t count);
bool ApilPutOpening(ApilWriter& w, uint32_t context);
bool ApilPutClosing(ApilWriter& w, uint32_t context);
bool ApilPutContextUnsigned(ApilWriter& w, uint32_t context, uint32_t value);
bool ApilPutUnsigned(ApilWriter& w, uint32_t value);
bool ApilPutSigned(ApilWriter& w, int32_t value);
bool ApilPutContextObjectId(ApilWriter& w, uint32_t context, const PELORIX_OBJECT_ID& id);
// The array index as context tag n when it names an element or the size.
bool ApilPutOptionalIndex(ApilWriter& w, uint32_t context, int32_t index);
// BACnetPropertyReferences ([0] property, [1] index when named) between
// opening and closing tag n.
bool ApilPutPropertyReferences(ApilWriter& w, uint32_t context, const PELORIX_PROP_REFERENCE* refs,
                               uint32_t count);

inline bool ApilPutEnumerated(ApilWriter& w, uint32_t value) {
    return IoPutAnyInteger(&w.io, sizeof value, &value, IO_TAG_ENUMERATED, FALSE) != FALSE;
}

bool ApilPutContextBoolean(ApilWriter& w, uint32_t context, bool value);
bool ApilPutContextEnumerated(ApilWriter& w, uint32_t context, uint32_t value);
bool ApilPutContextReal(ApilWriter& w, uint32_t context, double value);
bool ApilPutApplicationObjectId(ApilWriter& w, const PELORIX_OBJECT_ID& id);
// A character string of the set from a text area of `avail` octets (the
// characters with their terminator, or a PELORIX_DBCS_STRING for set 1).
bool ApilPutContextString(ApilWriter& w, uint32_t context, uint32_t set, const void* text,
                          uint32_t avail);

// Octets of a caller's text of the set up to and with its terminator (for
// set 1 the PELORIX_DBCS_STRING record); 0 for NULL or a set above 5.
uint32_t ApilTextArea(uint32_t set, const void* text);

// Encodes `count` records of `stride` octets from a caller's array one after
// the other with a codec's record encoder; -50 for a count without records.
using ApilRecordEncoder = APIL_RV (*)(ApilSource* src, uint8_t* out, uint32_t capacity,
                                      uint32_t* written);
APIL_RV ApilPutRecords(ApilWriter& w, const void* records, uint32_t count, uint32_t stride,
                       ApilRecordEncoder encode);
// Every element of a value descriptor with their application tags.
APIL_RV ApilPutContents(ApilWriter& w, const PELORIX_PROPERTY_CONTENTS& value);

// What `put` writes (an APIL_RV), between the opening and closing tag
// `number`; -65 when a tag does not fit.
template <typename F> APIL_RV ApilPutEnclosed(ApilWriter& w, uint32_t number, F put) {
    if (!ApilPutOpening(w, number))
        return APIL_RV_TOO_SMALL;
    const APIL_RV rv = put();
    if (rv != APIL_RV_OK)
        return rv;
    return ApilPutClosing(w, number) ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}
