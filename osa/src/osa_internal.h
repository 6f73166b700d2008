// What the files of the system layer share among themselves.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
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

// Waits on cv until ready() holds or the limit passes: OSA_WAIT_OK (0) or
// OSA_WAIT_TIMEOUT (1), the results of the common wait convention.
template <class Ready>
uint32_t wait_until_ready(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                          int32_t ms, Ready ready) {
    std::chrono::steady_clock::time_point deadline;
    if (!wait_deadline(ms, deadline)) {
        cv.wait(lock, ready);
        return 0;
    }
    return cv.wait_until(lock, deadline, ready) ? 0 : 1;
}

// Opens the log named by OSA\LogFile (no file when it is not configured);
// failures are reported on standard error and make OSAInit fail.
bool log_open();
void log_close();

// Opens the configuration store; failure makes OSAInit fail.
bool config_open();
void config_close();

} // namespace osa
