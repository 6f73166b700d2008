// The internal results the API core adds to those of the link; RVRecode
// turns every one of them into a PELORIX_STATUS.
#pragma once

#include "pelorix_status.h"

constexpr APIL_RV APIL_RV_TOO_SMALL = -65;      // the output or destination is too small
constexpr APIL_RV APIL_RV_SOURCE_SHORT = -70;   // a source record is short, or a type unknown
constexpr APIL_RV APIL_RV_OUT_OF_RANGE = -91;   // the encoding cannot carry the value
constexpr APIL_RV APIL_RV_NO_DATATYPE = -93;    // a contents type without a codec
constexpr APIL_RV APIL_RV_MALFORMED = -107;     // an encoding that breaks its own rules
constexpr APIL_RV APIL_RV_NOT_SUPPORTED = -150; // an operation the codec does not have
