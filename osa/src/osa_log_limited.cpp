// Log lines that outside input can cause at will, such as a malformed frame
// from the network. A flood of them must not fill the disk nor hide every
// other line, so each kind of line (its format) is written at most a few
// times a second; the lines left out are counted and the count is written
// before the next line of that kind that is.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "osa.h"
#include "osa_internal.h"
#include "osa_log.h"

namespace {

constexpr uint32_t kLinesPerWindow = 5;
constexpr uint64_t kWindowMs = 1000;

struct Kind {
    uint64_t window_start = 0;
    uint32_t written = 0;
    uint32_t left_out = 0;
};

std::mutex g_kinds_lock;
std::unordered_map<const void*, Kind> g_kinds;

// Whether this line of the kind is written; `left_out` is set to the count
// to report first (0 for none).
bool admit(const char* format, uint32_t* left_out) {
    std::lock_guard lock(g_kinds_lock);
    Kind& k = g_kinds[format];
    uint64_t now = osa::monotonic_ms();
    *left_out = 0;
    if (now - k.window_start >= kWindowMs) {
        k.window_start = now;
        k.written = 0;
    }
    if (k.written >= kLinesPerWindow) {
        ++k.left_out;
        return false;
    }
    ++k.written;
    *left_out = k.left_out;
    k.left_out = 0;
    return true;
}

} // namespace

extern "C" PLX_EXPORT void OSALogLimited(int32_t level, const char* format, ...) {
    uint32_t left_out = 0;
    if (level == OSA_LOG_DEBUG || format == nullptr || !admit(format, &left_out))
        return;
    char text[1024];
    if (left_out != 0) {
        std::snprintf(text, sizeof text, "%" PRIu32 " more lines of the kind below were left out",
                      left_out);
        osa::log_text(level, text, false);
    }
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(text, sizeof text, format, args) < 0)
        text[0] = '\0';
    va_end(args);
    osa::log_text(level, text, false);
}
