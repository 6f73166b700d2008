// Encoding of a value to write, with the statuses its failures give.
#include "write_value.h"

#include "apil_codec.h"
#include "apil_rv.h"
#include "osa.h"
#include "plxcommon.h"

namespace {

// Encodes a value into a newly allocated buffer of the link's block size and turns codec failures
// into statuses. When the buffer is too small, the link's segmentation setting decides which of
// two statuses is given.
PELORIX_STATUS too_long() {
    PELORIX_APDU_PROP p{};
    p.Mask = APDU_PROP_BIT_SEGMENTATION;
    if (!TlGetAPDUProperties(&p))
        return PELORIX_STATUS_NOT_INITIALIZED;
    return p.Segmentation == PLX_SEGMENTATION_NONE ? PELORIX_STATUS_SEGMENTATION_NOT_SUPPORTED
                                                   : PELORIX_STATUS_REQUEST_TOO_LONG;
}

PELORIX_STATUS status_of(APIL_RV rv) {
    if (rv == APIL_RV_NO_DATATYPE)
        return PELORIX_STATUS_INVALID_DATA_TYPE;
    if (rv == APIL_RV_OUT_OF_RANGE)
        return PELORIX_STATUS_VALUE_OUT_OF_RANGE;
    if (rv == APIL_RV_SOURCE_SHORT || rv == APIL_RV_INVALID_ARGUMENT)
        return PELORIX_STATUS_INVALID_PARAMETER;
    if (rv == APIL_RV_TOO_SMALL)
        return too_long();
    return PELORIX_STATUS_ERROR;
}

} // namespace

ApilEncodedValue::~ApilEncodedValue() {
    if (octets != nullptr)
        OSAFree(octets);
}

PELORIX_STATUS ApilEncodeWriteValue(const PELORIX_PROPERTY_CONTENTS* contents,
                                    ApilEncodedValue& value) {
    const uint32_t capacity = TlGetBlockMax();
    // At least one octet is requested, so a null result means lack of memory even when the
    // capacity is 0.
    value.octets = static_cast<uint8_t*>(OSAAlloc(capacity != 0 ? capacity : 1));
    if (value.octets == nullptr)
        return PELORIX_STATUS_OUT_OF_MEMORY;
    // On failure the buffer stays with value, whose destructor frees it. The encoder is given the
    // true capacity, which may be 0.
    APIL_RV rv = ApilEncodeValue(contents, value.octets, capacity, &value.length);
    if (rv != APIL_RV_OK)
        return status_of(rv);
    return PELORIX_STATUS_OK;
}
