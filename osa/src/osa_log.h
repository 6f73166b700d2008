// The log's own entry for the other files of the system layer.
#pragma once

#include <cstdint>

namespace osa {

// Writes text as one log line at level; with also_stderr the line goes to
// standard error as well when a log file takes it.
void log_text(int32_t level, const char* text, bool also_stderr);

// Milliseconds of the monotonic clock: the log's tick and its flood windows.
uint64_t monotonic_ms();

} // namespace osa
