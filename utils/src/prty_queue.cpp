// Priority queues: one head per distinct priority in the main
// list, highest priority value first; the other items of a priority wait in
// their head's follower list in arrival order. Items leave in order of
// descending priority value and, within one value, first in first out.
#include "util_containers.h"

#include <new>

namespace {

UTIL_PRTY_ITEM* as_prty(void* p) {
    return static_cast<UTIL_PRTY_ITEM*>(p);
}
UTIL_PRTY_ITEM* as_prty(UTIL_LIST_ITEM* p) {
    return reinterpret_cast<UTIL_PRTY_ITEM*>(p);
}

// Takes the first follower of a head that is leaving the main list and makes it
// the head of its priority, carrying the remaining followers; it is linked
// just after prev (at the first end when prev is NULL). Nothing happens when
// the head has no follower.
void promote_follower(UTIL_PRTY_QUEUE* queue, UTIL_PRTY_ITEM* head, UTIL_LIST_ITEM* prev) {
    auto* next_head = static_cast<UTIL_PRTY_ITEM*>(ListRemoveFirst(&head->followers));
    if (next_head == nullptr)
        return;
    ListChangeHead(&head->followers, &next_head->followers);
    ListInitHead(&head->followers);
    next_head->head = 1;
    ListInsertAfter(&queue->heads, prev, next_head);
}

} // namespace

extern "C" {

UTIL_PRTY_QUEUE* PrtySQueueInit(void) {
    void* block = OSAAlloc(sizeof(UTIL_PRTY_QUEUE));
    if (block == nullptr)
        return nullptr;
    return new (block) UTIL_PRTY_QUEUE{};
}

void PrtySQueueClose(UTIL_PRTY_QUEUE* queue) {
    if (queue != nullptr)
        OSAFree(queue);
}

BOOLEAN PrtySQueueGetState(const UTIL_PRTY_QUEUE* queue) {
    return ListGetState(&queue->heads);
}

void PrtySQueueAdd(UTIL_PRTY_QUEUE* queue, void* p, uint8_t priority) {
    UTIL_PRTY_ITEM* item = as_prty(p);
    item->priority = priority;
    ListInitHead(&item->followers);
    for (UTIL_LIST_ITEM* it = queue->heads.last; it != nullptr; it = it->prev) {
        UTIL_PRTY_ITEM* head = as_prty(it);
        if (head->priority < priority)
            continue;
        if (head->priority == priority) {
            item->head = 0;
            ListAddLast(&head->followers, item);
        } else {
            item->head = 1;
            ListInsertAfter(&queue->heads, head, item);
        }
        return;
    }
    item->head = 1;
    ListAddFirst(&queue->heads, item);
}

void* PrtySQueueRemoveFirst(UTIL_PRTY_QUEUE* queue) {
    auto* head = static_cast<UTIL_PRTY_ITEM*>(ListRemoveFirst(&queue->heads));
    if (head == nullptr)
        return nullptr;
    promote_follower(queue, head, nullptr);
    return head;
}

void PrtySQueueRemove(UTIL_PRTY_QUEUE* queue, void* p) {
    UTIL_PRTY_ITEM* item = as_prty(p);
    if (item->head) {
        UTIL_LIST_ITEM* prev = item->link.prev;
        ListRemove(&queue->heads, item);
        promote_follower(queue, item, prev);
        return;
    }
    for (UTIL_LIST_ITEM* it = queue->heads.last; it != nullptr; it = it->prev) {
        UTIL_PRTY_ITEM* head = as_prty(it);
        if (head->priority == item->priority) {
            ListRemove(&head->followers, item);
            return;
        }
    }
}

} // extern "C"
