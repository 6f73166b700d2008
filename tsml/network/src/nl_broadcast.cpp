// The periodic router announcement.
#include "nl_broadcast.h"

#include "nl_port_send.h"

namespace nl {
namespace {

void on_broadcast_timer(uintptr_t) {
    router_broadcast();
}

} // namespace

void router_broadcast() {
    send_i_am_everywhere_except(nullptr);
    send_who_is_except(nullptr, nullptr);
    const uint32_t period = g_nl.cfg.router_broadcast_period;
    // The handler calls router_broadcast again, which keeps the cycle going. Periods above 2147483
    // seconds would overflow the int32_t milliseconds; they arm nothing, so the announcement goes
    // out once, as with 0.
    if (period != 0 && period <= INT32_MAX / 1000)
        UtilStartTimer(&g_nl.broadcast_timer, g_nl.timers, static_cast<int32_t>(period * 1000), 0,
                       on_broadcast_timer);
}

void stop_router_broadcast() {
    UtilCancelTimer(&g_nl.broadcast_timer);
}

} // namespace nl
