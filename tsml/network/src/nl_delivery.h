// The queue of received APDUs waiting for the APDU receiver.
#pragma once

#include "nl_state.h"

namespace nl {

// Queues the unit by priority (highest first, first in first out among
// equals) and wakes the worker. FALSE when the queue is full: the unit's PDU
// is released and the drop counted.
bool queue_unit(const NL_DATA_UNIT& unit);
// Hands every queued unit to the APDU receiver.
void deliver_queue();
// Releases every queued unit (at close).
void purge_queue();

} // namespace nl
