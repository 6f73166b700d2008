// Threads. Threads run detached; a handle shares the thread's state record so
// that waiting works whether the thread is running or has ended, and the
// record lives until both the thread and the handle are gone. A running
// thread is never killed (that would leave locks held and memory half
// written): terminating one that still runs is refused, and callers stop
// threads cooperatively before they terminate them.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

#include <pthread.h>

#include "osa.h"
#include "osa_internal.h"

namespace {

constexpr uint32_t kThreadMagic = 0x54485244;

struct ThreadState {
    std::mutex lock;
    std::condition_variable ended_cv;
    bool ended = false;
};

struct ThreadHandle {
    uint32_t magic = kThreadMagic;
    std::shared_ptr<ThreadState> state;
};

struct StartRecord {
    OSA_THREAD_FUNC func;
    void* arg;
    std::shared_ptr<ThreadState> state;
};

void* thread_entry(void* raw) {
    auto* start = static_cast<StartRecord*>(raw);
    OSA_THREAD_FUNC func = start->func;
    void* arg = start->arg;
    std::shared_ptr<ThreadState> state = std::move(start->state);
    delete start;
    osa::count(OSA_STAT_THREADS, 1);
    func(arg);
    std::lock_guard lock(state->lock);
    state->ended = true;
    state->ended_cv.notify_all();
    return nullptr;
}

ThreadHandle* valid_thread(OSA_HANDLE handle) {
    auto* h = static_cast<ThreadHandle*>(handle);
    if (h == nullptr || handle == OSA_INVALID_HANDLE || h->magic != kThreadMagic)
        return nullptr;
    return h;
}

bool start_detached(StartRecord* start) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t id;
    int rc = pthread_create(&id, &attr, thread_entry, start);
    pthread_attr_destroy(&attr);
    return rc == 0;
}

} // namespace

extern "C" PLX_EXPORT OSA_HANDLE OSACreateThread(OSA_THREAD_FUNC func, void* arg) {
    if (func == nullptr)
        return OSA_INVALID_HANDLE;
    auto state = std::shared_ptr<ThreadState>(new (std::nothrow) ThreadState);
    auto* handle = new (std::nothrow) ThreadHandle;
    auto* start = new (std::nothrow) StartRecord{func, arg, state};
    if (!state || handle == nullptr || start == nullptr || !start_detached(start)) {
        delete start;
        delete handle;
        return OSA_INVALID_HANDLE;
    }
    handle->state = std::move(state);
    return handle;
}

extern "C" PLX_EXPORT uint32_t OSAWaitForThread(OSA_HANDLE thread, int32_t ms) {
    ThreadHandle* h = valid_thread(thread);
    if (h == nullptr)
        return OSA_WAIT_FAILED;
    ThreadState& s = *h->state;
    std::unique_lock lock(s.lock);
    return osa::wait_until_ready(s.ended_cv, lock, ms, [&s] { return s.ended; });
}

extern "C" PLX_EXPORT BOOLEAN OSATerminateThread(OSA_HANDLE thread) {
    ThreadHandle* h = valid_thread(thread);
    if (h == nullptr)
        return FALSE;
    {
        std::lock_guard lock(h->state->lock);
        if (!h->state->ended)
            return FALSE;
    }
    h->magic = 0;
    delete h;
    osa::count(OSA_STAT_THREADS, -1);
    return TRUE;
}
