// The writer the request encoders fill: a caller buffer of fixed capacity
// behind the tag codec's writer interface.
#pragma once

#include <cstdint>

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
