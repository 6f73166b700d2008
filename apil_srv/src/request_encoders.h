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
