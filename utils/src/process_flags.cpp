// Process-wide flags, the address comparison, the debug status and the abort
// entry.
#include "osa.h"
#include "plxnaddress.h"
#include "util_timer.h"

#include <atomic>
#include <cstring>

namespace {

constexpr size_t kMaxMac = NADDRESS_MAX_MAC;

// Plain stores and loads of two pointer-sized values, initially 0.
std::atomic<uintptr_t> g_overload_abort{0};
std::atomic<uintptr_t> g_abort_triggered{0};

} // namespace

extern "C" {

BOOLEAN UtilCompNAddress(const struct NADDRESS* pa, const struct NADDRESS* pb) {
    if (pa == nullptr || pb == nullptr)
        return FALSE;
    // Copied out of the packed records so their fields can be read as values.
    NADDRESS a_copy;
    NADDRESS b_copy;
    std::memcpy(&a_copy, pa, sizeof a_copy);
    std::memcpy(&b_copy, pb, sizeof b_copy);
    const NADDRESS* a = &a_copy;
    const NADDRESS* b = &b_copy;
    if (a->remote != b->remote)
        return FALSE;
    if (a->remote != 0 && a->net != b->net)
        return FALSE;
    if (a->mac_len != b->mac_len)
        return FALSE;
    // A length above 7 is compared over the 7 octets the address has.
    const size_t n = a->mac_len < kMaxMac ? a->mac_len : kMaxMac;
    return std::memcmp(a->mac, b->mac, n) == 0 ? TRUE : FALSE;
}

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
