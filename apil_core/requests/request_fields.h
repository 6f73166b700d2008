// Service parameters described as fields of a record, written into a
// request or read out of an answer by the datatype codec of each field.
#pragma once

#include <span>

#include "codec_sequence.h"
#include "request_writer.h"

// Writes the present fields of the record; APIL_RV_TOO_SMALL when they do
// not fit, or the codec's refusal of a field.
APIL_RV ApilPutFields(ApilWriter& w, std::span<const apil::Field> fields, const void* record,
                      uint32_t size);

// Writes one value of a data type from its record (a primitive takes the
// context tag octet `tag`, or its application tag for APIL_APPLICATION_TAG).
APIL_RV ApilPutCoded(ApilWriter& w, int32_t code, const void* record, uint32_t size, uint8_t tag);

// Reads the fields into the record and moves the reader past them;
// APIL_RV_MALFORMED for a field that is missing or does not decode.
APIL_RV ApilTakeFields(IO_READER& r, std::span<const apil::Field> fields, void* record,
                       uint32_t size);

// The answer's structure is wrong whatever the codec said of a field.
inline APIL_RV ApilMalformedUnlessOk(APIL_RV rv) {
    return rv == APIL_RV_OK ? rv : APIL_RV_MALFORMED;
}
