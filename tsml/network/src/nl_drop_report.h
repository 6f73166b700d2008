// What the layer writes about dropped frames when it stops.
#pragma once

namespace nl {

// One INFO line for the network layer's and one for the data links' non-zero
// drop counters, by name; nothing for a layer that dropped nothing.
void log_drop_counters();

} // namespace nl
