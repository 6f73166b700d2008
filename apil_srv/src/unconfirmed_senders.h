// Unconfirmed requests: each goes out on a transaction of its own that
// closes once the request is sent.
#pragma once

#include "pelorix_records.h"
#include "plxcommon.h"

APIL_RV ApilSendWhoIs(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                      int32_t low, int32_t high, const PELORIX_APDU_PROP* apdu);
