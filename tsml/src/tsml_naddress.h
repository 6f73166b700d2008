// Checks of the internal network addresses that libraries send.
#pragma once

#include "tsml_pipelink.h"

// A broadcast: the global broadcast (remote, network 0xFFFF) or MAC length 0.
bool NAddressIsBroadcast(const NADDRESS* a);
// Valid for the service: remote flag 0 or 1, a network exactly when remote,
// network 0xFFFF only with MAC length 0, at most 7 MAC octets, and (when
// unused_zero) the unused MAC octets 0.
bool NAddressIsValid(const NADDRESS* a, bool unused_zero);
