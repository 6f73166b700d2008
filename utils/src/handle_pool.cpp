// The handle pool: unguessable 32-bit handles for objects shared
// between threads. Writers (AllocHandle, DeleteHandle) are serialised by the
// pool's mutex; readers (GetObjFromHnd) take only the spin word, so a lookup
// never waits for a writer's mutex, and the table is swapped under the spin
// word when it doubles. Reference counts are interlocked; whichever release
// brings an object's count to 0 hands it to the destroy callback.
#include "util_containers.h"
#include "util_internal.h"

#include <atomic>
#include <cstring>
#include <new>
#include <thread>

namespace {

constexpr uint32_t kMaxHandles = 0x0FFFFFFF;
constexpr uint32_t kSmallTable = 32;
constexpr uint32_t kSmallExpected = 15;

std::atomic_ref<int32_t> refs_of(void* object) {
    return std::atomic_ref<int32_t>(static_cast<UTIL_HANDLE_OBJECT*>(object)->refs);
}

// The spin word: 1 free, 0 taken. A taker that finds it taken yields its time
// slice and tries again once the word is free.
class SpinHold {
public:
    explicit SpinHold(UTIL_HANDLE_POOL* pool) : word_(pool->spin) {
        for (;;) {
            int32_t expected = 1;
            if (word_.compare_exchange_strong(expected, 0, std::memory_order_acquire))
                return;
            while (word_.load(std::memory_order_relaxed) <= 0)
                std::this_thread::yield();
        }
    }
    ~SpinHold() { word_.store(1, std::memory_order_release); }
    SpinHold(const SpinHold&) = delete;
    SpinHold& operator=(const SpinHold&) = delete;

private:
    std::atomic_ref<int32_t> word_;
};

class MutexHold {
public:
    explicit MutexHold(UTIL_HANDLE_POOL* pool) : mutex_(pool->mutex) {
        OSAWaitForPrivateMutex(mutex_);
    }
    ~MutexHold() { OSAReleasePrivateMutex(mutex_); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    OSA_PRIVATE_MUTEX mutex_;
};

UTIL_HANDLE_ENTRY* new_table(uint64_t entries) {
    uint32_t bytes;
    if (!plxtools::size_fits(entries, sizeof(UTIL_HANDLE_ENTRY), 0, &bytes))
        return nullptr;
    void* block = OSAAlloc(bytes);
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, bytes);
    return static_cast<UTIL_HANDLE_ENTRY*>(block);
}

// Doubles the table; the caller holds the mutex.
bool grow(UTIL_HANDLE_POOL* pool) {
    if (pool->handles >= kMaxHandles)
        return false;
    const uint64_t entries = (static_cast<uint64_t>(pool->mask) + 1) * 2;
    UTIL_HANDLE_ENTRY* table = new_table(entries);
    if (table == nullptr)
        return false;
    const uint32_t mask = static_cast<uint32_t>(entries - 1);
    for (uint64_t i = 0; i <= pool->mask; ++i) {
        const UTIL_HANDLE_ENTRY& e = pool->table[i];
        if (e.handle != 0)
            table[e.handle & mask] = e;
    }
    UTIL_HANDLE_ENTRY* old = pool->table;
    {
        SpinHold spin(pool);
        pool->table = table;
        pool->mask = mask;
    }
    OSAFree(old);
    return true;
}

void drop_reference(UTIL_HANDLE_POOL* pool, void* object) {
    if (refs_of(object).fetch_sub(1, std::memory_order_acq_rel) == 1 && pool->destroy != nullptr)
        pool->destroy(object);
}

} // namespace

extern "C" {

UTIL_HANDLE_POOL* CreateHandlePool(uint32_t expected, UTIL_HANDLE_DESTROY destroy) {
    if (expected >= kMaxHandles)
        return nullptr;
    uint64_t entries = kSmallTable;
    if (expected > kSmallExpected) {
        const int bits = 32 - __builtin_clz(expected);
        entries = uint64_t{1} << (bits + 1);
    }
    void* block = OSAAlloc(sizeof(UTIL_HANDLE_POOL));
    if (block == nullptr)
        return nullptr;
    auto* pool = new (block) UTIL_HANDLE_POOL{};
    pool->table = new_table(entries);
    pool->mutex = OSACreatePrivateMutex();
    if (pool->table == nullptr || pool->mutex == nullptr || pool->mutex == OSA_INVALID_HANDLE) {
        if (pool->table != nullptr)
            OSAFree(pool->table);
        if (pool->mutex != nullptr && pool->mutex != OSA_INVALID_HANDLE)
            OSADeletePrivateMutex(pool->mutex);
        OSAFree(pool);
        return nullptr;
    }
    pool->mask = static_cast<uint32_t>(entries - 1);
    pool->spin = 1;
    pool->destroy = destroy;
    pool->state = 0;
    pool->handles = 0;
    return pool;
}

uint32_t AllocHandle(UTIL_HANDLE_POOL* pool, void* object) {
    if (pool == nullptr || object == nullptr)
        return 0;
    refs_of(object).fetch_add(1, std::memory_order_relaxed);
    MutexHold hold(pool);
    if (pool->handles > pool->mask / 2 + 1 && !grow(pool)) {
        // Undo the pool's reference; the object stays the caller's.
        refs_of(object).fetch_sub(1, std::memory_order_relaxed);
        return 0;
    }
    // A linear congruential generator (mod 2^32, multiplier 1103515245,
    // increment 12345) has full period in its low bits too, so every entry
    // comes round and a handle recurs only after 2^32 steps.
    uint32_t state = pool->state;
    for (;;) {
        state = state * 1103515245u + 12345u;
        if (state != 0 && state != 0xFFFFFFFFu && pool->table[state & pool->mask].handle == 0)
            break;
    }
    pool->state = state;
    {
        SpinHold spin(pool);
        pool->table[state & pool->mask] = UTIL_HANDLE_ENTRY{state, object};
    }
    ++pool->handles;
    return state;
}

void* GetObjFromHnd(UTIL_HANDLE_POOL* pool, uint32_t handle) {
    if (pool == nullptr || handle == 0)
        return nullptr;
    SpinHold spin(pool);
    const UTIL_HANDLE_ENTRY& e = pool->table[handle & pool->mask];
    if (e.handle != handle)
        return nullptr;
    refs_of(e.object).fetch_add(1, std::memory_order_relaxed);
    return e.object;
}

void ReleaseObject(UTIL_HANDLE_POOL* pool, void* object) {
    if (pool == nullptr || object == nullptr)
        return;
    drop_reference(pool, object);
}

BOOLEAN DeleteHandle(UTIL_HANDLE_POOL* pool, uint32_t handle) {
    if (pool == nullptr || handle == 0)
        return FALSE;
    void* object = nullptr;
    {
        MutexHold hold(pool);
        UTIL_HANDLE_ENTRY& e = pool->table[handle & pool->mask];
        if (e.handle != handle)
            return FALSE;
        object = e.object;
        {
            SpinHold spin(pool);
            e = UTIL_HANDLE_ENTRY{0, nullptr};
        }
        --pool->handles;
    }
    drop_reference(pool, object);
    return TRUE;
}

void DeleteHandlePool(UTIL_HANDLE_POOL* pool) {
    if (pool == nullptr)
        return;
    UTIL_HANDLE_ENTRY* table;
    uint64_t entries;
    {
        MutexHold hold(pool);
        SpinHold spin(pool);
        table = pool->table;
        entries = static_cast<uint64_t>(pool->mask) + 1;
        pool->table = nullptr;
        pool->handles = 0;
    }
    for (uint64_t i = 0; i < entries; ++i)
        if (table[i].handle != 0)
            drop_reference(pool, table[i].object);
    OSAFree(table);
    OSADeletePrivateMutex(pool->mutex);
    OSAFree(pool);
}

} // extern "C"
