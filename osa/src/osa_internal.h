// What the files of the system layer share among themselves.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace osa {

// Interlocked change of a resource counter (index as OSAGetStatus takes it).
void count(uint32_t index, int32_t delta);
void reset_counters();

// Releases every block of the private heap still allocated.
void heap_destroy();

// Converts a wait limit in milliseconds (OSA_INFINITE or any negative value:
// no limit) into a deadline; returns false when the wait has no limit.
bool wait_deadline(int32_t ms, std::chrono::steady_clock::time_point& deadline);

// Opens the log named by OSA\LogFile (no file when it is not configured);
// failures are reported on standard error and make OSAInit fail.
bool log_open();
void log_close();

// Opens the configuration store; failure makes OSAInit fail.
bool config_open();
void config_close();

// The run directory that holds the pipe sockets and lock files of one
// installation: $PELORIX_RUNDIR, else /run/pelorix.
std::string rundir();

} // namespace osa
