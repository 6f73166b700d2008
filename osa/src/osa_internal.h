// What the files of the system layer share among themselves.
#pragma once

#include <cstdint>
#include <string>

namespace osa {

// Interlocked change of a resource counter (index as OSAGetStatus takes it).
void count(uint32_t index, int32_t delta);
void reset_counters();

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
