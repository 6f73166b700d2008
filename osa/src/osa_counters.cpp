// The twelve resource counters: changed only by interlocked operations so any
// thread may count, read with plain loads by OSAGetStatus.
#include <atomic>

#include "osa.h"
#include "osa_internal.h"

namespace {
std::atomic<int32_t> g_counters[OSA_STAT_COUNT];
}

namespace osa {

void count(uint32_t index, int32_t delta) {
    if (index < OSA_STAT_COUNT)
        g_counters[index].fetch_add(delta, std::memory_order_relaxed);
}

void reset_counters() {
    for (auto& c : g_counters)
        c.store(0, std::memory_order_relaxed);
}

} // namespace osa

extern "C" PLX_EXPORT uint32_t OSAGetStatus(uint32_t index) {
    if (index >= OSA_STAT_COUNT)
        return 0;
    return static_cast<uint32_t>(g_counters[index].load(std::memory_order_relaxed));
}
