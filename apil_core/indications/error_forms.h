// The Error answers of the services that send more than an error class and
// code: the pair inside [0], then what the service adds.
#pragma once

#include "plxtools.h"
#include "request_frame.h"

// Reads what follows the error pair into the call's records.
using ApilErrorTail = APIL_RV (*)(IO_READER& r, ApilAsyncRequest& call);

// As ApilConfirmResultToError for every outcome but an Error answer, whose
// pair goes into the error record and whose tail is read by `tail`; a
// tail that does not decode gives its own status.
PELORIX_STATUS ApilServiceErrorOutcome(APIL_RV rv, const uint8_t* data, uint32_t length,
                                       ApilAsyncRequest& call, ApilErrorTail tail);
