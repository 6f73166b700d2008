/*
 * Formats a printf-style message and writes it to stderr as one line, with local time, process and
 * thread in front. A line that would reach 1024 characters, prefix and newline included, is
 * dropped whole, not cut.
 */
#include <cstdarg>
#include <cstdio>

#include "BacClientTypes.h"
#include "local_time_stamp.h"

namespace {
constexpr int kLineLimit = 1024;
}

void LogDebugInfo(const char* format, ...) {
    char message[kLineLimit];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (length < 0 || length >= kLineLimit)
        return;
    const LocalTimeStamp t = NowStamp();
    char line[2 * kLineLimit];
    const int total = std::snprintf(
        line, sizeof line, "%02u/%02u/%04u %02u:%02u:%02u.%03u [%04u:%04u] %s\n", t.day, t.month,
        t.year, t.hour, t.minute, t.second, t.millisecond, t.process, t.thread, message);
    if (total > 0 && total < kLineLimit)
        std::fputs(line, stderr);
}
