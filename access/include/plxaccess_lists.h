/* Access routines of the ReadPropertyMultiple, WritePropertyMultiple,
 * AddListElement, RemoveListElement and ReadPropertyConditional records. The
 * conventions of plxaccess_basic.h hold. Copy and Clone share every array the
 * source points to. Item routines give NULL (or -1) for an index not below
 * the list's count; result lists index their items up to the capacity. */
#ifndef PLXACCESS_LISTS_H
#define PLXACCESS_LISTS_H

#include "pelorix_records_lists.h"

/* Lets a caller build, read and duplicate the records for reading or writing several properties at
   once, for editing list elements and for conditional reads. The records nest: a list pairs an
   object with an array of property items, and the hook info records hold an array of such lists,
   so prepare items first, then the list over them, then the info. The arrays belong to the caller
   and are reached by pointer, so they must outlive the records and copies that refer to them.
   Setters and initialisers report through a BOOLEAN, while getters show a missing record by a
   reserved value such as -1 or NULL. */
PLX_BEGIN_C

/* PELORIX_RPM_RESULT_ITEM: Status tells which half is valid; cloning a value
 * sets 1, setting an error sets 0. */
PLX_EXPORT BOOLEAN PelorixInitRPMResultItem(PELORIX_RPM_RESULT_ITEM* rec, void* buffer, DWORD size);
PLX_EXPORT BOOLEAN PelorixSetRPMResultItemID(PELORIX_RPM_RESULT_ITEM* rec, DWORD property);
/* The result is unsigned, so the -1 arrives as 0xFFFFFFFF. Compare with (DWORD)-1; a test for a
   value below zero can't be true. */
PLX_EXPORT DWORD PelorixGetRPMResultItemID(const PELORIX_RPM_RESULT_ITEM* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetRPMResultItemIndex(PELORIX_RPM_RESULT_ITEM* rec, int32_t index);
/* The index is signed, so -1 is also a value the setter's parameter can carry. Check rec itself
   where a missing record must be told apart from a stored -1. */
PLX_EXPORT int32_t PelorixGetRPMResultItemIndex(const PELORIX_RPM_RESULT_ITEM* rec); /* -1 */
/* Changes which half of the item counts as valid without filling it. It is needed after writing
   through the value or error pointer, because a write through those pointers leaves Status as it
   was. */
PLX_EXPORT BOOLEAN PelorixSetRPMResultItemStatus(PELORIX_RPM_RESULT_ITEM* rec, BYTE status);
/* A 0 means an error item but is also the answer for a missing record, so test rec before reading
   the error half. */
PLX_EXPORT BYTE PelorixGetRPMResultItemStatus(const PELORIX_RPM_RESULT_ITEM* rec); /* 0 */
/* Switches the item to its value half. If PelorixSetRPMResultItemError(rec, 2, 31) follows, Status
   goes from 1 to 0, and the class 2 and code 31 are then what a reader should use, not the value
   cloned before. */
PLX_EXPORT BOOLEAN PelorixCloneRPMResultItemValue(PELORIX_RPM_RESULT_ITEM* rec,
                                                  const PELORIX_PROPERTY_CONTENTS* value);
/* The pointer leads into the record, hence the writable rec. Read through it when Status is 1;
   otherwise the error half is the valid one. */
PLX_EXPORT PELORIX_PROPERTY_CONTENTS* PelorixGetRPMResultItemValuePtr(PELORIX_RPM_RESULT_ITEM* rec);
PLX_EXPORT PELORIX_ERROR_TYPE* PelorixGetRPMResultItemErrPtr(PELORIX_RPM_RESULT_ITEM* rec);
PLX_EXPORT BOOLEAN PelorixSetRPMResultItemError(PELORIX_RPM_RESULT_ITEM* rec, DWORD errorClass,
                                                DWORD errorCode);
/* Class and code belong together and mean something while Status is 0. Nothing in the returned
   number tells whether the error half is the valid one, so ask for the status first. */
PLX_EXPORT DWORD PelorixGetRPMResultItemErrClass(const PELORIX_RPM_RESULT_ITEM* rec); /* -1 */
PLX_EXPORT DWORD PelorixGetRPMResultItemErrCode(const PELORIX_RPM_RESULT_ITEM* rec);  /* -1 */
/* Arrays reached from the source are shared, so the copy stays usable no longer than the source's
   storage does. */
PLX_EXPORT BOOLEAN PelorixCopyRPMResultItem(PELORIX_RPM_RESULT_ITEM* dst,
                                            const PELORIX_RPM_RESULT_ITEM* src);

/* PELORIX_RPM_RESULT_LIST: the items are required; the actual count is left
 * for the service. */
PLX_EXPORT BOOLEAN PelorixInitRPMResultList(PELORIX_RPM_RESULT_LIST* rec,
                                            PELORIX_RPM_RESULT_ITEM* items, DWORD capacity);
/* The object is not const here, and the getter hands a writable pointer out of a const record,
   which is how a stored address behaves. Keep the object alive and unchanged while the list is in
   use. */
PLX_EXPORT BOOLEAN PelorixSetRPMResultListObject(PELORIX_RPM_RESULT_LIST* rec,
                                                 PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetRPMResultListObject(const PELORIX_RPM_RESULT_LIST* rec);
/* The bound is the capacity, not the number of results. With a capacity of 8 and 3 results,
   indexes 0 to 7 give a pointer and 8 gives NULL, so a reader must stop after index 2 by using the
   actual count. */
PLX_EXPORT PELORIX_RPM_RESULT_ITEM*
PelorixGetRPMResultListItemPtr(const PELORIX_RPM_RESULT_LIST* rec, DWORD index);
/* The capacity given to the initialiser and the actual count filled in by the service are
   different numbers; kind chooses between them. Use the actual count to walk results and the
   capacity to judge room. */
PLX_EXPORT DWORD PelorixGetRPMResultListCount(const PELORIX_RPM_RESULT_LIST* rec,
                                              PELORIX_COUNT_KIND kind); /* -1 */
/* Both lists then refer to the same items, so a result written into an item through one list shows
   through the other. */
PLX_EXPORT BOOLEAN PelorixCopyRPMResultList(PELORIX_RPM_RESULT_LIST* dst,
                                            const PELORIX_RPM_RESULT_LIST* src);

/* PELORIX_RPM_RAW_RESULT_LIST */
PLX_EXPORT BOOLEAN PelorixInitRPMRawResultList(PELORIX_RPM_RAW_RESULT_LIST* rec,
                                               PELORIX_RPM_RESULT_ITEM* items, DWORD capacity);
/* Takes the identifier by value from a const source, unlike PelorixSetRPMResultListObject, so the
   caller's identifier need not outlive the list. */
PLX_EXPORT BOOLEAN PelorixCopyRPMRawResultListObjectID(PELORIX_RPM_RAW_RESULT_LIST* rec,
                                                       const PELORIX_OBJECT_ID* object);
/* Points at the identifier inside the record, so the pointer is good for as long as the record is. */
PLX_EXPORT PELORIX_OBJECT_ID*
PelorixGetRPMRawResultListObjectIDPtr(PELORIX_RPM_RAW_RESULT_LIST* rec);
PLX_EXPORT PELORIX_RPM_RESULT_ITEM*
PelorixGetRPMRawResultListItemPtr(const PELORIX_RPM_RAW_RESULT_LIST* rec, DWORD index);
/* Test for -1 before using this as a loop bound: as a DWORD it is 4294967295, and the loop would
   run on far past the items. */
PLX_EXPORT DWORD PelorixGetRPMRawResultListCount(const PELORIX_RPM_RAW_RESULT_LIST* rec,
                                                 PELORIX_COUNT_KIND kind); /* -1 */
PLX_EXPORT BOOLEAN PelorixCopyRPMRawResultList(PELORIX_RPM_RAW_RESULT_LIST* dst,
                                               const PELORIX_RPM_RAW_RESULT_LIST* src);

/* PELORIX_RPM_LIST: the items are required by the initialiser. */
PLX_EXPORT BOOLEAN PelorixInitRPMAccessList(PELORIX_RPM_LIST* rec, PELORIX_OBJECT_ID* object,
                                            PELORIX_PROP_REFERENCE* items, DWORD count);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetRPMListObject(const PELORIX_RPM_LIST* rec);
/* Replaces the object alone; the property items stay, so one set of references can be asked of
   several objects in turn. */
PLX_EXPORT BOOLEAN PelorixSetRPMListObject(PELORIX_RPM_LIST* rec, PELORIX_OBJECT_ID* object);
/* Array and count go in together because they must agree. Item routines compare the index with the
   count, so a count larger than the array would give pointers beyond its end. */
PLX_EXPORT BOOLEAN PelorixSetRPMListItems(PELORIX_RPM_LIST* rec, PELORIX_PROP_REFERENCE* items,
                                          DWORD count);
/* The item is writable although the list is const, since it lies in the caller's array and not in
   the list record. A change there reaches other lists that share the array. */
PLX_EXPORT PELORIX_PROP_REFERENCE* PelorixGetRPMListItemPtr(const PELORIX_RPM_LIST* rec,
                                                            DWORD index);
/* Reads the property straight from the indexed reference. With a count of 2, indexes 0 and 1 give
   identifiers and index 2 gives -1, where the pointer routine gives NULL. */
PLX_EXPORT DWORD PelorixGetRPMListItemID(const PELORIX_RPM_LIST* rec, DWORD index);      /* -1 */
/* The -1 also answers an index outside the list, so compare with the item count first when the
   difference matters. */
PLX_EXPORT int32_t PelorixGetRPMListItemIndex(const PELORIX_RPM_LIST* rec, DWORD index); /* -1 */
PLX_EXPORT DWORD PelorixGetRPMListItemCount(const PELORIX_RPM_LIST* rec);                /* -1 */
PLX_EXPORT BOOLEAN PelorixCopyRPMList(PELORIX_RPM_LIST* dst, const PELORIX_RPM_LIST* src);

/* PELORIX_RPM_HOOK_LIST */
PLX_EXPORT BOOLEAN PelorixInitRPMHookList(PELORIX_RPM_HOOK_LIST* rec,
                                          const PELORIX_OBJECT_ID* object,
                                          PELORIX_PROP_REFERENCE* items, DWORD count);
/* The identifier lies in the hook list itself, which is why a writable record is needed here while
   PelorixGetRPMListObject accepts a const one. */
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetRPMHookListObjectIDPtr(PELORIX_RPM_HOOK_LIST* rec);
PLX_EXPORT BOOLEAN PelorixCopyRPMHookListObjectID(PELORIX_RPM_HOOK_LIST* rec,
                                                  const PELORIX_OBJECT_ID* object);
/* Replaces array and count together and leaves the object identifier. The old array is still the
   caller's to release. */
PLX_EXPORT BOOLEAN PelorixSetRPMHookListItems(PELORIX_RPM_HOOK_LIST* rec,
                                              PELORIX_PROP_REFERENCE* items, DWORD count);
PLX_EXPORT PELORIX_PROP_REFERENCE* PelorixGetRPMHookListItemPtr(const PELORIX_RPM_HOOK_LIST* rec,
                                                                DWORD index);
PLX_EXPORT DWORD PelorixGetRPMHookListItemID(const PELORIX_RPM_HOOK_LIST* rec,
                                             DWORD index); /* -1 */
PLX_EXPORT int32_t PelorixGetRPMHookListItemIndex(const PELORIX_RPM_HOOK_LIST* rec,
                                                  DWORD index);                    /* -1 */
PLX_EXPORT DWORD PelorixGetRPMHookListItemCount(const PELORIX_RPM_HOOK_LIST* rec); /* -1 */
/* Gives the target its own object identifier but shares the property references with the source;
   neither list may outlive that array. */
PLX_EXPORT BOOLEAN PelorixCloneRPMHookList(PELORIX_RPM_HOOK_LIST* dst,
                                           const PELORIX_RPM_HOOK_LIST* src);

/* PELORIX_RPM_HOOK_INFO */
PLX_EXPORT BOOLEAN PelorixInitRPMHookInfo(PELORIX_RPM_HOOK_INFO* rec, PELORIX_RPM_HOOK_LIST* list,
                                          DWORD count);
/* Counts lists, not properties. To visit the properties, loop over this count and, for the list
   found at an index, over PelorixGetRPMHookListItemCount. */
PLX_EXPORT DWORD PelorixGetRPMHookInfoCount(const PELORIX_RPM_HOOK_INFO* rec); /* -1 */
PLX_EXPORT PELORIX_RPM_HOOK_LIST* PelorixGetRPMHookInfoList(const PELORIX_RPM_HOOK_INFO* rec,
                                                            DWORD index);
/* The lists themselves are shared, and so are the items below them: changing an object identifier
   in a list of the clone changes it for the source too. */
PLX_EXPORT BOOLEAN PelorixCloneRPMHookInfo(PELORIX_RPM_HOOK_INFO* dst,
                                           const PELORIX_RPM_HOOK_INFO* src);

/* PELORIX_RPM_HOOK_RESULT_LIST */
PLX_EXPORT BOOLEAN PelorixInitRPMHookResultList(PELORIX_RPM_HOOK_RESULT_LIST* rec);
/* The initialiser takes neither object nor items, so this call and
   PelorixSetRPMHookResultListItems must follow it before the list describes a result. */
PLX_EXPORT BOOLEAN PelorixCopyRPMHookResultListObjectID(PELORIX_RPM_HOOK_RESULT_LIST* rec,
                                                        const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID*
PelorixGetRPMHookResultListObjectIDPtr(PELORIX_RPM_HOOK_RESULT_LIST* rec);
/* A single count describes the array, with no separate capacity to pass. Give the number of items
   that may be read. */
PLX_EXPORT BOOLEAN PelorixSetRPMHookResultListItems(PELORIX_RPM_HOOK_RESULT_LIST* rec,
                                                    PELORIX_RPM_RESULT_ITEM* items, DWORD count);
PLX_EXPORT PELORIX_RPM_RESULT_ITEM*
PelorixGetRPMHookResultListItemPtr(const PELORIX_RPM_HOOK_RESULT_LIST* rec, DWORD index);
PLX_EXPORT DWORD PelorixGetRPMHookResultListCount(const PELORIX_RPM_HOOK_RESULT_LIST* rec);
PLX_EXPORT BOOLEAN PelorixCloneRPMHookResultList(PELORIX_RPM_HOOK_RESULT_LIST* dst,
                                                 const PELORIX_RPM_HOOK_RESULT_LIST* src);

/* PELORIX_WPM_ITEM: the value is a raw-buffer descriptor over the buffer. */
PLX_EXPORT BOOLEAN PelorixInitWPMItem(PELORIX_WPM_ITEM* rec, DWORD property, void* buffer,
                                      DWORD size);
/* The property is chosen when the item is initialised and has no setter of its own here;
   initialise the item again to aim it at another property. */
PLX_EXPORT DWORD PelorixGetWPMItemPropID(const PELORIX_WPM_ITEM* rec); /* -1 */
/* Index and priority are not parameters of the initialiser, so set them after it where the write
   needs them. */
PLX_EXPORT BOOLEAN PelorixSetWPMItemIndex(PELORIX_WPM_ITEM* rec, int32_t index);
PLX_EXPORT int32_t PelorixGetWPMItemIndex(const PELORIX_WPM_ITEM* rec); /* -1 */
/* The descriptor refers to the buffer given to the initialiser; that buffer must stay alive until
   the write is done. */
PLX_EXPORT PELORIX_PROPERTY_CONTENTS* PelorixGetWPMItemValuePtr(PELORIX_WPM_ITEM* rec);
PLX_EXPORT BOOLEAN PelorixSetWPMItemPriority(PELORIX_WPM_ITEM* rec, int32_t priority);
/* BACnet priorities run from 1, the highest, to 16, the lowest, so -1 can't be mistaken for a real
   one. */
PLX_EXPORT int32_t PelorixGetWPMItemPriority(const PELORIX_WPM_ITEM* rec); /* -1 */
/* Both items describe the same value buffer afterwards. Give the copy a buffer of its own before
   writing a different value into it. */
PLX_EXPORT BOOLEAN PelorixCopyWPMItem(PELORIX_WPM_ITEM* dst, const PELORIX_WPM_ITEM* src);

/* PELORIX_WPM_LIST */
PLX_EXPORT BOOLEAN PelorixInitWPMList(PELORIX_WPM_LIST* rec, PELORIX_OBJECT_ID* object,
                                      PELORIX_WPM_ITEM* items, DWORD count);
PLX_EXPORT BOOLEAN PelorixSetWPMListObject(PELORIX_WPM_LIST* rec, PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetWPMListObject(const PELORIX_WPM_LIST* rec);
/* The count must not exceed the array, as it is the bound for PelorixGetWPMListItemPtr. */
PLX_EXPORT BOOLEAN PelorixSetWPMListItems(PELORIX_WPM_LIST* rec, PELORIX_WPM_ITEM* items,
                                          DWORD count);
PLX_EXPORT PELORIX_WPM_ITEM* PelorixGetWPMListItemPtr(const PELORIX_WPM_LIST* rec, DWORD index);
PLX_EXPORT DWORD PelorixGetWPMListItemCount(const PELORIX_WPM_LIST* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixCopyWPMList(PELORIX_WPM_LIST* dst, const PELORIX_WPM_LIST* src);

/* PELORIX_WPM_HOOK_LIST */
PLX_EXPORT BOOLEAN PelorixInitWPMHookList(PELORIX_WPM_HOOK_LIST* rec,
                                          const PELORIX_OBJECT_ID* object, PELORIX_WPM_ITEM* items,
                                          DWORD count);
/* Although named Set, it takes a const identifier that the hook list holds itself, where
   PelorixSetWPMListObject keeps the caller's pointer. */
PLX_EXPORT BOOLEAN PelorixSetWPMHookListObject(PELORIX_WPM_HOOK_LIST* rec,
                                               const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetWPMHookListObjectIDPtr(PELORIX_WPM_HOOK_LIST* rec);
PLX_EXPORT BOOLEAN PelorixSetWPMHookListItems(PELORIX_WPM_HOOK_LIST* rec, PELORIX_WPM_ITEM* items,
                                              DWORD count);
PLX_EXPORT PELORIX_WPM_ITEM* PelorixGetWPMHookListItemPtr(const PELORIX_WPM_HOOK_LIST* rec,
                                                          DWORD index);
PLX_EXPORT DWORD PelorixGetWPMHookListItemCount(const PELORIX_WPM_HOOK_LIST* rec); /* -1 */
/* The write items, and through them the value buffers, remain common to both lists. */
PLX_EXPORT BOOLEAN PelorixCloneWPMHookList(PELORIX_WPM_HOOK_LIST* dst,
                                           const PELORIX_WPM_HOOK_LIST* src);

/* PELORIX_WPM_HOOK_INFO */
PLX_EXPORT BOOLEAN PelorixInitWPMHookInfo(PELORIX_WPM_HOOK_INFO* rec, PELORIX_WPM_HOOK_LIST* list,
                                          DWORD count);
PLX_EXPORT DWORD PelorixGetWPMHookInfoCount(const PELORIX_WPM_HOOK_INFO* rec); /* -1 */
/* Gives NULL for an index equal to the count or above: with 2 lists, indexes 0 and 1 are good. */
PLX_EXPORT PELORIX_WPM_HOOK_LIST* PelorixGetWPMHookInfoList(const PELORIX_WPM_HOOK_INFO* rec,
                                                            DWORD index);
PLX_EXPORT BOOLEAN PelorixCloneWPMHookInfo(PELORIX_WPM_HOOK_INFO* dst,
                                           const PELORIX_WPM_HOOK_INFO* src);

/* PELORIX_ARLE_HOOK_INFO: the elements descriptor is stored by pointer. */
PLX_EXPORT BOOLEAN PelorixInitARLEHookInfo(PELORIX_ARLE_HOOK_INFO* rec,
                                           const PELORIX_OBJECT_ID* object, DWORD property,
                                           PELORIX_PROPERTY_CONTENTS* elements);
/* The identifier is copied into the record while the elements are held by pointer, so the two have
   different lifetimes. */
PLX_EXPORT BOOLEAN PelorixCopyARLEHookInfoObjectID(PELORIX_ARLE_HOOK_INFO* rec,
                                                   const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetARLEHookInfoObjectIDPtr(PELORIX_ARLE_HOOK_INFO* rec);
PLX_EXPORT DWORD PelorixGetARLEHookInfoPropID(const PELORIX_ARLE_HOOK_INFO* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetARLEHookInfoPropID(PELORIX_ARLE_HOOK_INFO* rec, DWORD property);
PLX_EXPORT int32_t PelorixGetARLEHookInfoIndex(const PELORIX_ARLE_HOOK_INFO* rec); /* -1 */
/* The initialiser has no index parameter, so an array element is selected by this separate call. */
PLX_EXPORT BOOLEAN PelorixSetARLEHookInfoIndex(PELORIX_ARLE_HOOK_INFO* rec, int32_t index);
/* Makes the record refer to another descriptor. The elements are not duplicated, and the
   descriptor must stay alive with the record. */
PLX_EXPORT BOOLEAN PelorixCloneARLEHookInfoElements(PELORIX_ARLE_HOOK_INFO* rec,
                                                    PELORIX_PROPERTY_CONTENTS* elements);
PLX_EXPORT PELORIX_PROPERTY_CONTENTS*
PelorixGetARLEHookInfoElementsPtr(const PELORIX_ARLE_HOOK_INFO* rec);
/* Source and target then point to one elements descriptor, so a change to it is seen through both. */
PLX_EXPORT BOOLEAN PelorixCloneARLEHookInfo(PELORIX_ARLE_HOOK_INFO* dst,
                                            const PELORIX_ARLE_HOOK_INFO* src);

/* PELORIX_SEL_CRITERION: the initialiser gives the result of the clone. */
PLX_EXPORT BOOLEAN PelorixInitSelCriterion(PELORIX_SEL_CRITERION* rec, DWORD property,
                                           DWORD relation, const PELORIX_PROPERTY_CONTENTS* value);
/* Gives 0, not -1, without a record. In BACnet index 0 addresses the length of an array, so 0
   alone does not prove that something is missing. */
PLX_EXPORT int32_t PelorixGetSelCriterionIndex(const PELORIX_SEL_CRITERION* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetSelCriterionIndex(PELORIX_SEL_CRITERION* rec, int32_t index);
PLX_EXPORT DWORD PelorixGetSelCriterionRelation(const PELORIX_SEL_CRITERION* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetSelCriterionRelation(PELORIX_SEL_CRITERION* rec, DWORD relation);
PLX_EXPORT DWORD PelorixGetSelCriterionPropID(const PELORIX_SEL_CRITERION* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetSelCriterionPropID(PELORIX_SEL_CRITERION* rec, DWORD property);
PLX_EXPORT PELORIX_PROPERTY_CONTENTS* PelorixGetSelCriterionValuePtr(PELORIX_SEL_CRITERION* rec);
/* Its result is also the initialiser's, so when PelorixInitSelCriterion fails, the value is the
   part to look at. Arrays behind the value stay shared. */
PLX_EXPORT BOOLEAN PelorixCloneSelCriterionValue(PELORIX_SEL_CRITERION* rec,
                                                 const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT BOOLEAN PelorixCloneSelCriterion(PELORIX_SEL_CRITERION* dst,
                                            const PELORIX_SEL_CRITERION* src);

/* PELORIX_RPC_INFO: with a count above 0 the list is required; the fields
 * before it stay set when it is missing. */
PLX_EXPORT BOOLEAN PelorixInitRPCInfo(PELORIX_RPC_INFO* rec, PELORIX_PROP_REFERENCE* items,
                                      DWORD count);
/* A failed call is not undone. With a count of 2 and no criteria array it fails, yet fields
   written before the array keep their new values, so don't use the record until a later call
   succeeds. */
PLX_EXPORT BOOLEAN PelorixSetRPCInfoSelectionCriteria(PELORIX_RPC_INFO* rec, DWORD logic,
                                                      PELORIX_SEL_CRITERION* criteria, DWORD count);
/* A count of 0 needs no array. The property references are independent of the criteria and have
   their own count. */
PLX_EXPORT BOOLEAN PelorixSetRPCInfoItems(PELORIX_RPC_INFO* rec, PELORIX_PROP_REFERENCE* items,
                                          DWORD count);
PLX_EXPORT DWORD PelorixGetRPCInfoSelectionLogic(const PELORIX_RPC_INFO* rec); /* -1 */
PLX_EXPORT DWORD PelorixGetRPCInfoCriteriaCount(const PELORIX_RPC_INFO* rec);  /* -1 */
PLX_EXPORT DWORD PelorixGetRPCInfoItemCount(const PELORIX_RPC_INFO* rec);      /* -1 */
/* Checked against the criteria count, whereas PelorixGetRPCInfoItemPtr is checked against the item
   count; don't use one count to walk the other array. */
PLX_EXPORT PELORIX_SEL_CRITERION* PelorixGetRPCInfoCriterionPtr(const PELORIX_RPC_INFO* rec,
                                                                DWORD index);
PLX_EXPORT PELORIX_PROP_REFERENCE* PelorixGetRPCInfoItemPtr(const PELORIX_RPC_INFO* rec,
                                                            DWORD index);
/* Shares both arrays, criteria and property references, with the source. */
PLX_EXPORT BOOLEAN PelorixCloneRPCInfo(PELORIX_RPC_INFO* dst, const PELORIX_RPC_INFO* src);

/* PELORIX_RPC_RESULT: the items are required. */
PLX_EXPORT BOOLEAN PelorixInitRPCResult(PELORIX_RPC_RESULT* rec,
                                        PELORIX_RPM_HOOK_RESULT_LIST* items, DWORD capacity);
PLX_EXPORT DWORD PelorixGetRPCResultCount(const PELORIX_RPC_RESULT* rec); /* -1 */
/* The item is itself a list for one object, so its properties are read in a second step with
   PelorixGetRPMHookResultListItemPtr. */
PLX_EXPORT PELORIX_RPM_HOOK_RESULT_LIST* PelorixGetRPCResultItemPtr(const PELORIX_RPC_RESULT* rec,
                                                                    DWORD index);
/* The object lists and the result items below them stay common to source and target. */
PLX_EXPORT BOOLEAN PelorixCloneRPCResult(PELORIX_RPC_RESULT* dst, const PELORIX_RPC_RESULT* src);

PLX_END_C

#endif
