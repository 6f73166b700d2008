// Pool-and-lists: a fixed pool whose allocated items form a
// list, addressed by the data pointer of an item; the Mt forms take the
// descriptor's private mutex around the same work.
//
// Block: used list head, free list head, the items (two links, then the data
// rounded up to 8 octets so that every item's data is aligned), then one state
// octet per item. The state lets every call refuse an item in the wrong place
// (a second free, a second add) instead of corrupting a list.
#include "util_containers.h"
#include "util_internal.h"

#include <cstring>

namespace {

// An item moves from free to allocated by alloc, to used by an add or insert, back to allocated by
// a remove, and to free again from either of the other two. The state names the list that holds
// the item's links: the free list, no list, or the used list. Each list change must therefore be
// paired with its state change.
enum ItemState : uint8_t { kFree = 0, kAllocated = 1, kUsed = 2 };

// Ids keep the values of a layout with two 4-octet links before each item's
// data: the first id is 8, and ids step by the item size plus 8.
constexpr uint32_t kIdLinkOctets = 8;

// Sits at the very start of the block, so freeing the block also frees both list heads.
struct Heads {
    UTIL_LIST used;
    UTIL_LIST free;
};

// Rounded up so that the first item behind the heads starts on an aligned offset.
constexpr uint64_t kHeadsSize = plxtools::align_up(sizeof(Heads));
constexpr uint64_t kLinksSize = sizeof(UTIL_LIST_ITEM);

// Distance in octets from one item to the next. With two 8-octet links and size 20, the data
// rounds up to 24 and the stride is 40.
uint64_t stride_of(const UTIL_POOL_AND_LIST* pl) {
    return kLinksSize + plxtools::align_up(pl->size);
}
Heads* heads_of(const UTIL_POOL_AND_LIST* pl) {
    return static_cast<Heads*>(pl->block);
}
uint8_t* area_of(const UTIL_POOL_AND_LIST* pl) {
    return static_cast<uint8_t*>(pl->block) + kHeadsSize;
}
// The state octets start right behind the last item, so their place depends on both size and
// count; neither may change while the block exists.
uint8_t* states_of(const UTIL_POOL_AND_LIST* pl) {
    return area_of(pl) + stride_of(pl) * pl->count;
}

// Index of the item whose data is at p, or -1 when p is no item's data.
int64_t index_of(const UTIL_POOL_AND_LIST* pl, const void* p) {
    // Closing a descriptor clears its block, so this test also makes calls that look up an item
    // fail after a close.
    if (pl == nullptr || pl->block == nullptr || p == nullptr)
        return -1;
    // The pointer may come from anywhere, so the comparison is done on integers; ordering pointers
    // into unrelated objects is not defined in C++.
    auto data = reinterpret_cast<uintptr_t>(p);
    auto first = reinterpret_cast<uintptr_t>(area_of(pl)) + kLinksSize;
    if (data < first)
        return -1;
    const uint64_t offset = data - first;
    const uint64_t stride = stride_of(pl);
    // The offset must hit the start of an item's data and lie within the pool. With stride 40 and
    // count 3, offset 80 is item 2, offset 84 falls inside an item, and offset 120 is one past the
    // end; the last two give -1.
    if (offset % stride != 0 || offset / stride >= pl->count)
        return -1;
    return static_cast<int64_t>(offset / stride);
}

// Does no range check; callers pass an index below count.
UTIL_LIST_ITEM* item_at(const UTIL_POOL_AND_LIST* pl, uint64_t index) {
    return reinterpret_cast<UTIL_LIST_ITEM*>(area_of(pl) + stride_of(pl) * index);
}

// NULL passes through, so an empty list or the end of a list reaches the caller as NULL and not as
// a small bogus address.
void* data_of(UTIL_LIST_ITEM* item) {
    return item == nullptr ? nullptr : reinterpret_cast<uint8_t*>(item) + kLinksSize;
}

// Reverse of item_at, without checks: the item must be one of this block's own, as those taken
// from its lists are.
int64_t index_of_item(const UTIL_POOL_AND_LIST* pl, const UTIL_LIST_ITEM* item) {
    return static_cast<int64_t>((reinterpret_cast<const uint8_t*>(item) - area_of(pl)) /
                                static_cast<int64_t>(stride_of(pl)));
}

// The item of p when it is in the wanted state.
UTIL_LIST_ITEM* item_in_state(const UTIL_POOL_AND_LIST* pl, const void* p, uint8_t state) {
    int64_t i = index_of(pl, p);
    // The sign test must come first, since -1 would read the octet before the state array.
    if (i < 0 || states_of(pl)[i] != state)
        return nullptr;
    return item_at(pl, static_cast<uint64_t>(i));
}

void set_state(const UTIL_POOL_AND_LIST* pl, UTIL_LIST_ITEM* item, uint8_t state) {
    states_of(pl)[index_of_item(pl, item)] = state;
}

BOOLEAN init(UTIL_POOL_AND_LIST* pl, uint32_t size, uint32_t count) {
    if (pl == nullptr)
        return FALSE;
    // Cleared before anything can fail, so that a descriptor whose init failed is refused by the
    // later calls.
    pl->block = nullptr;
    // Ids are u32: 8 + count × (size + 8) must not wrap.
    uint32_t ids_end;
    if (!plxtools::size_fits(static_cast<uint64_t>(size) + kIdLinkOctets, count, kIdLinkOctets,
                             &ids_end))
        return FALSE;
    const uint64_t stride = kLinksSize + plxtools::align_up(size);
    uint32_t block_size;
    // The extra 1 per item pays for its state octet.
    if (!plxtools::size_fits(stride + 1, count, kHeadsSize, &block_size))
        return FALSE;
    void* block = OSAAlloc(block_size);
    if (block == nullptr)
        return FALSE;
    // These three fields must be set before the helpers below are used, because they compute every
    // address from them.
    pl->block = block;
    pl->size = size;
    pl->count = count;
    Heads* heads = heads_of(pl);
    ListInitHead(&heads->used);
    ListInitHead(&heads->free);
    // Appending in index order, with alloc taking from the front, makes a fresh pool hand out
    // items in address order.
    for (uint32_t i = 0; i < count; ++i)
        ListAddLast(&heads->free, item_at(pl, i));
    std::memset(states_of(pl), kFree, count);
    return TRUE;
}

// Frees the block whatever state its items are in, so data pointers still held by callers become
// invalid. A second close finds no block and returns FALSE.
BOOLEAN close_block(UTIL_POOL_AND_LIST* pl) {
    if (pl == nullptr || pl->block == nullptr)
        return FALSE;
    OSAFree(pl->block);
    pl->block = nullptr;
    return TRUE;
}

uint32_t get_id(UTIL_POOL_AND_LIST* pl, void* p);

// When the pool is closed or exhausted the result is NULL and *id is left untouched.
void* alloc(UTIL_POOL_AND_LIST* pl, uint32_t* id) {
    if (pl == nullptr || pl->block == nullptr)
        return nullptr;
    auto* item = static_cast<UTIL_LIST_ITEM*>(ListRemoveFirst(&heads_of(pl)->free));
    if (item == nullptr)
        return nullptr;
    set_state(pl, item, kAllocated);
    void* data = data_of(item);
    if (id != nullptr)
        *id = get_id(pl, data);
    return data;
}

// Accepts an allocated or a used item, so callers need not remove an item from the used list
// first.
BOOLEAN free_item(UTIL_POOL_AND_LIST* pl, void* p) {
    int64_t i = index_of(pl, p);
    if (i < 0 || states_of(pl)[i] == kFree)
        return FALSE;
    UTIL_LIST_ITEM* item = item_at(pl, static_cast<uint64_t>(i));
    // Both lists use the same two links in the item, so it has to leave the used list before it
    // joins the free one.
    if (states_of(pl)[i] == kUsed)
        ListRemove(&heads_of(pl)->used, item);
    states_of(pl)[i] = kFree;
    // Goes to the far end from where alloc takes, so the item freed longest ago is reused first.
    ListAddLast(&heads_of(pl)->free, item);
    return TRUE;
}

BOOLEAN recycle(UTIL_POOL_AND_LIST* pl, void* p) {
    return free_item(pl, p);
}

BOOLEAN add_first(UTIL_POOL_AND_LIST* pl, void* p) {
    UTIL_LIST_ITEM* item = item_in_state(pl, p, kAllocated);
    if (item == nullptr)
        return FALSE;
    ListAddFirst(&heads_of(pl)->used, item);
    set_state(pl, item, kUsed);
    return TRUE;
}

BOOLEAN add_last(UTIL_POOL_AND_LIST* pl, void* p) {
    UTIL_LIST_ITEM* item = item_in_state(pl, p, kAllocated);
    if (item == nullptr)
        return FALSE;
    ListAddLast(&heads_of(pl)->used, item);
    set_state(pl, item, kUsed);
    return TRUE;
}

BOOLEAN insert_before(UTIL_POOL_AND_LIST* pl, void* ref_p, void* p) {
    UTIL_LIST_ITEM* ref = item_in_state(pl, ref_p, kUsed);
    UTIL_LIST_ITEM* item = item_in_state(pl, p, kAllocated);
    // One item cannot be used and allocated at once, so passing the same pointer for both
    // arguments fails here. A NULL reference fails too; it does not mean an end of the list.
    if (ref == nullptr || item == nullptr)
        return FALSE;
    ListInsertBefore(&heads_of(pl)->used, ref, item);
    set_state(pl, item, kUsed);
    return TRUE;
}

BOOLEAN insert_after(UTIL_POOL_AND_LIST* pl, void* ref_p, void* p) {
    UTIL_LIST_ITEM* ref = item_in_state(pl, ref_p, kUsed);
    UTIL_LIST_ITEM* item = item_in_state(pl, p, kAllocated);
    if (ref == nullptr || item == nullptr)
        return FALSE;
    ListInsertAfter(&heads_of(pl)->used, ref, item);
    set_state(pl, item, kUsed);
    return TRUE;
}

// The item returns to the caller as allocated: it can be added again, but goes back to the pool
// only through free_item.
BOOLEAN remove_item(UTIL_POOL_AND_LIST* pl, void* p) {
    UTIL_LIST_ITEM* item = item_in_state(pl, p, kUsed);
    if (item == nullptr)
        return FALSE;
    ListRemove(&heads_of(pl)->used, item);
    set_state(pl, item, kAllocated);
    return TRUE;
}

void* get_first(UTIL_POOL_AND_LIST* pl) {
    if (pl == nullptr || pl->block == nullptr)
        return nullptr;
    return data_of(heads_of(pl)->used.first);
}

// Only works while p is still on the used list. A walk that removes or frees items must fetch the
// next one beforehand, otherwise it gets NULL and seems to have reached the end.
void* get_next(UTIL_POOL_AND_LIST* pl, void* p) {
    UTIL_LIST_ITEM* item = item_in_state(pl, p, kUsed);
    return item == nullptr ? nullptr : data_of(item->next);
}

void* remove_first(UTIL_POOL_AND_LIST* pl) {
    if (pl == nullptr || pl->block == nullptr)
        return nullptr;
    auto* item = static_cast<UTIL_LIST_ITEM*>(ListRemoveFirst(&heads_of(pl)->used));
    if (item == nullptr)
        return nullptr;
    set_state(pl, item, kAllocated);
    return data_of(item);
}

// Returns 0 for a pointer that is no item, which no real id can equal as ids start at 8. The state
// is not looked at, so a free item has an id as well.
uint32_t get_id(UTIL_POOL_AND_LIST* pl, void* p) {
    int64_t i = index_of(pl, p);
    if (i < 0)
        return 0;
    // Uses the unrounded size, unlike the stride in memory: with size 20, item 2 has id 8 + 2 × 28
    // = 64. The sum cannot wrap because init checked the end of the id range.
    return kIdLinkOctets + static_cast<uint32_t>(i) * (pl->size + kIdLinkOctets);
}

// Inverse of get_id. With size 20, id 64 gives offset 56 and index 2, while id 65 is no multiple
// of 28 and gives NULL. An id of a freed item still yields its pointer.
void* get_ptr(UTIL_POOL_AND_LIST* pl, uint32_t id) {
    if (pl == nullptr || pl->block == nullptr || id < kIdLinkOctets)
        return nullptr;
    const uint64_t step = static_cast<uint64_t>(pl->size) + kIdLinkOctets;
    const uint64_t offset = id - kIdLinkOctets;
    if (offset % step != 0 || offset / step >= pl->count)
        return nullptr;
    return data_of(item_at(pl, offset / step));
}

// Runs f under the descriptor's mutex; fail is the result without a mutex.
template <typename R, typename F> R locked(UTIL_POOL_AND_LIST* pl, R fail, F f) {
    // A descriptor set up by PoolAndListInit has no mutex, so the Mt calls fail on it instead of
    // running unlocked.
    if (pl == nullptr || pl->mutex == nullptr || pl->mutex == OSA_INVALID_HANDLE)
        return fail;
    OSAWaitForPrivateMutex(pl->mutex);
    R result = f();
    OSAReleasePrivateMutex(pl->mutex);
    return result;
}

} // namespace

extern "C" {

BOOLEAN PoolAndListInit(UTIL_POOL_AND_LIST* pl, uint32_t size, uint32_t count) {
    // Set even if init then fails, so the mutex tests never read an uninitialised field.
    if (pl != nullptr)
        pl->mutex = nullptr;
    return init(pl, size, count);
}
BOOLEAN PoolAndListClose(UTIL_POOL_AND_LIST* pl) {
    return close_block(pl);
}
void* PoolAndListAlloc(UTIL_POOL_AND_LIST* pl, uint32_t* id) {
    return alloc(pl, id);
}
BOOLEAN PoolAndListFree(UTIL_POOL_AND_LIST* pl, void* p) {
    return free_item(pl, p);
}
BOOLEAN PoolAndListRecycle(UTIL_POOL_AND_LIST* pl, void* p) {
    return recycle(pl, p);
}
BOOLEAN PoolAndListAddFirst(UTIL_POOL_AND_LIST* pl, void* p) {
    return add_first(pl, p);
}
BOOLEAN PoolAndListAddLast(UTIL_POOL_AND_LIST* pl, void* p) {
    return add_last(pl, p);
}
BOOLEAN PoolAndListInsertBefore(UTIL_POOL_AND_LIST* pl, void* ref, void* p) {
    return insert_before(pl, ref, p);
}
BOOLEAN PoolAndListInsertAfter(UTIL_POOL_AND_LIST* pl, void* ref, void* p) {
    return insert_after(pl, ref, p);
}
BOOLEAN PoolAndListRemove(UTIL_POOL_AND_LIST* pl, void* p) {
    return remove_item(pl, p);
}
void* PoolAndListGetFirst(UTIL_POOL_AND_LIST* pl) {
    return get_first(pl);
}
void* PoolAndListGetNext(UTIL_POOL_AND_LIST* pl, void* p) {
    return get_next(pl, p);
}
void* PoolAndListRemoveFirst(UTIL_POOL_AND_LIST* pl) {
    return remove_first(pl);
}
uint32_t PoolAndListGetItemID(UTIL_POOL_AND_LIST* pl, void* p) {
    return get_id(pl, p);
}
void* PoolAndListGetItemPtr(UTIL_POOL_AND_LIST* pl, uint32_t id) {
    return get_ptr(pl, id);
}

BOOLEAN PoolAndListMtInit(UTIL_POOL_AND_LIST* pl, uint32_t size, uint32_t count) {
    if (pl == nullptr)
        return FALSE;
    pl->mutex = OSACreatePrivateMutex();
    if (pl->mutex == OSA_INVALID_HANDLE || pl->mutex == nullptr) {
        pl->mutex = nullptr;
        // init has not run yet, so the block must be cleared here for later calls to see a closed
        // descriptor.
        pl->block = nullptr;
        return FALSE;
    }
    // init leaves the mutex field alone, so the handle is still there to delete when it fails.
    if (!init(pl, size, count)) {
        OSADeletePrivateMutex(pl->mutex);
        pl->mutex = nullptr;
        return FALSE;
    }
    return TRUE;
}

// The block is freed without taking the mutex, so other threads must have finished with the
// descriptor before this call. The result tells only whether there was a block to free.
BOOLEAN PoolAndListMtClose(UTIL_POOL_AND_LIST* pl) {
    if (pl == nullptr)
        return FALSE;
    BOOLEAN closed = close_block(pl);
    if (pl->mutex != nullptr && pl->mutex != OSA_INVALID_HANDLE)
        OSADeletePrivateMutex(pl->mutex);
    pl->mutex = nullptr;
    return closed;
}

void* PoolAndListMtAlloc(UTIL_POOL_AND_LIST* pl, uint32_t* id) {
    return locked<void*>(pl, nullptr, [&] { return alloc(pl, id); });
}
BOOLEAN PoolAndListMtFree(UTIL_POOL_AND_LIST* pl, void* p) {
    return locked<BOOLEAN>(pl, FALSE, [&] { return free_item(pl, p); });
}
BOOLEAN PoolAndListMtRecycle(UTIL_POOL_AND_LIST* pl, void* p) {
    return locked<BOOLEAN>(pl, FALSE, [&] { return recycle(pl, p); });
}
BOOLEAN PoolAndListMtAddFirst(UTIL_POOL_AND_LIST* pl, void* p) {
    return locked<BOOLEAN>(pl, FALSE, [&] { return add_first(pl, p); });
}
BOOLEAN PoolAndListMtAddLast(UTIL_POOL_AND_LIST* pl, void* p) {
    return locked<BOOLEAN>(pl, FALSE, [&] { return add_last(pl, p); });
}
BOOLEAN PoolAndListMtInsertBefore(UTIL_POOL_AND_LIST* pl, void* ref, void* p) {
    return locked<BOOLEAN>(pl, FALSE, [&] { return insert_before(pl, ref, p); });
}
BOOLEAN PoolAndListMtInsertAfter(UTIL_POOL_AND_LIST* pl, void* ref, void* p) {
    return locked<BOOLEAN>(pl, FALSE, [&] { return insert_after(pl, ref, p); });
}
BOOLEAN PoolAndListMtRemove(UTIL_POOL_AND_LIST* pl, void* p) {
    return locked<BOOLEAN>(pl, FALSE, [&] { return remove_item(pl, p); });
}
void* PoolAndListMtGetFirst(UTIL_POOL_AND_LIST* pl) {
    return locked<void*>(pl, nullptr, [&] { return get_first(pl); });
}
// Takes the mutex for this one step, so another thread can change the list between two calls of a
// walk. To keep a walk consistent, hold PoolAndListMtLock and use the plain forms, which take no
// mutex themselves.
void* PoolAndListMtGetNext(UTIL_POOL_AND_LIST* pl, void* p) {
    return locked<void*>(pl, nullptr, [&] { return get_next(pl, p); });
}
void* PoolAndListMtRemoveFirst(UTIL_POOL_AND_LIST* pl) {
    return locked<void*>(pl, nullptr, [&] { return remove_first(pl); });
}
uint32_t PoolAndListMtGetItemID(UTIL_POOL_AND_LIST* pl, void* p) {
    return locked<uint32_t>(pl, 0u, [&] { return get_id(pl, p); });
}
void* PoolAndListMtGetItemPtr(UTIL_POOL_AND_LIST* pl, uint32_t id) {
    return locked<void*>(pl, nullptr, [&] { return get_ptr(pl, id); });
}

// Lets a caller group several plain calls into one step. FALSE for a descriptor without a mutex
// means nothing was locked, so no unlock is due.
BOOLEAN PoolAndListMtLock(UTIL_POOL_AND_LIST* pl) {
    if (pl == nullptr || pl->mutex == nullptr || pl->mutex == OSA_INVALID_HANDLE)
        return FALSE;
    return OSAWaitForPrivateMutex(pl->mutex);
}

BOOLEAN PoolAndListMtUnlock(UTIL_POOL_AND_LIST* pl) {
    if (pl == nullptr || pl->mutex == nullptr || pl->mutex == OSA_INVALID_HANDLE)
        return FALSE;
    return OSAReleasePrivateMutex(pl->mutex);
}

} // extern "C"
