#include "tsml_idle.h"

#include <algorithm>
#include <cinttypes>

#include "osa.h"
#include "tsml_layer.h"
#include "tsml_user.h"

namespace {

// A new connection is noticed at the next check, so its limit is met to
// within this much.
constexpr uint32_t kLongestCheckMs = 1000;
constexpr uint32_t kShortestCheckMs = 10;

UTIL_TIMER g_timer;
uint32_t g_limit_ms = 0;

void check(uintptr_t);

void arm(uint32_t ms) {
    UtilStartTimer(&g_timer, &g_tsml.timers, static_cast<int32_t>(ms), 0, check);
}

// Closes the slots whose time ran out; the time until the next one runs out.
uint32_t close_silent_slots() {
    uint32_t next = kLongestCheckMs;
    for (uint32_t slot = 0; slot < SrvPipeSlotCount(g_tsml.pipe); ++slot) {
        uint32_t age = 0;
        if (TsmlGetUser(slot) != nullptr || !GetSrvPipeSlotAge(g_tsml.pipe, slot, &age))
            continue;
        if (age < g_limit_ms) {
            next = std::min(next, g_limit_ms - age);
        } else if (CloseIdleSrvPipeSlot(g_tsml.pipe, slot)) {
            OSALogLimited(OSA_LOG_INFO,
                          "TSML: Connection %" PRIu32 " closed: no register request within %" PRIu32
                          " ms",
                          slot, g_limit_ms);
        }
    }
    return std::max(next, kShortestCheckMs);
}

void check(uintptr_t) {
    arm(close_silent_slots());
}

} // namespace

void TsmlIdleStart(uint32_t limit_ms) {
    g_limit_ms = limit_ms;
    if (limit_ms != 0)
        arm(std::min(limit_ms, kLongestCheckMs));
}

void TsmlIdleStop(void) {
    UtilCancelTimer(&g_timer);
    g_limit_ms = 0;
}
