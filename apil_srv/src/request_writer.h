// The writer the request encoders fill: a caller buffer of fixed capacity
// behind the tag codec's writer interface.
#pragma once

#include <cstdint>

#include "pelorix_records_basic.h"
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
bool ApilPutContextObjectId(ApilWriter& w, uint32_t context, const PELORIX_OBJECT_ID& id);
// The array index as context tag n when it names an element or the size.
bool ApilPutOptionalIndex(ApilWriter& w, uint32_t context, int32_t index);
