// Initialisers of the multiple-property, list-element and conditional-read
// records, the item readers that reach into a property-reference list, and
// the result-item error.
#include "plxaccess.h"

namespace {

// One bounds-checked lookup serves each record type that has Items and ItemCount. A null record, a
// null list or an index at or past the count gives null: with ItemCount 3, index 2 still yields an
// item and index 3 does not. The result points into the caller's array, not at a copy.
template <typename Rec> const PELORIX_PROP_REFERENCE* item_of(const Rec* rec, DWORD index) {
    if (rec == nullptr || rec->Items == nullptr || index >= rec->ItemCount)
        return nullptr;
    return &rec->Items[index];
}

// All ones stands for a missing item, so an item whose PropID holds 0xFFFFFFFF reads the same as
// an index out of range.
template <typename Rec> DWORD item_property(const Rec* rec, DWORD index) {
    const PELORIX_PROP_REFERENCE* item = item_of(rec, index);
    return item != nullptr ? item->PropID : 0xFFFFFFFFu;
}

// A present item may itself hold -1, so this result alone does not prove that the index was out of
// range.
template <typename Rec> int32_t item_index(const Rec* rec, DWORD index) {
    const PELORIX_PROP_REFERENCE* item = item_of(rec, index);
    return item != nullptr ? item->Index : -1;
}

// A raw-buffer descriptor over the caller's buffer, ready to receive a value.
PELORIX_PROPERTY_CONTENTS raw_buffer(void* buffer, DWORD size) {
    // Neither argument is checked: a null buffer or a size of 0 goes into the descriptor as given.
    return PELORIX_PROPERTY_CONTENTS{PELORIX_DT_RAW_BUFFER, buffer, size, 0};
}

// The identifier is copied into the record, so the caller's object may go away afterwards. The
// items are kept by pointer and must outlive the record. A null list is accepted even with a count
// above 0; item_of then finds no item.
template <typename Rec, typename Item>
BOOLEAN init_hook_list(Rec* rec, const PELORIX_OBJECT_ID* object, Item* items, DWORD count) {
    if (rec == nullptr || object == nullptr)
        return FALSE;
    rec->ObjectID = *object;
    rec->Items = items;
    rec->ItemCount = count;
    return TRUE;
}

// Unlike init_hook_list, this keeps the object by pointer too, so both the object and the items
// must outlive the record. A null object is stored as given and is no reason to refuse.
template <typename Rec, typename Item>
BOOLEAN init_client_list(Rec* rec, PELORIX_OBJECT_ID* object, Item* items, DWORD count) {
    if (rec == nullptr)
        return FALSE;
    rec->Object = object;
    rec->Items = items;
    rec->ItemCount = count;
    return TRUE;
}

} // namespace

extern "C" {

// The item starts as a value result over the caller's buffer, with an ID and index that are
// placeholders until a property is filled in. The buffer is referenced, not copied.
PLX_EXPORT BOOLEAN PelorixInitRPMResultItem(PELORIX_RPM_RESULT_ITEM* rec, void* buffer,
                                            DWORD size) {
    if (rec == nullptr)
        return FALSE;
    rec->ID = 0xFFFFFFFFu;
    rec->Index = -1;
    rec->Status = PELORIX_RESULT_VALUE;
    rec->Value = raw_buffer(buffer, size);
    return TRUE;
}

// Turns an item into an error result. ID and Index are not assigned, so they go on naming the
// property that failed.
PLX_EXPORT BOOLEAN PelorixSetRPMResultItemError(PELORIX_RPM_RESULT_ITEM* rec, DWORD errorClass,
                                                DWORD errorCode) {
    if (rec == nullptr)
        return FALSE;
    rec->Status = PELORIX_RESULT_ERROR;
    rec->ErrClass = errorClass;
    rec->ErrCode = errorCode;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitRPMAccessList(PELORIX_RPM_LIST* rec, PELORIX_OBJECT_ID* object,
                                            PELORIX_PROP_REFERENCE* items, DWORD count) {
    // The list is tested first, so a null one is refused before any field is written.
    return items != nullptr && init_client_list(rec, object, items, count);
}

PLX_EXPORT DWORD PelorixGetRPMListItemID(const PELORIX_RPM_LIST* rec, DWORD index) {
    return item_property(rec, index);
}

PLX_EXPORT int32_t PelorixGetRPMListItemIndex(const PELORIX_RPM_LIST* rec, DWORD index) {
    return item_index(rec, index);
}

PLX_EXPORT BOOLEAN PelorixInitRPMHookList(PELORIX_RPM_HOOK_LIST* rec,
                                          const PELORIX_OBJECT_ID* object,
                                          PELORIX_PROP_REFERENCE* items, DWORD count) {
    return init_hook_list(rec, object, items, count);
}

PLX_EXPORT DWORD PelorixGetRPMHookListItemID(const PELORIX_RPM_HOOK_LIST* rec, DWORD index) {
    return item_property(rec, index);
}

PLX_EXPORT int32_t PelorixGetRPMHookListItemIndex(const PELORIX_RPM_HOOK_LIST* rec, DWORD index) {
    return item_index(rec, index);
}

// No object yet: both parts of the identifier read as unspecified.
PLX_EXPORT BOOLEAN PelorixInitRPMHookResultList(PELORIX_RPM_HOOK_RESULT_LIST* rec) {
    if (rec == nullptr)
        return FALSE;
    rec->ObjectID = PELORIX_OBJECT_ID{0xFFFFFFFFu, 0xFFFFFFFFu};
    // The count is cleared along with the list pointer, so the pair describes an empty list.
    rec->Count = 0;
    rec->Items = nullptr;
    return TRUE;
}

// Property and buffer come from the caller, while Index and Priority start at -1 and have to be
// set afterwards if the write needs others.
PLX_EXPORT BOOLEAN PelorixInitWPMItem(PELORIX_WPM_ITEM* rec, DWORD property, void* buffer,
                                      DWORD size) {
    if (rec == nullptr)
        return FALSE;
    rec->PropID = property;
    rec->Index = -1;
    rec->Value = raw_buffer(buffer, size);
    rec->Priority = -1;
    return TRUE;
}

// A null list is accepted here, whereas PelorixInitRPMAccessList refuses one.
PLX_EXPORT BOOLEAN PelorixInitWPMList(PELORIX_WPM_LIST* rec, PELORIX_OBJECT_ID* object,
                                      PELORIX_WPM_ITEM* items, DWORD count) {
    return init_client_list(rec, object, items, count);
}

PLX_EXPORT BOOLEAN PelorixInitWPMHookList(PELORIX_WPM_HOOK_LIST* rec,
                                          const PELORIX_OBJECT_ID* object, PELORIX_WPM_ITEM* items,
                                          DWORD count) {
    return init_hook_list(rec, object, items, count);
}

// The object identifier is copied, but the elements descriptor is kept by pointer and may be null.
PLX_EXPORT BOOLEAN PelorixInitARLEHookInfo(PELORIX_ARLE_HOOK_INFO* rec,
                                           const PELORIX_OBJECT_ID* object, DWORD property,
                                           PELORIX_PROPERTY_CONTENTS* elements) {
    if (rec == nullptr || object == nullptr)
        return FALSE;
    rec->ObjectID = *object;
    rec->PropID = property;
    rec->Index = -1;
    rec->Elements = elements;
    return TRUE;
}

// The scalar fields are set before the value is cloned, and stay set when
// there is no value to clone.
PLX_EXPORT BOOLEAN PelorixInitSelCriterion(PELORIX_SEL_CRITERION* rec, DWORD property,
                                           DWORD relation, const PELORIX_PROPERTY_CONTENTS* value) {
    if (rec == nullptr)
        return FALSE;
    rec->PropID = property;
    rec->Index = -1;
    rec->Relation = relation;
    return PelorixCloneSelCriterionValue(rec, value);
}

// Without criteria a conditional read selects every object (logic 2, "all").
// A count without its list is refused after the fields are set; the list is
// stored as NULL so that no reader follows an earlier pointer with the new
// count.
PLX_EXPORT BOOLEAN PelorixInitRPCInfo(PELORIX_RPC_INFO* rec, PELORIX_PROP_REFERENCE* items,
                                      DWORD count) {
    if (rec == nullptr)
        return FALSE;
    rec->SelectionLogic = 2;
    rec->CriteriaCount = 0;
    rec->Criteria = nullptr;
    rec->ItemCount = count;
    // A count of 0 succeeds whatever the list pointer is.
    if (count == 0)
        return TRUE;
    rec->Items = items;
    return items != nullptr;
}

// Call this after PelorixInitRPCInfo, which resets the logic and the criteria and would undo it.
// The logic value is stored unchecked. A count of 2 with a null list returns FALSE, but by then
// the logic, the count and the null pointer are already in the record.
PLX_EXPORT BOOLEAN PelorixSetRPCInfoSelectionCriteria(PELORIX_RPC_INFO* rec, DWORD logic,
                                                      PELORIX_SEL_CRITERION* criteria,
                                                      DWORD count) {
    if (rec == nullptr)
        return FALSE;
    rec->SelectionLogic = logic;
    rec->CriteriaCount = count;
    if (count == 0)
        return TRUE;
    rec->Criteria = criteria;
    return criteria != nullptr;
}

// Capacity is the room in the caller's array and Count the entries in use, which starts at 0. The
// entries themselves are not touched.
PLX_EXPORT BOOLEAN PelorixInitRPCResult(PELORIX_RPC_RESULT* rec,
                                        PELORIX_RPM_HOOK_RESULT_LIST* items, DWORD capacity) {
    if (rec == nullptr || items == nullptr)
        return FALSE;
    rec->Items = items;
    rec->Capacity = capacity;
    rec->Count = 0;
    return TRUE;
}

} // extern "C"
