// Unconfirmed requests: each goes out on a transaction of its own that
// closes once the request is sent.
#pragma once

#include "pelorix_records.h"
#include "plxcommon.h"
#include "request_encoders.h"

// No range (-1, -1), or 0 <= low <= high <= the largest instance.
bool ApilWhoIsRangeOk(int32_t low, int32_t high);
APIL_RV ApilSendWhoIs(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                      int32_t low, int32_t high, const PELORIX_APDU_PROP* apdu);
APIL_RV ApilSendWhoHas(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                       int32_t low, int32_t high, const PELORIX_WHO_HAS_PARAM* param,
                       const PELORIX_APDU_PROP* apdu);
// The form of the two time synchronisations.
using ApilTimeSender = APIL_RV (*)(const NADDRESS* source, const NADDRESS* destination,
                                   uint8_t priority, const PELORIX_DATE_TIME* date_time,
                                   const PELORIX_APDU_PROP* apdu);

APIL_RV ApilSendTimeSynchronization(const NADDRESS* source, const NADDRESS* destination,
                                    uint8_t priority, const PELORIX_DATE_TIME* date_time,
                                    const PELORIX_APDU_PROP* apdu);
APIL_RV ApilSendUTCTimeSynchronization(const NADDRESS* source, const NADDRESS* destination,
                                       uint8_t priority, const PELORIX_DATE_TIME* date_time,
                                       const PELORIX_APDU_PROP* apdu);
APIL_RV ApilSendUnconfPrivateTransfer(const NADDRESS* source, const NADDRESS* destination,
                                      uint8_t priority, const PELORIX_PT_INFO* info,
                                      const PELORIX_APDU_PROP* apdu);

// Any unconfirmed request: the parameters the encoder writes into a buffer
// of the transaction's largest APDU; parameters that do not fit give 49.
APIL_RV ApilSendUnconfirmed(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                            uint8_t choice, const PELORIX_APDU_PROP* apdu, ApilParamEncoder encode,
                            const void* request);
