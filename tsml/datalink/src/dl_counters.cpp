// Drop counters of the frame and the built-in data links, readable from any
// thread without a lock.
#include <array>
#include <atomic>

#include "dl_frame.h"

namespace {

std::array<std::atomic<uint32_t>, DL_CNT_COUNT> counters{};

} // namespace

extern "C" PLX_EXPORT uint32_t DlGetCounter(uint32_t counter) {
    return counter < DL_CNT_COUNT ? counters[counter].load(std::memory_order_relaxed) : 0;
}

extern "C" PLX_EXPORT void DlCountDrop(uint32_t counter) {
    if (counter >= DL_CNT_COUNT)
        return;
    uint32_t value = counters[counter].load(std::memory_order_relaxed);
    while (value != UINT32_MAX &&
           !counters[counter].compare_exchange_weak(value, value + 1, std::memory_order_relaxed)) {
    }
}
