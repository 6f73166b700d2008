// The ReadRange request as a server reads it for the application's hook.
#pragma once

#include "apil_rv.h"
#include "pelorix_records.h"

// [0] object, [1] property, [2] optional index, then the optional range by
// its context tag. APIL_RV_MALFORMED when the property reference is wrong,
// APIL_RV_OUT_OF_RANGE when the range is.
APIL_RV ApilDecodeReadRangeRequest(const uint8_t* data, uint32_t length,
                                   PELORIX_READ_RANGE_INFO* request);
