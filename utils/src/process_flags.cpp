// Process-wide flags, the debug status and the abort entry.
#include "osa.h"
#include "util_timer.h"

#include <atomic>

namespace {

// Plain stores and loads of two pointer-sized values, initially 0.
std::atomic<uintptr_t> g_overload_abort{0};
std::atomic<uintptr_t> g_abort_triggered{0};

} // namespace

extern "C" {

uintptr_t UtilGetOverloadAbort(void) {
    return g_overload_abort.load(std::memory_order_relaxed);
}

uintptr_t UtilSetOverloadAbort(uintptr_t value) {
    g_overload_abort.store(value, std::memory_order_relaxed);
    return value;
}

uintptr_t UtilGetAbortTriggered(void) {
    return g_abort_triggered.load(std::memory_order_relaxed);
}

uintptr_t UtilSetAbortTriggered(uintptr_t value) {
    g_abort_triggered.store(value, std::memory_order_relaxed);
    return value;
}

uint32_t UtilGetDebugStatus(void) {
    return 0;
}

void UtilAbort(const char* function, const char* message) {
    OSAPanic(function != nullptr ? function : "", "%s", message != nullptr ? message : "");
}

} // extern "C"
