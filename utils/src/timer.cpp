// The timer queue. A queue and its timers belong to one thread
// (in the service, the protocol worker); nothing here locks. Timers are
// ordered by due time, earliest first; due times are compared by the sign of
// their 32-bit difference, so the order holds across the wrap of the tick
// count while delays stay below 2^31 ms.
#include "util_tick.h"
#include "util_timer.h"

#include <atomic>
#include <chrono>

namespace plxtools {

namespace {

uint32_t monotonic_ms() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::atomic<TickSource> g_tick_source{monotonic_ms};

} // namespace

uint32_t tick_now() {
    return g_tick_source.load(std::memory_order_relaxed)();
}

void set_tick_source(TickSource source) {
    g_tick_source.store(source != nullptr ? source : monotonic_ms, std::memory_order_relaxed);
}

} // namespace plxtools

namespace {

// a earlier than b.
bool earlier(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) < 0;
}

// Links the timer in front of the first timer, from *link on, that is not
// earlier than it.
void insert_from(UTIL_TIMER** link, UTIL_TIMER* timer) {
    while (*link != nullptr && earlier((*link)->due, timer->due))
        link = &(*link)->next;
    timer->next = *link;
    timer->prev = link;
    if (*link != nullptr)
        (*link)->prev = &timer->next;
    *link = timer;
}

void unlink(UTIL_TIMER* timer) {
    *timer->prev = timer->next;
    if (timer->next != nullptr)
        timer->next->prev = timer->prev;
    timer->next = nullptr;
    timer->prev = nullptr;
}

} // namespace

extern "C" {

void UtilStartTimer(UTIL_TIMER* timer, UTIL_TIMER_QUEUE* queue, int32_t delay, uintptr_t user,
                    UTIL_TIMER_CALLBACK callback) {
    if (timer == nullptr || queue == nullptr)
        return;
    if (timer->prev != nullptr)
        unlink(timer);
    timer->user = user;
    timer->callback = callback;
    timer->due = plxtools::tick_now() + static_cast<uint32_t>(delay);
    insert_from(queue, timer);
}

void UtilDelayTimer(UTIL_TIMER* timer, int32_t delay) {
    if (timer == nullptr || timer->prev == nullptr)
        return;
    const uint32_t due = plxtools::tick_now() + static_cast<uint32_t>(delay);
    if (!earlier(timer->due, due))
        return;
    // Every timer in front of it is due no later than its old time, so the
    // walk starts at its predecessor.
    UTIL_TIMER** link = timer->prev;
    unlink(timer);
    timer->due = due;
    insert_from(link, timer);
}

void UtilCancelTimer(UTIL_TIMER* timer) {
    if (timer != nullptr && timer->prev != nullptr)
        unlink(timer);
}

int32_t UtilProceedTimerQueue(UTIL_TIMER_QUEUE* queue) {
    if (queue == nullptr)
        return UTIL_TIMER_NO_LIMIT;
    const uint32_t now = plxtools::tick_now();
    while (*queue != nullptr) {
        UTIL_TIMER* timer = *queue;
        const int32_t wait = static_cast<int32_t>(timer->due - now);
        if (wait > 0)
            return wait;
        unlink(timer);
        if (timer->callback != nullptr)
            timer->callback(timer->user);
    }
    return UTIL_TIMER_NO_LIMIT;
}

void UtilCancelTimerQueue(UTIL_TIMER_QUEUE* queue) {
    if (queue == nullptr)
        return;
    while (*queue != nullptr)
        unlink(*queue);
}

} // extern "C"
