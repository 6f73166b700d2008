// Recursive mutexes with timed waits. Wake-ups are sent with the lock held:
// the woken thread may delete the object as soon as it owns it. A thread that ends while holding
// one abandons it: the holds are dropped when the thread goes, and the next waiter obtains the
// mutex as usual, so a crashed worker never blocks the others.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "osa.h"
#include "osa_handles.h"

namespace {

struct Mutex {
    static constexpr uint32_t kMagic = 0x4D555458;
    uint32_t magic = kMagic;
    std::mutex lock;
    std::condition_variable released;
    std::thread::id owner;
    uint32_t depth = 0;
    // Deleted while another thread held it: that thread frees it when it ends.
    bool orphaned = false;
};

// The mutexes the current thread holds; its destructor runs when the thread
// ends and abandons whatever is still held.
struct HeldMutexes {
    std::vector<Mutex*> held;
    ~HeldMutexes() {
        for (Mutex* m : held) {
            bool orphaned;
            {
                std::lock_guard lock(m->lock);
                orphaned = m->orphaned;
                m->depth = 0;
                m->owner = std::thread::id();
                m->released.notify_one();
            }
            if (orphaned)
                delete m;
        }
    }
    void forget(Mutex* m) { held.erase(std::remove(held.begin(), held.end(), m), held.end()); }
};

thread_local HeldMutexes t_held;

Mutex* valid_mutex(OSA_HANDLE handle) {
    return osa::live_object<Mutex>(handle);
}

// Called with m->lock held.
void take(Mutex* m) {
    if (m->depth++ == 0) {
        m->owner = std::this_thread::get_id();
        t_held.held.push_back(m);
    }
}

// Gives up one hold of the calling thread; false when it holds none.
bool release_one(Mutex* m) {
    std::lock_guard lock(m->lock);
    if (m->depth == 0 || m->owner != std::this_thread::get_id())
        return false;
    if (--m->depth > 0)
        return true;
    m->owner = std::thread::id();
    t_held.forget(m);
    m->released.notify_one();
    return true;
}

} // namespace

extern "C" PLX_EXPORT OSA_HANDLE OSACreateMutex(void) {
    return osa::create_counted<Mutex>(OSA_STAT_MUTEXES);
}

extern "C" PLX_EXPORT uint32_t OSAWaitForMutex(OSA_HANDLE mutex, int32_t ms) {
    Mutex* m = valid_mutex(mutex);
    if (m == nullptr)
        return OSA_WAIT_FAILED;
    std::unique_lock lock(m->lock);
    auto self = std::this_thread::get_id();
    auto free_or_mine = [m, self] { return m->depth == 0 || m->owner == self; };
    uint32_t result = osa::wait_until_ready(m->released, lock, ms, free_or_mine);
    if (result == OSA_WAIT_OK)
        take(m);
    return result;
}

extern "C" PLX_EXPORT BOOLEAN OSAReleaseMutex(OSA_HANDLE mutex) {
    Mutex* m = valid_mutex(mutex);
    return m != nullptr && release_one(m) ? TRUE : FALSE;
}

extern "C" PLX_EXPORT BOOLEAN OSADeleteMutex(OSA_HANDLE mutex) {
    Mutex* m = valid_mutex(mutex);
    if (m == nullptr)
        return FALSE;
    // Give up every hold of the calling thread before the mutex goes.
    if (OSAWaitForMutex(m, 0) == OSA_WAIT_OK)
        while (release_one(m)) {
        }
    bool held_elsewhere;
    {
        std::lock_guard lock(m->lock);
        m->magic = 0;
        held_elsewhere = m->depth > 0;
        m->orphaned = held_elsewhere;
    }
    if (!held_elsewhere)
        delete m;
    osa::count(OSA_STAT_MUTEXES, -1);
    return TRUE;
}
