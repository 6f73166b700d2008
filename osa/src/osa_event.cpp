// Auto-reset events: a signal releases exactly one wait, then the event is
// reset; a signal with nobody waiting stays until the next wait takes it.
#include <condition_variable>
#include <mutex>
#include <new>

#include "osa.h"
#include "osa_internal.h"

namespace {

constexpr uint32_t kEventMagic = 0x45564E54;

struct Event {
    uint32_t magic = kEventMagic;
    std::mutex lock;
    std::condition_variable signalled_cv;
    bool signalled;
};

Event* valid(OSA_HANDLE handle) {
    auto* e = static_cast<Event*>(handle);
    return e != nullptr && e->magic == kEventMagic ? e : nullptr;
}

} // namespace

extern "C" PLX_EXPORT OSA_HANDLE OSACreateEvent(BOOLEAN signalled) {
    auto* e = new (std::nothrow) Event;
    if (e == nullptr)
        return nullptr;
    e->signalled = signalled != FALSE;
    osa::count(OSA_STAT_EVENTS, 1);
    return e;
}

extern "C" PLX_EXPORT BOOLEAN OSADeleteEvent(OSA_HANDLE event) {
    Event* e = valid(event);
    if (e == nullptr)
        return FALSE;
    e->magic = 0;
    delete e;
    osa::count(OSA_STAT_EVENTS, -1);
    return TRUE;
}

extern "C" PLX_EXPORT uint32_t OSAWaitForEvent(OSA_HANDLE event, int32_t ms) {
    Event* e = valid(event);
    if (e == nullptr)
        return OSA_WAIT_FAILED;
    std::unique_lock lock(e->lock);
    uint32_t result =
        osa::wait_until_ready(e->signalled_cv, lock, ms, [e] { return e->signalled; });
    if (result == OSA_WAIT_OK)
        e->signalled = false;
    return result;
}

extern "C" PLX_EXPORT BOOLEAN OSASignalEvent(OSA_HANDLE event) {
    Event* e = valid(event);
    if (e == nullptr)
        return FALSE;
    // Notified under the lock: the woken waiter may delete the event at once.
    std::lock_guard lock(e->lock);
    e->signalled = true;
    e->signalled_cv.notify_one();
    return TRUE;
}
