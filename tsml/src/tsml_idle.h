// Connections that never register. A connection takes its slot when it comes,
// before it says who it is, so a silent one would hold the slot for good: it
// gets a time limit to send its register request.
#pragma once

#include <cstdint>

// Starts checking the slots on the layer's timer queue; limit_ms 0 turns the
// check off.
void TsmlIdleStart(uint32_t limit_ms);
void TsmlIdleStop(void);
