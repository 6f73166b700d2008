// The internal results the API core adds to those of the link; RVRecode
// turns every one of them into a PELORIX_STATUS.
#pragma once

#include "pelorix_status.h"

constexpr APIL_RV APIL_RV_TOO_SMALL = -65;        // the output or destination is too small
constexpr APIL_RV APIL_RV_SOURCE_SHORT = -70;     // a source record is short, or a type unknown
constexpr APIL_RV APIL_RV_OUT_OF_RANGE = -91;     // the encoding cannot carry the value
constexpr APIL_RV APIL_RV_NO_DATATYPE = -93;      // a contents type without a codec
constexpr APIL_RV APIL_RV_MALFORMED = -107;       // an encoding that breaks its own rules
constexpr APIL_RV APIL_RV_NOT_SUPPORTED = -150;   // an operation the codec does not have
constexpr APIL_RV APIL_RV_INIT_BUSY = -10;        // another init or close runs (status 5)
constexpr APIL_RV APIL_RV_BACNET_ERROR = -71;     // answered with an error class and code (64)
constexpr APIL_RV APIL_RV_CALLER_TOO_SMALL = -74; // caller's buffer too small for the data (54)
constexpr APIL_RV APIL_RV_TYPE_REFUSED = -75;     // object type not accepted (4)
constexpr APIL_RV APIL_RV_DEVICE_EXISTS = -62;    // a device of that instance is there (18)
constexpr APIL_RV APIL_RV_NO_ENCODER = -79;       // no encoder for the service (1)
constexpr APIL_RV APIL_RV_ILLEGAL_RESPONSE = -94; // answer kind the service does not allow (50)
constexpr APIL_RV APIL_RV_TERM_ERROR = -100;      // Error PDU (64)
constexpr APIL_RV APIL_RV_TERM_REJECT = -101;     // Reject PDU (65)
constexpr APIL_RV APIL_RV_TERM_ABORT = -102;      // Abort PDU (66)
constexpr APIL_RV APIL_RV_ABORTED_BEFORE = -103;  // aborted before the library took it (1)
constexpr APIL_RV APIL_RV_DATA_BUSY = -115;       // the data mutex could not be had in time (17)
constexpr APIL_RV APIL_RV_NO_CONFIRMATION = -117; // no answer came after the last retry
constexpr APIL_RV APIL_RV_SEGMENT_TIMEOUT = -118; // a segment of the answer was not acknowledged

// APIL_RV_TOO_SMALL when what was written did not fit.
inline APIL_RV ApilFits(bool fitted) {
    return fitted ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}
