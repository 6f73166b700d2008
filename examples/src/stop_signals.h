// The signals that stop a sample program (SIGTERM and SIGINT), waited for by
// its main loop.
#pragma once

#include <chrono>
#include <csignal>

namespace sample {

// Blocks the stop signals in the calling thread, so that every thread
// started after it inherits the blocked mask and only the main loop's wait
// takes them; the set to wait for.
sigset_t BlockStopSignals();

// Waits up to the time for a stop signal; true when one came.
bool StopWithin(const sigset_t& set, std::chrono::milliseconds wait);

} // namespace sample
