// The end of a process that cannot go on: the reason goes to the log and to
// standard error, and the process exits with code 1 at once, without running
// exit handlers that could wait on locks of the failed state.
#include <cstdarg>
#include <cstdio>

#include <unistd.h>

#include "osa.h"
#include "osa_log.h"

namespace {

constexpr size_t max_panic_text = 255;

} // namespace

extern "C" PLX_EXPORT void OSAPanic(const char* function, const char* format, ...) {
    char text[max_panic_text + 1];
    int len = std::snprintf(text, sizeof text,
                            "Assertion failed in %s(): ", function != nullptr ? function : "");
    if (format != nullptr && len >= 0 && static_cast<size_t>(len) < sizeof text) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text + len, sizeof text - len, format, args);
        va_end(args);
    }
    osa::log_text(OSA_LOG_EMERGENCY, text, true);
    _exit(1);
}
