// Fixed pools and slot queues. Fresh pools hand out items in
// address order; returned items go to the first end of the free list and
// allocations take from the last end, so the item returned longest ago is
// reused first.
#include "util_containers.h"
#include "util_internal.h"

#include <cstring>
#include <new>

namespace {

// Allocates a record of header octets, followed by the items unless the
// caller supplies them, and fills the pool part. NULL on a short heap or a
// size that would wrap.
template <typename Record> Record* make_pool(void* items, uint32_t item_size, uint32_t count) {
    if (item_size < sizeof(UTIL_LIST_ITEM))
        return nullptr;
    const uint64_t header = plxtools::align_up(sizeof(Record));
    uint32_t block_size;
    if (!plxtools::size_fits(items == nullptr ? item_size : 0, count, header, &block_size))
        return nullptr;
    void* block = OSAAlloc(block_size);
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, static_cast<size_t>(header));
    auto* record = new (block) Record{};
    UTIL_POOL* pool = reinterpret_cast<UTIL_POOL*>(record);
    auto* area =
        items != nullptr ? static_cast<uint8_t*>(items) : static_cast<uint8_t*>(block) + header;
    pool->items = area;
    pool->count = count;
    for (uint32_t i = 0; i < count; ++i)
        ListAddFirst(&pool->free, area + static_cast<size_t>(i) * item_size);
    return record;
}

UTIL_QUEUE_SLOT* as_slot(void* p) {
    return static_cast<UTIL_QUEUE_SLOT*>(p);
}

} // namespace

extern "C" {

UTIL_POOL* PoolInit(void* items, uint32_t item_size, uint32_t count) {
    return make_pool<UTIL_POOL>(items, item_size, count);
}

void* PoolAlloc(UTIL_POOL* pool) {
    void* item = ListRemoveLast(&pool->free);
    if (item != nullptr)
        ++pool->allocs;
    else
        ++pool->failures;
    return item;
}

void PoolClose(UTIL_POOL* pool) {
    if (pool != nullptr)
        OSAFree(pool);
}

UTIL_QUEUE* QueueInit(void* slots, uint32_t slot_size, uint32_t count) {
    if (slot_size < sizeof(UTIL_QUEUE_SLOT))
        return nullptr;
    UTIL_QUEUE* queue = make_pool<UTIL_QUEUE>(slots, slot_size, count);
    if (queue == nullptr)
        return nullptr;
    for (auto* item = queue->pool.free.first; item != nullptr; item = item->next)
        as_slot(item)->state = UTIL_SLOT_FREE;
    return queue;
}

void* QueueAllocSlot(UTIL_QUEUE* queue) {
    void* slot = PoolAlloc(&queue->pool);
    if (slot != nullptr)
        as_slot(slot)->state = UTIL_SLOT_ALLOCATED;
    return slot;
}

void QueueFreeSlot(UTIL_QUEUE* queue, void* slot) {
    if (as_slot(slot)->state == UTIL_SLOT_FREE)
        return; // already free: a second free would link it twice
    if (as_slot(slot)->state == UTIL_SLOT_QUEUED)
        ListRemove(&queue->queued, slot);
    as_slot(slot)->state = UTIL_SLOT_FREE;
    ListAddFirst(&queue->pool.free, slot);
}

void QueueAddFirst(UTIL_QUEUE* queue, void* slot) {
    ListAddFirst(&queue->queued, slot);
    as_slot(slot)->state = UTIL_SLOT_QUEUED;
}

void QueueAddLast(UTIL_QUEUE* queue, void* slot) {
    ListAddLast(&queue->queued, slot);
    as_slot(slot)->state = UTIL_SLOT_QUEUED;
}

void QueueInsertBefore(UTIL_QUEUE* queue, void* ref, void* slot) {
    ListInsertBefore(&queue->queued, ref, slot);
    as_slot(slot)->state = UTIL_SLOT_QUEUED;
}

void QueueInsertAfter(UTIL_QUEUE* queue, void* ref, void* slot) {
    ListInsertAfter(&queue->queued, ref, slot);
    as_slot(slot)->state = UTIL_SLOT_QUEUED;
}

void* QueueRemoveFirst(UTIL_QUEUE* queue) {
    void* slot = ListRemoveFirst(&queue->queued);
    if (slot != nullptr)
        as_slot(slot)->state = UTIL_SLOT_ALLOCATED;
    return slot;
}

void* QueueRemoveLast(UTIL_QUEUE* queue) {
    void* slot = ListRemoveLast(&queue->queued);
    if (slot != nullptr)
        as_slot(slot)->state = UTIL_SLOT_ALLOCATED;
    return slot;
}

void QueueRemove(UTIL_QUEUE* queue, void* slot) {
    if (as_slot(slot)->state != UTIL_SLOT_QUEUED)
        return;
    ListRemove(&queue->queued, slot);
    as_slot(slot)->state = UTIL_SLOT_ALLOCATED;
}

uint32_t QueueGetState(const UTIL_QUEUE* queue) {
    if (queue->queued.count == 0)
        return 0;
    return queue->pool.free.count > 0 ? 1 : 2;
}

} // extern "C"
