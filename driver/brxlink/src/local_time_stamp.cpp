/*
 * Reads the wall clock once, so that the date, the second and the millisecond of a stamp belong to
 * the same instant, and adds the caller's process and thread numbers.
 */
#include "local_time_stamp.h"

#include <sys/time.h>
#include <unistd.h>

#include <ctime>

LocalTimeStamp NowStamp() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // tm counts months from 0 and years from 1900, and the nanoseconds are cut, not rounded:
    // 7999999 gives 7 ms.
    return {static_cast<unsigned>(local.tm_mday),
            static_cast<unsigned>(local.tm_mon + 1),
            static_cast<unsigned>(local.tm_year + 1900),
            static_cast<unsigned>(local.tm_hour),
            static_cast<unsigned>(local.tm_min),
            static_cast<unsigned>(local.tm_sec),
            static_cast<unsigned>(now.tv_nsec / 1000000),
            static_cast<unsigned>(getpid()),
            static_cast<unsigned>(gettid())};
}
