// Functions queued for the host's main thread, run there one after another.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "brx_sim.h"

namespace {

// Passes functions from other threads to the one thread that sits in BrxSimRunMainThread, through
// a queue guarded by a mutex. The caller returns as soon as the entry is queued, so its context
// must stay valid until the function has run.
std::mutex g_mainThreadMutex;
std::condition_variable g_changed;
std::deque<std::pair<void (*)(void*), void*>> g_queue;
bool g_stop = false;

} // namespace

extern "C" {

uint16_t BrxRunOnMainThread(void (*fn)(void* context), void* context) {
    if (fn == nullptr)
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_mainThreadMutex);
    g_queue.emplace_back(fn, context);
    g_changed.notify_all();
    return BRX_OK;
}

void BrxSimRunMainThread(void) {
    std::unique_lock lock(g_mainThreadMutex);
    for (;;) {
        g_changed.wait(lock, [] { return g_stop || !g_queue.empty(); });
        // An empty queue here means g_stop is set; functions queued before the stop still run
        // first.
        if (g_queue.empty())
            return;
        auto [fn, context] = g_queue.front();
        g_queue.pop_front();
        // Unlocked during the call, so that fn can queue further functions or stop the loop
        // without a deadlock.
        lock.unlock();
        fn(context);
        lock.lock();
    }
}

void BrxSimStopMainThread(void) {
    std::lock_guard lock(g_mainThreadMutex);
    g_stop = true;
    g_changed.notify_all();
}

} // extern "C"
