/*
 * Hands out one replaceable clock through an atomic pointer that starts at the real clock and
 * returns to it on null, so Clock() can always dereference it.
 */
#include "period_clock.h"

#include <atomic>

#include "driver_threads.h"

namespace xdi {

namespace {

constexpr uint32_t kSecondMs = 1000;

class RealClock : public PeriodClock {
public:
    bool WaitSecond() override { return WaitForShutdown(kSecondMs); }
};

RealClock g_real;
std::atomic<PeriodClock*> g_clock{&g_real};

} // namespace

PeriodClock& Clock() {
    return *g_clock.load();
}

void SetClock(PeriodClock* clock) {
    g_clock = clock != nullptr ? clock : &g_real;
}

} // namespace xdi
