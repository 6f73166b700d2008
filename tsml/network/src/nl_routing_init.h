// Initialize-Routing-Table: reading the router's table out, and changing it.
#pragma once

#include "nl_rx.h"

namespace nl {

// Handles a received Initialize-Routing-Table whose data is data[0..size);
// the frame's PDU is consumed.
void init_routing_table(RxFrame& f, const uint8_t* data, uint32_t size);

} // namespace nl
