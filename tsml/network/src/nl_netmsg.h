// What the router does with each network-layer message it receives.
#pragma once

#include "nl_rx.h"

namespace nl {

// Handles a network-layer message of the frame; pdu (the frame's PDU or a
// copy of it, holding the whole NPDU) is consumed.
void dispatch_message(const RxFrame& f, PDU_HANDLE pdu);

} // namespace nl
