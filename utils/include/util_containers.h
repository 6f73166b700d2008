/* Containers and handle pool: intrusive lists, fixed pools, slot
 * queues, priority queues, pool-and-lists (plain and locked) and the handle
 * pool. None allocates after its creation, except the handle table when it
 * doubles.
 *
 * Locking: lists, pools, slot queues, priority queues and the plain
 * pool-and-list take no lock; their owner serialises every call. The Mt
 * pool-and-list functions take the descriptor's private mutex (recursive). The
 * handle pool locks itself. */
#ifndef UTIL_CONTAINERS_H
#define UTIL_CONTAINERS_H

#include "osa.h"

PLX_BEGIN_C

/* ---- Lists -------------------------------------------------------------- */

/* The two links every list item starts with; the owner's data follows. */
typedef struct UTIL_LIST_ITEM {
    struct UTIL_LIST_ITEM* prev; /* towards the first end; NULL at the first item */
    struct UTIL_LIST_ITEM* next; /* towards the last end; NULL at the last item */
} UTIL_LIST_ITEM;

/* A list head; an empty head is all zero. */
typedef struct UTIL_LIST {
    UTIL_LIST_ITEM* first;
    UTIL_LIST_ITEM* last;
    uint32_t count;
} UTIL_LIST;

/* Items are passed as pointers to records that begin with UTIL_LIST_ITEM.
 * ListInsertBefore with a NULL reference appends at the last end,
 * ListInsertAfter with a NULL reference at the first end. */
PLX_EXPORT void ListInitHead(UTIL_LIST* list);
PLX_EXPORT BOOLEAN ListGetState(const UTIL_LIST* list);
PLX_EXPORT void ListAddFirst(UTIL_LIST* list, void* item);
PLX_EXPORT void ListAddLast(UTIL_LIST* list, void* item);
PLX_EXPORT void ListInsertBefore(UTIL_LIST* list, void* ref, void* item);
PLX_EXPORT void ListInsertAfter(UTIL_LIST* list, void* ref, void* item);
PLX_EXPORT void* ListRemoveFirst(UTIL_LIST* list);
PLX_EXPORT void* ListRemoveLast(UTIL_LIST* list);
PLX_EXPORT void ListRemove(UTIL_LIST* list, void* item);
PLX_EXPORT void ListChangeHead(const UTIL_LIST* source, UTIL_LIST* destination);

/* ---- Fixed pool --------------------------------------------------------- */

/* Items have one size (links included); a free item is on the free list.
 * Items go back to a pool with ListAddFirst(&pool->free, item). */
typedef struct UTIL_POOL {
    UTIL_LIST free;
    void* items;       /* the item area */
    uint32_t count;    /* number of items */
    uint32_t allocs;   /* successful PoolAlloc calls */
    uint32_t failures; /* PoolAlloc calls that found the pool empty */
} UTIL_POOL;

/* items: the caller's memory of count items of item_size octets, or NULL to
 * have them in the pool's own block. NULL when memory is short, item_size is
 * smaller than the links or the block size would overflow. */
PLX_EXPORT UTIL_POOL* PoolInit(void* items, uint32_t item_size, uint32_t count);
PLX_EXPORT void* PoolAlloc(UTIL_POOL* pool);
PLX_EXPORT void PoolClose(UTIL_POOL* pool);

/* ---- Slot queue --------------------------------------------------------- */

enum { UTIL_SLOT_FREE = 0, UTIL_SLOT_ALLOCATED = 1, UTIL_SLOT_QUEUED = 2 };

/* Every slot starts with this record; the owner's data follows. */
typedef struct UTIL_QUEUE_SLOT {
    UTIL_LIST_ITEM link;
    uint32_t state; /* UTIL_SLOT_FREE, _ALLOCATED or _QUEUED */
} UTIL_QUEUE_SLOT;

/* A pool of slots and the list of queued slots. Close it with
 * PoolClose(&queue->pool). */
typedef struct UTIL_QUEUE {
    UTIL_POOL pool;
    UTIL_LIST queued;
} UTIL_QUEUE;

PLX_EXPORT UTIL_QUEUE* QueueInit(void* slots, uint32_t slot_size, uint32_t count);
PLX_EXPORT void* QueueAllocSlot(UTIL_QUEUE* queue);
PLX_EXPORT void QueueFreeSlot(UTIL_QUEUE* queue, void* slot);
PLX_EXPORT void QueueAddFirst(UTIL_QUEUE* queue, void* slot);
PLX_EXPORT void QueueAddLast(UTIL_QUEUE* queue, void* slot);
PLX_EXPORT void QueueInsertBefore(UTIL_QUEUE* queue, void* ref, void* slot);
PLX_EXPORT void QueueInsertAfter(UTIL_QUEUE* queue, void* ref, void* slot);
PLX_EXPORT void* QueueRemoveFirst(UTIL_QUEUE* queue);
PLX_EXPORT void* QueueRemoveLast(UTIL_QUEUE* queue);
PLX_EXPORT void QueueRemove(UTIL_QUEUE* queue, void* slot);
/* 0 nothing queued, 1 something queued and free slots left, 2 something
 * queued and no free slot. */
PLX_EXPORT uint32_t QueueGetState(const UTIL_QUEUE* queue);

/* ---- Priority queue ----------------------------------------------------- */

/* Every item of a priority queue starts with this record. */
typedef struct UTIL_PRTY_ITEM {
    UTIL_LIST_ITEM link;
    UTIL_LIST followers; /* items of the same priority behind a head */
    uint8_t priority;
    uint8_t head; /* 1 head, 0 follower */
} UTIL_PRTY_ITEM;

/* The list of heads, one per distinct priority, highest priority value first. */
typedef struct UTIL_PRTY_QUEUE {
    UTIL_LIST heads;
} UTIL_PRTY_QUEUE;

PLX_EXPORT UTIL_PRTY_QUEUE* PrtySQueueInit(void);
PLX_EXPORT void PrtySQueueClose(UTIL_PRTY_QUEUE* queue);
PLX_EXPORT BOOLEAN PrtySQueueGetState(const UTIL_PRTY_QUEUE* queue);
PLX_EXPORT void PrtySQueueAdd(UTIL_PRTY_QUEUE* queue, void* item, uint8_t priority);
PLX_EXPORT void* PrtySQueueRemoveFirst(UTIL_PRTY_QUEUE* queue);
PLX_EXPORT void PrtySQueueRemove(UTIL_PRTY_QUEUE* queue, void* item);

/* ---- Pool-and-list ------------------------------------------------------ */

/* A fixed pool whose allocated items form a list. Callers hold the data
 * pointer of an item. An item's id is the distance in octets from the start of
 * the item area to its data in the specified 32-bit layout (two 4-octet
 * links before each item's data): the first item has id 8, the next
 * 8 + (size + 8), and so on; ids keep these values on 64-bit. */
typedef struct UTIL_POOL_AND_LIST {
    void* block;             /* used list head, free list head, the items */
    uint32_t size;           /* item data size */
    uint32_t count;          /* number of items */
    OSA_PRIVATE_MUTEX mutex; /* the locked (Mt) variant only */
} UTIL_POOL_AND_LIST;

#define UTIL_POOL_AND_LIST_FIRST_ID 8u

PLX_EXPORT BOOLEAN PoolAndListInit(UTIL_POOL_AND_LIST* pl, uint32_t size, uint32_t count);
PLX_EXPORT BOOLEAN PoolAndListClose(UTIL_POOL_AND_LIST* pl);
PLX_EXPORT void* PoolAndListAlloc(UTIL_POOL_AND_LIST* pl, uint32_t* id);
PLX_EXPORT BOOLEAN PoolAndListFree(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT BOOLEAN PoolAndListRecycle(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT BOOLEAN PoolAndListAddFirst(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT BOOLEAN PoolAndListAddLast(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT BOOLEAN PoolAndListInsertBefore(UTIL_POOL_AND_LIST* pl, void* ref, void* data);
PLX_EXPORT BOOLEAN PoolAndListInsertAfter(UTIL_POOL_AND_LIST* pl, void* ref, void* data);
PLX_EXPORT BOOLEAN PoolAndListRemove(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT void* PoolAndListGetFirst(UTIL_POOL_AND_LIST* pl);
PLX_EXPORT void* PoolAndListGetNext(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT void* PoolAndListRemoveFirst(UTIL_POOL_AND_LIST* pl);
/* 0 for a pointer that is not an item's data; NULL for an id of no item. */
PLX_EXPORT uint32_t PoolAndListGetItemID(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT void* PoolAndListGetItemPtr(UTIL_POOL_AND_LIST* pl, uint32_t id);

PLX_EXPORT BOOLEAN PoolAndListMtInit(UTIL_POOL_AND_LIST* pl, uint32_t size, uint32_t count);
PLX_EXPORT BOOLEAN PoolAndListMtClose(UTIL_POOL_AND_LIST* pl);
PLX_EXPORT void* PoolAndListMtAlloc(UTIL_POOL_AND_LIST* pl, uint32_t* id);
PLX_EXPORT BOOLEAN PoolAndListMtFree(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT BOOLEAN PoolAndListMtRecycle(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT BOOLEAN PoolAndListMtAddFirst(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT BOOLEAN PoolAndListMtAddLast(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT BOOLEAN PoolAndListMtInsertBefore(UTIL_POOL_AND_LIST* pl, void* ref, void* data);
PLX_EXPORT BOOLEAN PoolAndListMtInsertAfter(UTIL_POOL_AND_LIST* pl, void* ref, void* data);
PLX_EXPORT BOOLEAN PoolAndListMtRemove(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT void* PoolAndListMtGetFirst(UTIL_POOL_AND_LIST* pl);
PLX_EXPORT void* PoolAndListMtGetNext(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT void* PoolAndListMtRemoveFirst(UTIL_POOL_AND_LIST* pl);
PLX_EXPORT uint32_t PoolAndListMtGetItemID(UTIL_POOL_AND_LIST* pl, void* data);
PLX_EXPORT void* PoolAndListMtGetItemPtr(UTIL_POOL_AND_LIST* pl, uint32_t id);
PLX_EXPORT BOOLEAN PoolAndListMtLock(UTIL_POOL_AND_LIST* pl);
PLX_EXPORT BOOLEAN PoolAndListMtUnlock(UTIL_POOL_AND_LIST* pl);

/* ---- Handle pool -------------------------------------------------------- */

/* Objects kept in a handle pool begin with an i32 reference count. */
typedef struct UTIL_HANDLE_OBJECT {
    int32_t refs;
} UTIL_HANDLE_OBJECT;

/* Called with an object whose last reference was dropped, on the thread that
 * dropped it (ReleaseObject, DeleteHandle or DeleteHandlePool), with no lock of
 * the pool held; the object is the callback's to free. It must not use the
 * object's handle any more. */
typedef void (*UTIL_HANDLE_DESTROY)(void* object);

typedef struct UTIL_HANDLE_ENTRY {
    uint32_t handle; /* 0 = empty */
    void* object;
} UTIL_HANDLE_ENTRY;

typedef struct UTIL_HANDLE_POOL {
    UTIL_HANDLE_ENTRY* table;
    uint32_t mask; /* table size - 1 */
    int32_t spin;  /* 1 free, 0 taken */
    UTIL_HANDLE_DESTROY destroy;
    uint32_t state;   /* generator state */
    uint32_t handles; /* number of handles */
    OSA_PRIVATE_MUTEX mutex;
} UTIL_HANDLE_POOL;

PLX_EXPORT UTIL_HANDLE_POOL* CreateHandlePool(uint32_t expected, UTIL_HANDLE_DESTROY destroy);
PLX_EXPORT uint32_t AllocHandle(UTIL_HANDLE_POOL* pool, void* object);
PLX_EXPORT void* GetObjFromHnd(UTIL_HANDLE_POOL* pool, uint32_t handle);
PLX_EXPORT void ReleaseObject(UTIL_HANDLE_POOL* pool, void* object);
/* TRUE when the handle was registered and is now forgotten. */
PLX_EXPORT BOOLEAN DeleteHandle(UTIL_HANDLE_POOL* pool, uint32_t handle);
PLX_EXPORT void DeleteHandlePool(UTIL_HANDLE_POOL* pool);

PLX_END_C

#endif
