// The local time with milliseconds and the caller's process and thread
// numbers, as the driver's log lines and debugger lines begin.
#pragma once

#include <cstdint>

struct LocalTimeStamp {
    unsigned day, month, year, hour, minute, second, millisecond;
    unsigned process, thread;
};

LocalTimeStamp NowStamp();
