// The confirmed request encoders, one per service choice, each turning its
// request record into the service parameters behind a writer.
#pragma once

#include "pelorix_records.h"
#include "pelorix_status.h"
#include "request_writer.h"

// Writes the parameters; false when they do not fit, or a result code.
using ApilParamEncoder = APIL_RV (*)(ApilWriter& w, const void* request);

APIL_RV ApilEncodeReadProperty(ApilWriter& w, const void* request);
APIL_RV ApilEncodeRPMRequest(ApilWriter& w, const void* request);

// A WriteProperty with its value encoded before the request starts.
struct ApilWriteRequest {
    PELORIX_OBJECT_ID object;
    uint32_t property;
    int32_t index;
    const uint8_t* value;
    uint32_t length;
    int32_t priority;
};

APIL_RV ApilEncodeSubscribeCOV(ApilWriter& w, const void* request);
APIL_RV ApilEncodeSubscribeCOVProperty(ApilWriter& w, const void* request);
APIL_RV ApilEncodeWriteProperty(ApilWriter& w, const void* request);
APIL_RV ApilEncodeDeleteObject(ApilWriter& w, const void* request);
APIL_RV ApilEncodeDCC(ApilWriter& w, const void* request);
APIL_RV ApilEncodeReinitializeDevice(ApilWriter& w, const void* request);
APIL_RV ApilEncodeNoParameters(ApilWriter& w, const void* request);
