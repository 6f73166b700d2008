// Requests a local device sends to its own address: each read and write of
// an incoming ReadPropertyMultiple or WritePropertyMultiple goes through the
// link as a ReadProperty or WriteProperty, so that the hooks, callbacks and
// checks of those services apply. Their hooks see the requester of the
// multiple request as the one who asked.
#pragma once

#include "plxcommon.h"

// Sends the request (service choice and its request record) from the
// device the indication came to, to that same device, on behalf of the
// indication's requester, and waits for the answer; *answer as
// ApilRunConfRequest hands it over.
APIL_RV ApilAskItself(const TSM_INFO& indication, uint8_t choice, const void* request,
                      TL_BUFFER* answer);

// Who asked a request that came from `peer` to `own`: while a device asks
// itself on someone's behalf, that someone; else the peer.
NADDRESS ApilRequesterOf(const NADDRESS& own, const NADDRESS& peer);
