// Counting semaphores with timed waits on the monotonic clock.
#include <condition_variable>
#include <mutex>

#include "osa.h"
#include "osa_handles.h"

namespace {

constexpr int32_t kMaxCount = 0x7FFFFFFF;

struct Semaphore {
    static constexpr uint32_t kMagic = 0x53454D41;
    uint32_t magic = kMagic;
    std::mutex lock;
    std::condition_variable available;
    int32_t count;
};

Semaphore* valid(OSA_HANDLE handle) {
    return osa::live_object<Semaphore>(handle);
}

} // namespace

extern "C" PLX_EXPORT OSA_HANDLE OSACreateSemaphore(int32_t initial) {
    if (initial < 0)
        return nullptr;
    Semaphore* s = osa::create_counted<Semaphore>(OSA_STAT_SEMAPHORES);
    if (s != nullptr)
        s->count = initial;
    return s;
}

extern "C" PLX_EXPORT BOOLEAN OSADeleteSemaphore(OSA_HANDLE sem) {
    return osa::delete_counted<Semaphore>(sem, OSA_STAT_SEMAPHORES);
}

extern "C" PLX_EXPORT uint32_t OSAWaitForSemaphore(OSA_HANDLE sem, int32_t ms) {
    Semaphore* s = valid(sem);
    if (s == nullptr)
        return OSA_WAIT_FAILED;
    std::unique_lock lock(s->lock);
    uint32_t result = osa::wait_until_ready(s->available, lock, ms, [s] { return s->count > 0; });
    if (result == OSA_WAIT_OK)
        --s->count;
    return result;
}

extern "C" PLX_EXPORT BOOLEAN OSAReleaseSemaphore(OSA_HANDLE sem, int32_t count) {
    Semaphore* s = valid(sem);
    if (s == nullptr || count <= 0)
        return FALSE;
    // Notified under the lock: a woken waiter may delete the semaphore at once.
    std::lock_guard lock(s->lock);
    if (s->count > kMaxCount - count)
        return FALSE;
    s->count += count;
    if (count == 1)
        s->available.notify_one();
    else
        s->available.notify_all();
    return TRUE;
}
