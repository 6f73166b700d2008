// Intrusive doubly linked lists. The caller holds any lock; no
// function allocates.
#include "util_containers.h"

namespace {

// Links caller-owned items into a list through the prev and next fields inside them. Each pointer
// passed in is taken to be the address of a UTIL_LIST_ITEM, so an object that embeds one elsewhere
// than at its start must pass the address of that member. Null links mark the two ends, and the
// functions that add or remove keep first, last and count in step. Item pointers are not checked,
// apart from the reference item of the two insert functions.
UTIL_LIST_ITEM* as_item(void* p) {
    return static_cast<UTIL_LIST_ITEM*>(p);
}

} // namespace

extern "C" {

// Needed before first use, but on a list in use it drops the items without clearing their links.
void ListInitHead(UTIL_LIST* list) {
    list->first = nullptr;
    list->last = nullptr;
    list->count = 0;
}

BOOLEAN ListGetState(const UTIL_LIST* list) {
    return list->first != nullptr ? 1 : 0;
}

// The item must not be in a list already, as its old links are overwritten without mending its
// neighbours.
void ListAddFirst(UTIL_LIST* list, void* p) {
    UTIL_LIST_ITEM* item = as_item(p);
    item->prev = nullptr;
    item->next = list->first;
    // In an empty list the new item is also the last one.
    if (list->first != nullptr)
        list->first->prev = item;
    else
        list->last = item;
    list->first = item;
    ++list->count;
}

void ListAddLast(UTIL_LIST* list, void* p) {
    UTIL_LIST_ITEM* item = as_item(p);
    item->next = nullptr;
    item->prev = list->last;
    if (list->last != nullptr)
        list->last->next = item;
    else
        list->first = item;
    list->last = item;
    ++list->count;
}

// A null reference stands for the position past the end, so the item is appended.
void ListInsertBefore(UTIL_LIST* list, void* ref_p, void* p) {
    UTIL_LIST_ITEM* ref = as_item(ref_p);
    if (ref == nullptr) {
        ListAddLast(list, p);
        return;
    }
    UTIL_LIST_ITEM* item = as_item(p);
    item->next = ref;
    item->prev = ref->prev;
    // ref->prev must still be the old neighbour here, so it is replaced only afterwards.
    if (ref->prev != nullptr)
        ref->prev->next = item;
    else
        list->first = item;
    ref->prev = item;
    ++list->count;
}

// Mirror of ListInsertBefore: a null reference means the position ahead of the first item.
void ListInsertAfter(UTIL_LIST* list, void* ref_p, void* p) {
    UTIL_LIST_ITEM* ref = as_item(ref_p);
    if (ref == nullptr) {
        ListAddFirst(list, p);
        return;
    }
    UTIL_LIST_ITEM* item = as_item(p);
    item->prev = ref;
    item->next = ref->next;
    if (ref->next != nullptr)
        ref->next->prev = item;
    else
        list->last = item;
    ref->next = item;
    ++list->count;
}

// The item must be in this very list. One with null links that is not would pass for a sole member
// and set first and last to null.
void ListRemove(UTIL_LIST* list, void* p) {
    UTIL_LIST_ITEM* item = as_item(p);
    if (item->prev != nullptr)
        item->prev->next = item->next;
    else
        list->first = item->next;
    if (item->next != nullptr)
        item->next->prev = item->prev;
    else
        list->last = item->prev;
    item->prev = nullptr;
    item->next = nullptr;
    --list->count;
}

// Returns null for an empty list; otherwise the item comes back with its links cleared, ready to
// be added again.
void* ListRemoveFirst(UTIL_LIST* list) {
    UTIL_LIST_ITEM* item = list->first;
    if (item != nullptr)
        ListRemove(list, item);
    return item;
}

void* ListRemoveLast(UTIL_LIST* list) {
    UTIL_LIST_ITEM* item = list->last;
    if (item != nullptr)
        ListRemove(list, item);
    return item;
}

// Items hold no pointer to their head, so copying the head is enough. The source still names the
// same items, and a change made through one head leaves the other out of date.
void ListChangeHead(const UTIL_LIST* source, UTIL_LIST* destination) {
    destination->first = source->first;
    destination->last = source->last;
    destination->count = source->count;
}

} // extern "C"
