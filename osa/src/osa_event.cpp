// Auto-reset events: a signal releases exactly one wait, then the event is
// reset; a signal with nobody waiting stays until the next wait takes it.
#include <condition_variable>
#include <mutex>

#include "osa.h"
#include "osa_handles.h"

namespace {

struct Event {
    static constexpr uint32_t kMagic = 0x45564E54;
    uint32_t magic = kMagic;
    std::mutex lock;
    std::condition_variable signalled_cv;
    bool signalled;
};

Event* valid_event(OSA_HANDLE handle) {
    return osa::live_object<Event>(handle);
}

} // namespace

extern "C" PLX_EXPORT OSA_HANDLE OSACreateEvent(BOOLEAN signalled) {
    Event* e = osa::create_counted<Event>(OSA_STAT_EVENTS);
    if (e != nullptr)
        e->signalled = signalled != FALSE;
    return e;
}

extern "C" PLX_EXPORT BOOLEAN OSADeleteEvent(OSA_HANDLE event) {
    return osa::delete_counted<Event>(event, OSA_STAT_EVENTS);
}

extern "C" PLX_EXPORT uint32_t OSAWaitForEvent(OSA_HANDLE event, int32_t ms) {
    Event* e = valid_event(event);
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
    Event* e = valid_event(event);
    if (e == nullptr)
        return FALSE;
    // Notified under the lock: the woken waiter may delete the event at once.
    std::lock_guard lock(e->lock);
    e->signalled = true;
    e->signalled_cv.notify_one();
    return TRUE;
}
