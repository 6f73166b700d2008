// Private mutexes: the cheap recursive lock of one process's data.
#include <mutex>
#include <new>

#include "osa.h"
#include "osa_internal.h"

namespace {

// Hands out heap-allocated recursive locks as opaque handles, each tagged with a magic word that
// is checked before the lock is touched. Wait, release and delete return TRUE even when the handle
// is rejected, so the result does not tell whether anything was locked.
constexpr uint32_t kPrivateMagic = 0x50524D58;

struct PrivateMutex {
    uint32_t magic = kPrivateMagic;
    std::recursive_mutex lock;
};

PrivateMutex* valid_private_mutex(OSA_PRIVATE_MUTEX handle) {
    auto* m = static_cast<PrivateMutex*>(handle);
    if (m == nullptr || handle == OSA_INVALID_HANDLE || m->magic != kPrivateMagic)
        return nullptr;
    return m;
}

} // namespace

extern "C" PLX_EXPORT OSA_PRIVATE_MUTEX OSACreatePrivateMutex(void) {
    auto* m = new (std::nothrow) PrivateMutex;
    if (m == nullptr)
        return OSA_INVALID_HANDLE;
    osa::count(OSA_STAT_PRIVATE_MUTEXES, 1);
    return m;
}

// No thread may hold or wait for the mutex here, since its lock is destroyed with it.
extern "C" PLX_EXPORT BOOLEAN OSADeletePrivateMutex(OSA_PRIVATE_MUTEX mutex) {
    PrivateMutex* m = valid_private_mutex(mutex);
    if (m != nullptr) {
        m->magic = 0;
        delete m;
        osa::count(OSA_STAT_PRIVATE_MUTEXES, -1);
    }
    return TRUE;
}

extern "C" PLX_EXPORT BOOLEAN OSAWaitForPrivateMutex(OSA_PRIVATE_MUTEX mutex) {
    PrivateMutex* m = valid_private_mutex(mutex);
    if (m != nullptr)
        m->lock.lock();
    return TRUE;
}

// The owning thread must call this once for each wait: after two waits, the first release still
// leaves it locked.
extern "C" PLX_EXPORT BOOLEAN OSAReleasePrivateMutex(OSA_PRIVATE_MUTEX mutex) {
    PrivateMutex* m = valid_private_mutex(mutex);
    if (m != nullptr)
        m->lock.unlock();
    return TRUE;
}
