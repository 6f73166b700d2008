// The computer's real-time clock.
#include <cerrno>
#include <cstring>

#include "TimeSyncEngine.h"

std::time_t CSystemClock::Now() {
    return std::time(nullptr);
}

// Sets whole seconds; the nanoseconds are zero.
bool CSystemClock::Set(std::time_t time, std::string& reason) {
    const timespec when{time, 0};
    if (clock_settime(CLOCK_REALTIME, &when) == 0)
        return true;
    // Read errno before another library call can change it.
    reason = std::strerror(errno);
    return false;
}
