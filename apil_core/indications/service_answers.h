// The answers an application gives to requests its hooks kept, encoded for
// the service the request names.
#pragma once

#include <cstdint>

#include "plxapicore.h"
#include "request_writer.h"

// Writes the answer's octets; -65 when they do not fit, -50 for a record
// that cannot be encoded.
using ApilAnswerWriter = APIL_RV (*)(ApilWriter& w, const void* args);

// Sends a held request's answer (message `code`) written into a buffer of
// `capacity` octets (0: the request's largest response data length). The
// request's service must be one of `choices` (bit n for service choice n),
// else 50. An answer that does not fit gives 51 when the requester takes
// segments, else 55; every failure leaves the request held.
PELORIX_STATUS ApilSendAnswer(DWORD handle, uint32_t choices, uint32_t capacity, uint32_t code,
                              ApilAnswerWriter write, const void* args);

// Error class and code as enumerated values (each at most 65535, else -50),
// enclosed in [0] for the services' own error forms.
APIL_RV ApilPutErrorPair(ApilWriter& w, uint32_t cls, uint32_t code, bool enclosed);

constexpr uint32_t ApilChoiceBit(uint8_t choice) {
    return 1u << choice;
}
