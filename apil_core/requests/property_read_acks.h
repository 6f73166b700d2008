// Decoders of the answers to ReadProperty and ReadPropertyMultiple.
#pragma once

#include <cstdint>

#include "pelorix_records.h"
#include "pelorix_status.h"

// The value of the answer into the caller's contents; -107 when the answer
// names another object, property or array index than the request.
APIL_RV ApilDecodeReadPropertyAck(const uint8_t* data, uint32_t length,
                                  const PELORIX_OBJ_PROP_REFERENCE* request,
                                  PELORIX_PROPERTY_CONTENTS* value);

// One read-access result per requested object, in request order.
APIL_RV ApilDecodeRPMAck(const uint8_t* data, uint32_t length, const PELORIX_RPM_HOOK_INFO* request,
                         PELORIX_RPM_RAW_RESULT_LIST* results);
