// The PDU pool. One process-wide pool: a UTIL_POOL of fixed-size items in one
// private-heap block, a private mutex, an open count, the data size of every
// item and an exhausted-logged flag. Headers are added and removed by moving
// the data start, never by copying; copies are made only when a shared PDU
// changes.
#include "util_containers.h"
#include "util_internal.h"
#include "util_pdu.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace {

constexpr uint8_t kFlagOverflow = 0x01;
constexpr uint8_t kFlagHeaderLocked = 0x02;
constexpr uint8_t kFillOnReset = 0xCD;
constexpr const char* kExhausted = "PDU Manager: PDU pool exhausted, allocation failed";

// An item: the links (used while it is free), the flags, header space, data
// size and reference count, then the data area of the pool's item size.
struct PduItem {
    UTIL_LIST_ITEM links;
    uint8_t flags;
    int32_t header_space;
    int32_t data_size;
    int32_t refs;
};
constexpr size_t kDataOffset = plxtools::align_up(sizeof(PduItem));

struct PduPool {
    UTIL_POOL* items = nullptr;
    OSA_PRIVATE_MUTEX mutex = nullptr;
    int32_t open_count = 0;
    uint32_t max_size = 0; // data octets of every item
    uint32_t stride = 0;   // octets from one item to the next
    bool exhausted_logged = false;
};

// Creation, opening and closing; the pool record itself is guarded by the
// pool's own mutex while the pool exists.
std::mutex g_life;
std::atomic<PduPool*> g_pool{nullptr};
PduPool g_pool_storage;

class Hold {
public:
    explicit Hold(const PduPool* pool) : mutex_(pool->mutex) { OSAWaitForPrivateMutex(mutex_); }
    ~Hold() { OSAReleasePrivateMutex(mutex_); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    OSA_PRIVATE_MUTEX mutex_;
};

uint8_t* data_area(PduItem* item) {
    return reinterpret_cast<uint8_t*>(item) + kDataOffset;
}

std::atomic_ref<uint8_t> flags_of(PduItem* item) {
    return std::atomic_ref<uint8_t>(item->flags);
}

// Reference counts change under the pool's mutex; the data functions read
// them without it to tell a PDU in use from a free item.
std::atomic_ref<int32_t> refs_of(PduItem* item) {
    return std::atomic_ref<int32_t>(item->refs);
}

// The item data size of the pool; called only for a handle that named an item, so a pool exists.
uint32_t max_size() {
    return g_pool.load(std::memory_order_acquire)->max_size;
}

// The item of a handle, or nullptr for a handle that names no item.
PduItem* item_of(PDU_HANDLE h) {
    const PduPool* pool = g_pool.load(std::memory_order_acquire);
    if (pool == nullptr || h < 0)
        return nullptr;
    const auto offset = static_cast<uint64_t>(h);
    if (offset % pool->stride != 0 || offset / pool->stride >= pool->items->count)
        return nullptr;
    return reinterpret_cast<PduItem*>(static_cast<uint8_t*>(pool->items->items) + offset);
}

// The item of a handle that is in use.
PduItem* used_item_of(PDU_HANDLE h) {
    PduItem* item = item_of(h);
    return item != nullptr && refs_of(item).load(std::memory_order_relaxed) >= 1 ? item : nullptr;
}

PDU_HANDLE handle_of(const PduPool* pool, const PduItem* item) {
    return static_cast<PDU_HANDLE>(reinterpret_cast<const uint8_t*>(item) -
                                   static_cast<const uint8_t*>(pool->items->items));
}

// Header space as asked: -1 is the item data size; anything else must lie
// within 0 and that size.
bool resolve_header_space(const PduPool* pool, int32_t asked, int32_t* out) {
    if (asked == PDU_ALL_HEADER_SPACE) {
        *out = static_cast<int32_t>(pool->max_size);
        return true;
    }
    if (asked < 0 || static_cast<uint32_t>(asked) > pool->max_size)
        return false;
    *out = asked;
    return true;
}

void release_pool(PduPool* pool) {
    if (pool->items != nullptr)
        PoolClose(pool->items);
    if (pool->mutex != nullptr && pool->mutex != OSA_INVALID_HANDLE)
        OSADeletePrivateMutex(pool->mutex);
    *pool = PduPool{};
}

// A copy of a used item, or nullptr when the pool is empty (logged every
// time). The caller holds the mutex.
PduItem* clone_locked(PduPool* pool, PduItem* source) {
    auto* copy = static_cast<PduItem*>(PoolAlloc(pool->items));
    if (copy == nullptr) {
        OSALogMessage(OSA_LOG_ERROR, "%s", kExhausted);
        return nullptr;
    }
    copy->flags = flags_of(source).load();
    copy->header_space = source->header_space;
    copy->data_size = source->data_size;
    refs_of(copy).store(1);
    std::memcpy(data_area(copy) + source->header_space, data_area(source) + source->header_space,
                static_cast<size_t>(source->data_size));
    return copy;
}

// One reference less; the caller holds the mutex.
bool dereference_locked(PduPool* pool, PduItem* item) {
    if (refs_of(item).load() < 1)
        return false;
    if (refs_of(item).fetch_sub(1) == 1)
        ListAddFirst(&pool->items->free, item);
    return true;
}

} // namespace

extern "C" {

BOOLEAN PDUFirstInit(uint32_t count, uint32_t max_size) {
    std::lock_guard<std::mutex> life(g_life);
    if (g_pool.load() != nullptr)
        return FALSE;
    // Every handle is an i32 offset, and the whole pool one heap block.
    uint32_t stride;
    uint32_t total;
    if (!plxtools::size_fits(plxtools::align_up(kDataOffset + static_cast<uint64_t>(max_size)), 1,
                             0, &stride) ||
        !plxtools::size_fits(stride, count, 0, &total) || total > INT32_MAX)
        return FALSE;
    PduPool* pool = &g_pool_storage;
    *pool = PduPool{};
    pool->max_size = max_size;
    pool->stride = stride;
    pool->items = PoolInit(nullptr, stride, count);
    pool->mutex = OSACreatePrivateMutex();
    if (pool->items == nullptr || pool->mutex == nullptr || pool->mutex == OSA_INVALID_HANDLE) {
        release_pool(pool);
        return FALSE;
    }
    // Free items have no references, so a stale handle is told from a PDU in
    // use from the start.
    for (uint32_t i = 0; i < count; ++i) {
        auto* item = reinterpret_cast<PduItem*>(static_cast<uint8_t*>(pool->items->items) +
                                                static_cast<size_t>(i) * stride);
        item->flags = 0;
        item->header_space = 0;
        item->data_size = 0;
        item->refs = 0;
    }
    pool->open_count = 1;
    g_pool.store(pool, std::memory_order_release);
    return TRUE;
}

BOOLEAN PDUOpen(void) {
    std::lock_guard<std::mutex> life(g_life);
    PduPool* pool = g_pool.load();
    if (pool == nullptr)
        return FALSE;
    ++pool->open_count;
    return TRUE;
}

BOOLEAN PDUClose(void) {
    std::lock_guard<std::mutex> life(g_life);
    PduPool* pool = g_pool.load();
    if (pool == nullptr)
        return FALSE;
    if (--pool->open_count == 0) {
        g_pool.store(nullptr, std::memory_order_release);
        release_pool(pool);
    }
    return TRUE;
}

PDU_HANDLE PDUAlloc(int32_t header_space) {
    PduPool* pool = g_pool.load(std::memory_order_acquire);
    int32_t hs;
    if (pool == nullptr || !resolve_header_space(pool, header_space, &hs))
        return PDU_NO_HANDLE;
    PduItem* item;
    bool log = false;
    {
        Hold hold(pool);
        item = static_cast<PduItem*>(PoolAlloc(pool->items));
        if (item != nullptr) {
            pool->exhausted_logged = false;
            refs_of(item).store(1);
        } else {
            // A run of failures logs once; the next failure after a success
            // logs again.
            log = !pool->exhausted_logged;
            pool->exhausted_logged = true;
        }
    }
    if (item == nullptr) {
        if (log)
            OSALogMessage(OSA_LOG_ERROR, "%s", kExhausted);
        return PDU_NO_HANDLE;
    }
    flags_of(item).store(0);
    item->data_size = 0;
    item->header_space = hs;
    return handle_of(pool, item);
}

BOOLEAN PDUReAlloc(PDU_HANDLE pdu, int32_t header_space) {
    PduPool* pool = g_pool.load(std::memory_order_acquire);
    PduItem* item = used_item_of(pdu);
    int32_t hs;
    if (item == nullptr || !resolve_header_space(pool, header_space, &hs))
        return FALSE;
    std::memset(data_area(item), kFillOnReset, pool->max_size);
    item->header_space = hs;
    item->data_size = 0;
    flags_of(item).store(0);
    refs_of(item).store(1);
    return TRUE;
}

PDU_HANDLE PDUClone(PDU_HANDLE pdu) {
    PduPool* pool = g_pool.load(std::memory_order_acquire);
    PduItem* item = used_item_of(pdu);
    if (item == nullptr || static_cast<uint32_t>(item->header_space) >= pool->max_size)
        return PDU_NO_HANDLE;
    Hold hold(pool);
    PduItem* copy = clone_locked(pool, item);
    return copy == nullptr ? PDU_NO_HANDLE : handle_of(pool, copy);
}

BOOLEAN PDUMakePrivate(PDU_HANDLE* pdu) {
    PduPool* pool = g_pool.load(std::memory_order_acquire);
    if (pdu == nullptr || pool == nullptr)
        return FALSE;
    Hold hold(pool);
    PduItem* item = used_item_of(*pdu);
    if (item == nullptr)
        return FALSE;
    if (refs_of(item).load() < 2)
        return TRUE;
    if (static_cast<uint32_t>(item->header_space) >= pool->max_size)
        return FALSE; // nothing to copy: PDUClone refuses a PDU without data
    PduItem* copy = clone_locked(pool, item);
    if (copy == nullptr)
        return FALSE;
    flags_of(copy).fetch_and(static_cast<uint8_t>(~kFlagHeaderLocked));
    dereference_locked(pool, item);
    *pdu = handle_of(pool, copy);
    return TRUE;
}

BOOLEAN PDULockHdr(PDU_HANDLE* pdu) {
    PduPool* pool = g_pool.load(std::memory_order_acquire);
    if (pdu == nullptr || pool == nullptr)
        return FALSE;
    Hold hold(pool);
    PduItem* item = used_item_of(*pdu);
    if (item == nullptr)
        return FALSE;
    if (!(flags_of(item).fetch_or(kFlagHeaderLocked) & kFlagHeaderLocked))
        return TRUE;
    // Locked by another holder: this caller goes on with a locked copy.
    if (static_cast<uint32_t>(item->header_space) >= pool->max_size)
        return FALSE;
    PduItem* copy = clone_locked(pool, item);
    if (copy == nullptr)
        return FALSE;
    dereference_locked(pool, item);
    *pdu = handle_of(pool, copy);
    return TRUE;
}

BOOLEAN PDUUnlockHdr(PDU_HANDLE pdu) {
    PduPool* pool = g_pool.load(std::memory_order_acquire);
    PduItem* item = used_item_of(pdu);
    if (item == nullptr)
        return FALSE;
    Hold hold(pool);
    flags_of(item).fetch_and(static_cast<uint8_t>(~kFlagHeaderLocked));
    return TRUE;
}

uint8_t* PDUGetDataPtr(PDU_HANDLE pdu) {
    PduItem* item = used_item_of(pdu);
    if (item == nullptr || static_cast<uint32_t>(item->header_space) >= max_size())
        return nullptr;
    return data_area(item) + item->header_space;
}

int32_t PDUGetDataSize(PDU_HANDLE pdu) {
    PduItem* item = used_item_of(pdu);
    return item == nullptr ? 0 : item->data_size;
}

BOOLEAN PDUSetDataSize(PDU_HANDLE pdu, uint32_t size) {
    PduItem* item = used_item_of(pdu);
    if (item == nullptr || static_cast<uint64_t>(item->header_space) + size > max_size())
        return FALSE;
    item->data_size = static_cast<int32_t>(size);
    return TRUE;
}

int32_t PDUGetDataSpace(PDU_HANDLE pdu) {
    PduItem* item = used_item_of(pdu);
    if (item == nullptr)
        return 0;
    return static_cast<int32_t>(max_size()) - item->header_space - item->data_size;
}

int32_t PDUGetHeaderSpace(PDU_HANDLE pdu) {
    PduItem* item = used_item_of(pdu);
    return item == nullptr ? 0 : item->header_space;
}

uint8_t* PDUAddHeader(PDU_HANDLE pdu, uint32_t n) {
    PduItem* item = used_item_of(pdu);
    if (item == nullptr || n > static_cast<uint32_t>(item->header_space))
        return nullptr;
    item->header_space -= static_cast<int32_t>(n);
    item->data_size += static_cast<int32_t>(n);
    return data_area(item) + item->header_space;
}

uint8_t* PDURemoveHeader(PDU_HANDLE pdu, uint32_t n) {
    PduItem* item = used_item_of(pdu);
    if (item == nullptr || n > static_cast<uint32_t>(item->data_size))
        return nullptr;
    item->header_space += static_cast<int32_t>(n);
    item->data_size -= static_cast<int32_t>(n);
    return data_area(item) + item->header_space;
}

void PDUSetOverflowFlag(PDU_HANDLE pdu) {
    PduItem* item = used_item_of(pdu);
    if (item != nullptr)
        flags_of(item).fetch_or(kFlagOverflow);
}

uint8_t PDUGetOverflowFlag(PDU_HANDLE pdu) {
    PduItem* item = used_item_of(pdu);
    return item != nullptr && (flags_of(item).load() & kFlagOverflow) ? 1 : 0;
}

BOOLEAN PDUReference(PDU_HANDLE pdu) {
    PduPool* pool = g_pool.load(std::memory_order_acquire);
    if (pool == nullptr)
        return FALSE;
    Hold hold(pool);
    PduItem* item = used_item_of(pdu);
    if (item == nullptr)
        return FALSE;
    refs_of(item).fetch_add(1);
    return TRUE;
}

BOOLEAN PDUDereference(PDU_HANDLE pdu) {
    PduPool* pool = g_pool.load(std::memory_order_acquire);
    if (pool == nullptr)
        return FALSE;
    Hold hold(pool);
    PduItem* item = item_of(pdu);
    return item != nullptr && dereference_locked(pool, item) ? TRUE : FALSE;
}

BOOLEAN PDUGetStat(uint32_t stat[2]) {
    PduPool* pool = g_pool.load(std::memory_order_acquire);
    if (pool == nullptr || stat == nullptr)
        return FALSE;
    Hold hold(pool);
    stat[0] = pool->items->allocs;
    stat[1] = pool->items->failures;
    return TRUE;
}

uint32_t PDUGetCount(void) {
    PduPool* pool = g_pool.load(std::memory_order_acquire);
    return pool == nullptr ? 0 : pool->items->count;
}

uint32_t PDUGetFreeCount(void) {
    PduPool* pool = g_pool.load(std::memory_order_acquire);
    if (pool == nullptr)
        return 0;
    Hold hold(pool);
    return pool->items->free.count;
}

} // extern "C"
