// Lists, pools, slot queues, priority queues, pool-and-lists and the handle
// pool: their order rules, ids, states and limits.
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "util_containers.h"
#include "utils_fixture.h"

namespace {

using Containers = utilstest::StackTest;

// The link has to stay the first member: the lists hand back UTIL_LIST_ITEM pointers and values()
// casts them straight to Node to reach the value.
struct Node {
    UTIL_LIST_ITEM link;
    int value;
};

// Reads the list front to back, then back to front, and compares the reversed second pass with the
// first and with count. Each call therefore checks the next links, the prev links and the counter
// together, so a wrong prev link is caught even where the forward order looks right.
std::vector<int> values(const UTIL_LIST& list) {
    std::vector<int> out;
    for (UTIL_LIST_ITEM* it = list.first; it != nullptr; it = it->next)
        out.push_back(reinterpret_cast<Node*>(it)->value);
    // The backward links agree with the forward ones.
    std::vector<int> back;
    for (UTIL_LIST_ITEM* it = list.last; it != nullptr; it = it->prev)
        back.push_back(reinterpret_cast<Node*>(it)->value);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(out, back);
    EXPECT_EQ(out.size(), list.count);
    return out;
}

// ---- lists ----

TEST_F(Containers, ListKeepsItsOrder) {
    UTIL_LIST list;
    // The list is a plain local with indeterminate members, so its head has to be set up before
    // any other call reads it.
    ListInitHead(&list);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(ListGetState(&list), 0);
    Node n[6];
    for (int i = 0; i < 6; ++i)
        n[i].value = i;
    // The six inserts build the list as 1, then 0 1, then 0 1 3, then 0 1 2 3, then 0 1 2 3 4,
    // then 5 0 1 2 3 4. The last two insert after the tail and before the head, so list.last and
    // list.first have to move as well.
    ListAddLast(&list, &n[1]);
    ListAddFirst(&list, &n[0]);
    ListAddLast(&list, &n[3]);
    ListInsertBefore(&list, &n[3], &n[2]);
    ListInsertAfter(&list, &n[3], &n[4]);
    ListInsertBefore(&list, &n[0], &n[5]);
    EXPECT_EQ(values(list), (std::vector<int>{5, 0, 1, 2, 3, 4}));
    EXPECT_EQ(ListGetState(&list), 1);
    // Node 5 is the head, 2 is in the middle and 4 is the tail, so the three removals cover each
    // position: 5 0 1 2 3 4 becomes 0 1 3.
    ListRemove(&list, &n[5]);
    ListRemove(&list, &n[2]);
    ListRemove(&list, &n[4]);
    EXPECT_EQ(values(list), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(ListRemoveFirst(&list), &n[0]);
    EXPECT_EQ(ListRemoveLast(&list), &n[3]);
    EXPECT_EQ(values(list), (std::vector<int>{1}));
    // Node 1 is the sole item left, so taking it has to clear both ends. The two calls after it
    // show that an empty list gives null and that count stays at 0 instead of wrapping.
    EXPECT_EQ(ListRemoveLast(&list), &n[1]);
    EXPECT_EQ(ListRemoveFirst(&list), nullptr);
    EXPECT_EQ(ListRemoveLast(&list), nullptr);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(ListGetState(&list), 0);
}

TEST_F(Containers, ListChangeHeadMovesTheItems) {
    UTIL_LIST a;
    UTIL_LIST b;
    ListInitHead(&a);
    ListInitHead(&b);
    Node n[3];
    for (int i = 0; i < 3; ++i) {
        n[i].value = i;
        ListAddLast(&a, &n[i]);
    }
    // Moves the items by handing over the head; the nodes keep their order and their addresses.
    // Only b is examined from here on.
    ListChangeHead(&a, &b);
    EXPECT_EQ(values(b), (std::vector<int>{0, 1, 2}));
    // The items now hang from b, which works as a list of its own.
    EXPECT_EQ(ListRemoveFirst(&b), &n[0]);
    // Removing from one end and adding at the other touches both end links that b took over: 0 1 2
    // becomes 1 2 0.
    ListAddLast(&b, &n[0]);
    EXPECT_EQ(values(b), (std::vector<int>{1, 2, 0}));
}

// ---- pools ----

TEST_F(Containers, FreshPoolHandsOutItemsInAddressOrderAndReusesTheOldestReturned) {
    // With a null memory argument the pool provides its own item area, reached through
    // pool->items. All four items start on the free list.
    UTIL_POOL* pool = PoolInit(nullptr, sizeof(Node), 4);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->count, 4u);
    EXPECT_EQ(pool->free.count, 4u);
    auto* area = static_cast<Node*>(pool->items);
    std::vector<Node*> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(static_cast<Node*>(PoolAlloc(pool)));
    EXPECT_EQ(got, (std::vector<Node*>{&area[0], &area[1], &area[2], &area[3]}));
    // An exhausted pool returns null and adds to failures, while allocs counts successful calls
    // alone: six calls give 4 and 2.
    EXPECT_EQ(PoolAlloc(pool), nullptr);
    EXPECT_EQ(PoolAlloc(pool), nullptr);
    EXPECT_EQ(pool->allocs, 4u);
    EXPECT_EQ(pool->failures, 2u);
    // Items are returned by putting them at the front of the free list, and PoolAlloc takes from
    // the back. After these three lines the list reads 3, 0, 2 from the front, so item 2, returned
    // first, is reused first.
    ListAddFirst(&pool->free, &area[2]);
    ListAddFirst(&pool->free, &area[0]);
    ListAddFirst(&pool->free, &area[3]);
    EXPECT_EQ(PoolAlloc(pool), &area[2]);
    EXPECT_EQ(PoolAlloc(pool), &area[0]);
    EXPECT_EQ(PoolAlloc(pool), &area[3]);
    EXPECT_EQ(pool->allocs, 7u);
    PoolClose(pool);
}

TEST_F(Containers, PoolOnCallerMemory) {
    // The array is the pool's storage, so it has to outlive the pool. PoolInit uses it in place
    // and the allocated pointers are its elements.
    Node items[3];
    UTIL_POOL* pool = PoolInit(items, sizeof(Node), 3);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->items, static_cast<void*>(items));
    EXPECT_EQ(PoolAlloc(pool), &items[0]);
    EXPECT_EQ(PoolAlloc(pool), &items[1]);
    PoolClose(pool);
}

TEST_F(Containers, PoolSizesThatWouldWrapAreRefused) {
    // The heap block count is taken first so that the refused calls can be shown to leave no block
    // behind.
    const uint32_t before = OSAGetStatus(OSA_STAT_HEAP_BLOCKS);
    EXPECT_EQ(PoolInit(nullptr, 0x10000, 0x10000), nullptr); // exactly 2^32
    // The product is 0x1FFFFFFFE, which cut to 32 bits would be 0xFFFFFFFE.
    EXPECT_EQ(PoolInit(nullptr, 0xFFFFFFFF, 2), nullptr);
    EXPECT_EQ(PoolInit(nullptr, 8, 0x20000000), nullptr);                 // 2^32 with the header
    EXPECT_EQ(PoolInit(nullptr, sizeof(UTIL_LIST_ITEM) - 1, 4), nullptr); // no room for links
    EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_BLOCKS), before);
    // A count of zero is accepted, unlike the sizes above: the pool exists, but its first
    // allocation already fails and is counted.
    UTIL_POOL* empty = PoolInit(nullptr, sizeof(Node), 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(PoolAlloc(empty), nullptr);
    EXPECT_EQ(empty->failures, 1u);
    PoolClose(empty);
}

// ---- slot queues ----

struct Slot {
    // Kept first, because the pointer from QueueAllocSlot is cast to Slot and the queue calls take
    // that same pointer back.
    UTIL_QUEUE_SLOT slot;
    int value;
};

// A slot moves from free to allocated to queued and back by the same steps. The queue state is 0
// when nothing is queued, 1 when something is queued and a slot is free, and 2 when something is
// queued and no slot is free.
TEST_F(Containers, SlotQueueStates) {
    UTIL_QUEUE* q = QueueInit(nullptr, sizeof(Slot), 3);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(QueueGetState(q), 0u);
    auto* a = static_cast<Slot*>(QueueAllocSlot(q));
    auto* b = static_cast<Slot*>(QueueAllocSlot(q));
    auto* c = static_cast<Slot*>(QueueAllocSlot(q));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(QueueAllocSlot(q), nullptr);
    EXPECT_EQ(a->slot.state, static_cast<uint32_t>(UTIL_SLOT_ALLOCATED));
    EXPECT_EQ(QueueGetState(q), 0u); // allocated but nothing queued
    a->value = 1;
    b->value = 2;
    c->value = 3;
    // With b and a queued and c merely allocated, the state is already 2: what counts is that no
    // slot is free, not that all of them are queued.
    QueueAddLast(q, b);
    QueueAddFirst(q, a);
    EXPECT_EQ(a->slot.state, static_cast<uint32_t>(UTIL_SLOT_QUEUED));
    EXPECT_EQ(QueueGetState(q), 2u); // no free slot
    QueueInsertAfter(q, b, c);
    EXPECT_EQ(QueueGetState(q), 2u); // every slot queued
    EXPECT_EQ(QueueRemoveFirst(q), a);
    EXPECT_EQ(a->slot.state, static_cast<uint32_t>(UTIL_SLOT_ALLOCATED));
    QueueFreeSlot(q, a);
    EXPECT_EQ(a->slot.state, static_cast<uint32_t>(UTIL_SLOT_FREE));
    EXPECT_EQ(QueueGetState(q), 1u); // queued and a free slot
    // Removing a slot from the queue does not free it. It stays allocated, so c can be inserted
    // again, this time before b, which makes the order c b.
    QueueRemove(q, c);
    EXPECT_EQ(c->slot.state, static_cast<uint32_t>(UTIL_SLOT_ALLOCATED));
    QueueInsertBefore(q, b, c);
    EXPECT_EQ(QueueRemoveLast(q), b);
    EXPECT_EQ(QueueRemoveLast(q), c);
    EXPECT_EQ(QueueRemoveLast(q), nullptr);
    EXPECT_EQ(QueueGetState(q), 0u);
    QueueFreeSlot(q, b);
    QueueFreeSlot(q, c);
    // The state is already free here, so the slot is not linked a second time and the free count
    // stays at 3.
    QueueFreeSlot(q, c); // a second free changes nothing
    EXPECT_EQ(q->pool.free.count, 3u);
    PoolClose(&q->pool);
}

// ---- priority queues ----

struct PItem {
    UTIL_PRTY_ITEM item;
    int id;
};

// Empties the queue and returns the ids in the order they came out; a null from the queue ends the
// loop. The items themselves belong to the caller.
std::vector<int> drain(UTIL_PRTY_QUEUE* q) {
    std::vector<int> out;
    while (void* p = PrtySQueueRemoveFirst(q))
        out.push_back(static_cast<PItem*>(p)->id);
    return out;
}

TEST_F(Containers, PriorityQueueByDescendingPriorityThenArrival) {
    UTIL_PRTY_QUEUE* q = PrtySQueueInit();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(PrtySQueueGetState(q), 0);
    PItem items[4] = {};
    // Items 1 and 2 share priority 3 and leave in order of arrival, then item 3 with priority 2,
    // then item 0 with priority 1.
    const uint8_t prio[4] = {1, 3, 3, 2};
    for (int i = 0; i < 4; ++i) {
        items[i].id = i;
        PrtySQueueAdd(q, &items[i], prio[i]);
    }
    EXPECT_EQ(PrtySQueueGetState(q), 1);
    EXPECT_EQ(q->heads.count, 3u); // one head per distinct priority
    EXPECT_EQ(drain(q), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(PrtySQueueGetState(q), 0);
    PrtySQueueClose(q);
}

TEST_F(Containers, PriorityQueueRemovesHeadsAndFollowers) {
    UTIL_PRTY_QUEUE* q = PrtySQueueInit();
    ASSERT_NE(q, nullptr);
    PItem items[8] = {};
    // The groups are 255: item 7; 7: items 3 and 6; 5: items 0, 1, 2 and 5; 0: item 4. The values
    // include both ends of the uint8_t range. Once 0, 5, 6 and 4 are removed, 7 3 1 2 is left.
    const uint8_t prio[8] = {5, 5, 5, 7, 0, 5, 7, 255};
    for (int i = 0; i < 8; ++i) {
        items[i].id = i;
        PrtySQueueAdd(q, &items[i], prio[i]);
    }
    PrtySQueueRemove(q, &items[0]); // a head with followers: 1 takes its place
    EXPECT_EQ(items[1].item.head, 1);
    PrtySQueueRemove(q, &items[5]); // a follower
    PrtySQueueRemove(q, &items[6]); // the only follower of 7
    PrtySQueueRemove(q, &items[4]); // a head without followers
    EXPECT_EQ(drain(q), (std::vector<int>{7, 3, 1, 2}));
    PrtySQueueClose(q);
}

// ---- pool-and-lists ----

struct Data {
    uint32_t a;
    uint32_t b;
    uint8_t c;
};

// Collects the data pointers on the used list from first to last. Items that are allocated but not
// yet added do not appear.
std::vector<void*> used_items(UTIL_POOL_AND_LIST* pl) {
    std::vector<void*> out;
    for (void* p = PoolAndListGetFirst(pl); p != nullptr; p = PoolAndListGetNext(pl, p))
        out.push_back(p);
    return out;
}

TEST_F(Containers, PoolAndListIdsKeepTheirSpecifiedValues) {
    UTIL_POOL_AND_LIST pl;
    ASSERT_TRUE(PoolAndListInit(&pl, sizeof(Data), 4));
    uint32_t id = 0;
    void* first = PoolAndListAlloc(&pl, &id);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(id, 8u);
    void* second = PoolAndListAlloc(&pl, &id);
    // Ids start at 8 and step by the data size plus 8. With a 12-byte Data the step is 20, giving
    // 8, 28, 48 and 68 for the four items.
    EXPECT_EQ(id, 8u + (sizeof(Data) + 8));
    void* third = PoolAndListAlloc(&pl, nullptr);
    EXPECT_EQ(PoolAndListGetItemID(&pl, third), 8u + 2 * (sizeof(Data) + 8));
    EXPECT_EQ(PoolAndListGetItemPtr(&pl, 8), first);
    EXPECT_EQ(PoolAndListGetItemPtr(&pl, 8 + sizeof(Data) + 8), second);
    // Only exact ids resolve: 0 stands for no item, and 9 falls between two steps.
    EXPECT_EQ(PoolAndListGetItemPtr(&pl, 0), nullptr);
    EXPECT_EQ(PoolAndListGetItemPtr(&pl, 9), nullptr);
    EXPECT_EQ(PoolAndListGetItemPtr(&pl, 8 + 4 * (sizeof(Data) + 8)), nullptr); // past the end
    // The reverse lookup is just as strict: a pointer inside an item, not at its start, gives id
    // 0.
    EXPECT_EQ(PoolAndListGetItemID(&pl, static_cast<uint8_t*>(first) + 1), 0u);
    // Data pointers are aligned for the records callers keep in them.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % alignof(void*), 0u);
    ASSERT_TRUE(PoolAndListClose(&pl));
}

TEST_F(Containers, PoolAndListOrderRules) {
    UTIL_POOL_AND_LIST pl;
    ASSERT_TRUE(PoolAndListInit(&pl, sizeof(Data), 3));
    void* a = PoolAndListAlloc(&pl, nullptr);
    void* b = PoolAndListAlloc(&pl, nullptr);
    void* c = PoolAndListAlloc(&pl, nullptr);
    // Allocating takes an item off the free list without putting it on the used list, so the pool
    // is exhausted here while the used list is still empty.
    EXPECT_EQ(PoolAndListAlloc(&pl, nullptr), nullptr);
    ASSERT_TRUE(PoolAndListAddLast(&pl, b));
    ASSERT_TRUE(PoolAndListAddFirst(&pl, a));
    ASSERT_TRUE(PoolAndListInsertAfter(&pl, a, c));
    EXPECT_EQ(used_items(&pl), (std::vector<void*>{a, c, b}));
    // Remove leaves c allocated, neither used nor free, and that is what allows it to be inserted
    // again before a.
    ASSERT_TRUE(PoolAndListRemove(&pl, c));
    ASSERT_TRUE(PoolAndListInsertBefore(&pl, a, c));
    EXPECT_EQ(used_items(&pl), (std::vector<void*>{c, a, b}));
    EXPECT_FALSE(PoolAndListAddLast(&pl, a)); // already on the used list
    EXPECT_EQ(PoolAndListRemoveFirst(&pl), c);
    EXPECT_EQ(used_items(&pl), (std::vector<void*>{a, b}));
    // Freed items go to the end of the free list: the oldest is reused first.
    ASSERT_TRUE(PoolAndListRecycle(&pl, b));
    // c was taken off the used list by RemoveFirst, so it goes through Free; b and a are still on
    // that list and go through Recycle, which unlinks and frees in one call. The return order b,
    // c, a is the order of the allocations below.
    ASSERT_TRUE(PoolAndListFree(&pl, c));
    ASSERT_TRUE(PoolAndListRecycle(&pl, a));
    EXPECT_FALSE(PoolAndListFree(&pl, a)); // a second free is refused
    EXPECT_EQ(PoolAndListGetFirst(&pl), nullptr);
    EXPECT_EQ(PoolAndListAlloc(&pl, nullptr), b);
    EXPECT_EQ(PoolAndListAlloc(&pl, nullptr), c);
    EXPECT_EQ(PoolAndListAlloc(&pl, nullptr), a);
    ASSERT_TRUE(PoolAndListClose(&pl));
}

// The first three cases exceed 32 bits on data size times count alone. In the last, the step is 0
// + 8, so the final id would be 8 + 0x1FFFFFFF * 8, which is exactly 2^32 and one more than a u32
// holds.
TEST_F(Containers, PoolAndListSizesThatWouldWrapAreRefused) {
    UTIL_POOL_AND_LIST pl;
    EXPECT_FALSE(PoolAndListInit(&pl, 0xFFFFFFF0, 2));
    EXPECT_FALSE(PoolAndListInit(&pl, 0x10000, 0x10000));
    EXPECT_FALSE(PoolAndListMtInit(&pl, 0x7FFFFFFF, 3));
    // Ids end within a u32 even where the block would fit.
    EXPECT_FALSE(PoolAndListInit(&pl, 0, 0x20000000));
}

TEST_F(Containers, LockedPoolAndListAcrossThreads) {
    UTIL_POOL_AND_LIST pl;
    ASSERT_TRUE(PoolAndListMtInit(&pl, sizeof(uint32_t), 64));
    uint32_t id = 0;
    void* first = PoolAndListMtAlloc(&pl, &id);
    EXPECT_EQ(id, 8u);
    EXPECT_EQ(PoolAndListMtGetItemPtr(&pl, 8), first);
    EXPECT_EQ(PoolAndListMtGetItemID(&pl, first), 8u);
    // Given back so that all 64 items are free when the threads start, which the count at the end
    // depends on.
    ASSERT_TRUE(PoolAndListMtFree(&pl, first));
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Each thread holds at most one item at a time, so four threads can never use up
                // 64 and a null here is a real failure.
                auto* p = static_cast<uint32_t*>(PoolAndListMtAlloc(&pl, nullptr));
                if (p == nullptr) {
                    ++failures;
                    continue;
                }
                *p = static_cast<uint32_t>(t);
                if (!PoolAndListMtAddLast(&pl, p))
                    ++failures;
                // The walk holds the mutex over several calls.
                PoolAndListMtLock(&pl);
                // This thread's own item is on the list between AddLast and Recycle, so the walk
                // has to find at least one. Without the lock, another thread could recycle q
                // before the step to its successor.
                int n = 0;
                for (void* q = PoolAndListMtGetFirst(&pl); q != nullptr;
                     q = PoolAndListMtGetNext(&pl, q))
                    ++n;
                PoolAndListMtUnlock(&pl);
                if (n < 1)
                    ++failures;
                if (!PoolAndListMtRecycle(&pl, p))
                    ++failures;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(PoolAndListMtGetFirst(&pl), nullptr);
    std::set<void*> all;
    // Takes every free item without returning any. The set drops repeats, so 64 distinct pointers
    // show that the threads left no item missing from the free list.
    while (void* p = PoolAndListMtAlloc(&pl, nullptr))
        all.insert(p);
    EXPECT_EQ(all.size(), 64u); // nothing lost
    ASSERT_TRUE(PoolAndListMtClose(&pl));
}

// ---- handle pool ----

struct Obj {
    UTIL_HANDLE_OBJECT head;
    int value;
};

// Global because the destroy callback receives nothing but the object, and atomic because a
// release on any thread may run it. Tests that check it set it to 0 first.
std::atomic<int> g_destroyed{0};

void destroy_obj(void* p) {
    ++g_destroyed;
    OSAFree(p);
}

// The count starts at 0 because AllocHandle adds the pool's own reference. The memory comes from
// OSAAlloc to match the OSAFree in destroy_obj.
Obj* new_obj(int value) {
    auto* o = static_cast<Obj*>(OSAAlloc(sizeof(Obj)));
    o->head.refs = 0;
    o->value = value;
    return o;
}

TEST_F(Containers, HandleTableSizes) {
    // The sizes fit the smallest power of two above twice the expected count, with 32 as the
    // minimum: 15 doubles to 30 and gets 32, while 16 doubles to 32 and already needs 64.
    struct {
        uint32_t expected;
        uint32_t entries;
    } cases[] = {{0, 32}, {10, 32}, {15, 32}, {16, 64}, {31, 64}, {32, 128}, {100, 256}};
    for (auto& c : cases) {
        UTIL_HANDLE_POOL* pool = CreateHandlePool(c.expected, destroy_obj);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->mask + 1, c.entries) << c.expected;
        EXPECT_EQ(pool->spin, 1);
        EXPECT_EQ(pool->state, 0u);
        DeleteHandlePool(pool);
    }
    EXPECT_EQ(CreateHandlePool(0x0FFFFFFF, destroy_obj), nullptr);
    EXPECT_EQ(CreateHandlePool(0xFFFFFFFF, destroy_obj), nullptr);
    // A table whose size would not fit one heap block is refused.
    EXPECT_EQ(CreateHandlePool(0x08000000, destroy_obj), nullptr);
}

TEST_F(Containers, HandlePoolDoublesWhenThe18thHandleIsAdded) {
    g_destroyed = 0;
    UTIL_HANDLE_POOL* pool = CreateHandlePool(10, destroy_obj);
    ASSERT_NE(pool, nullptr);
    std::vector<uint32_t> handles;
    std::vector<Obj*> objs;
    // An expected count of 10 gives 32 entries, so mask is 31. It has to hold through handle 17;
    // the next one doubles the table to 64 entries and mask becomes 63.
    for (int i = 0; i < 17; ++i) {
        objs.push_back(new_obj(i));
        handles.push_back(AllocHandle(pool, objs.back()));
        EXPECT_EQ(pool->mask, 31u) << "handle " << i + 1;
    }
    objs.push_back(new_obj(17));
    handles.push_back(AllocHandle(pool, objs.back()));
    EXPECT_EQ(pool->mask, 63u);
    EXPECT_EQ(pool->handles, 18u);
    std::set<uint32_t> distinct(handles.begin(), handles.end());
    EXPECT_EQ(distinct.size(), handles.size());
    for (size_t i = 0; i < handles.size(); ++i) {
        EXPECT_NE(handles[i], 0u);
        EXPECT_NE(handles[i], 0xFFFFFFFFu);
        Obj* o = static_cast<Obj*>(GetObjFromHnd(pool, handles[i]));
        ASSERT_EQ(o, objs[i]); // every handle still found after the move
        // One reference is the pool's and one comes from the lookup. The lookup's has to be
        // released, or closing the pool would not bring the count to zero and the object would not
        // be destroyed.
        EXPECT_EQ(o->head.refs, 2);
        ReleaseObject(pool, o);
    }
    DeleteHandlePool(pool);
    EXPECT_EQ(g_destroyed.load(), 18);
}

TEST_F(Containers, HandleReferencesAndDeletion) {
    g_destroyed = 0;
    UTIL_HANDLE_POOL* pool = CreateHandlePool(16, destroy_obj);
    ASSERT_NE(pool, nullptr);
    Obj* o = new_obj(7);
    uint32_t h = AllocHandle(pool, o);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(o->head.refs, 1); // the pool's reference
    EXPECT_EQ(GetObjFromHnd(pool, 0), nullptr);
    Obj* got = static_cast<Obj*>(GetObjFromHnd(pool, h));
    ASSERT_EQ(got, o);
    EXPECT_EQ(o->head.refs, 2);
    // Deleting the handle drops the pool's reference, from 2 to 1, and makes the handle unknown at
    // once, though the object lives on. The release below takes the count to 0 and runs
    // destroy_obj.
    EXPECT_TRUE(DeleteHandle(pool, h));
    EXPECT_EQ(g_destroyed.load(), 0); // the caller still holds it
    EXPECT_EQ(GetObjFromHnd(pool, h), nullptr);
    EXPECT_FALSE(DeleteHandle(pool, h));
    ReleaseObject(pool, got);
    EXPECT_EQ(g_destroyed.load(), 1);
    DeleteHandlePool(pool);
}

TEST_F(Containers, AHandleThatWasDeletedIsNotFoundAgainWhenItsEntryIsReused) {
    g_destroyed = 0;
    UTIL_HANDLE_POOL* pool = CreateHandlePool(4, destroy_obj);
    ASSERT_NE(pool, nullptr);
    std::vector<uint32_t> deleted;
    bool reused = false;
    // The table starts with 32 entries and each round deletes its handle again, so 200 rounds have
    // to come back to entries used before.
    for (int round = 0; round < 200; ++round) {
        Obj* o = new_obj(round);
        uint32_t h = AllocHandle(pool, o);
        ASSERT_NE(h, 0u);
        for (uint32_t old : deleted) {
            EXPECT_NE(h, old);
            // The low bits selected by mask give a handle's entry. Two handles that agree there
            // share an entry and differ in the higher bits, which is how a lookup tells the old
            // one from the new.
            if ((old & pool->mask) == (h & pool->mask)) {
                reused = true;
                EXPECT_EQ(GetObjFromHnd(pool, old), nullptr); // another handle in its entry
            }
        }
        ASSERT_TRUE(DeleteHandle(pool, h));
        deleted.push_back(h);
    }
    // Guards the test itself: without a shared entry the lookup check above would never have run.
    EXPECT_TRUE(reused);
    EXPECT_EQ(g_destroyed.load(), 200);
    DeleteHandlePool(pool);
}

TEST_F(Containers, HandleLookupsRunBesideWriters) {
    g_destroyed = 0;
    UTIL_HANDLE_POOL* pool = CreateHandlePool(8, destroy_obj);
    ASSERT_NE(pool, nullptr);
    std::vector<uint32_t> stable;
    for (int i = 0; i < 8; ++i)
        stable.push_back(AllocHandle(pool, new_obj(i)));
    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                for (uint32_t h : stable) {
                    void* o = GetObjFromHnd(pool, h);
                    // The stable handles are not deleted while the readers run, so a null means
                    // that a lookup failed during a change to the table.
                    if (o == nullptr)
                        ++misses;
                    else
                        ReleaseObject(pool, o);
                }
            }
        });
    }
    // Writers grow and shrink the table meanwhile.
    for (int round = 0; round < 20; ++round) {
        // With the 8 stable handles this makes 108 live at once, well beyond the initial 32
        // entries, so the table has to grow while the readers are looking things up.
        std::vector<uint32_t> churn;
        for (int i = 0; i < 100; ++i)
            churn.push_back(AllocHandle(pool, new_obj(i)));
        for (uint32_t h : churn)
            ASSERT_TRUE(DeleteHandle(pool, h));
    }
    // The readers have to be stopped and joined before the pool is deleted, since they use it
    // until they see the flag.
    stop = true;
    for (auto& th : readers)
        th.join();
    EXPECT_EQ(misses.load(), 0);
    // 20 rounds of 100 deleted handles make 2000. The 8 stable objects keep the pool's reference
    // until DeleteHandlePool, which brings the total to 2008.
    EXPECT_EQ(g_destroyed.load(), 2000);
    DeleteHandlePool(pool);
    EXPECT_EQ(g_destroyed.load(), 2008);
}

} // namespace
