// The hooks that take change-of-value notifications into the queue.
#pragma once

#include "plxapicore.h"

namespace brxlink {

// Confirmed: every bit of a bit string, then the answer.
DWORD ConfirmedCovHook(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                       void* info);
// Unconfirmed: bits 0 to 3 of a bit string.
DWORD UnconfirmedCovHook(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                         void* info);

} // namespace brxlink
