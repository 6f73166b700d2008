// The images refreshed from what the client library sees anyway: the
// answers to its own ReadProperty and ReadPropertyMultiple requests and the
// I-Am and I-Have requests that reach it.
#pragma once

#include <cstdint>

#include "indication_dispatch.h"
#include "plxcommon.h"

// The answer from peer stored into its images before the caller decodes it:
// 0, -50 when the device or object image is gone, -115 when the data mutex
// stayed busy.
APIL_RV ApilCliRefreshFromReadProperty(const NADDRESS* peer, const uint8_t* data, uint32_t length);
APIL_RV ApilCliRefreshFromRPM(const NADDRESS* peer, const uint8_t* data, uint32_t length);

// The client's handlers of incoming unconfirmed services by choice.
extern const ApilUnconfHandler kApilClientUnconfHandlers[PLX_UNCONF_CHOICES];
