/* Records of ReadPropertyMultiple, WritePropertyMultiple, AddListElement,
 * RemoveListElement and ReadPropertyConditional. The client form names its
 * object by pointer; the hook form and the raw-result form embed it. Every
 * list is a caller array with a count beside it. */
#ifndef PELORIX_RECORDS_LISTS_H
#define PELORIX_RECORDS_LISTS_H

#include "pelorix_records_constructed.h"

/* Status of a result item: which half of it is valid. */
#define PELORIX_RESULT_ERROR 0u
/* Status takes one of these two values for each property, so one answer can mix values and errors. */
#define PELORIX_RESULT_VALUE 1u

#pragma pack(push, 1)

/* Value and the two error fields lie side by side, not in a union. Check Status before reading
   either half, as the other may hold leftovers. */
typedef struct PELORIX_RPM_RESULT_ITEM {
    DWORD ID;
    int32_t Index;
    BYTE Status;
    PELORIX_PROPERTY_CONTENTS Value;
    DWORD ErrClass;
    DWORD ErrCode;
} PELORIX_RPM_RESULT_ITEM;

/* Count is the capacity of Items, ActualCount the results in the answer. */
typedef struct PELORIX_RPM_RESULT_LIST {
    PELORIX_OBJECT_ID* Object;
    DWORD Count;
    DWORD ActualCount;
    PELORIX_RPM_RESULT_ITEM* Items;
} PELORIX_RPM_RESULT_LIST;

/* With 8-octet pointers this record has the same size and field offsets as
   PELORIX_RPM_RESULT_LIST, yet its first 8 octets are the identifier itself instead of a pointer.
   A size check cannot catch a mix-up of the two. */
typedef struct PELORIX_RPM_RAW_RESULT_LIST {
    PELORIX_OBJECT_ID ObjectID;
    DWORD Count;
    DWORD ActualCount;
    PELORIX_RPM_RESULT_ITEM* Items;
} PELORIX_RPM_RAW_RESULT_LIST;

typedef struct PELORIX_RPM_LIST {
    PELORIX_OBJECT_ID* Object;
    DWORD ItemCount;
    PELORIX_PROP_REFERENCE* Items;
} PELORIX_RPM_LIST;

typedef struct PELORIX_RPM_HOOK_LIST {
    PELORIX_OBJECT_ID ObjectID;
    DWORD ItemCount;
    PELORIX_PROP_REFERENCE* Items;
} PELORIX_RPM_HOOK_LIST;

typedef struct PELORIX_RPM_HOOK_INFO {
    DWORD Count;
    PELORIX_RPM_HOOK_LIST* List;
} PELORIX_RPM_HOOK_INFO;

/* Unlike the two result lists above it has one count and no ActualCount, so capacity and number of
   results are not kept apart here. */
typedef struct PELORIX_RPM_HOOK_RESULT_LIST {
    PELORIX_OBJECT_ID ObjectID;
    DWORD Count;
    PELORIX_RPM_RESULT_ITEM* Items;
} PELORIX_RPM_HOOK_RESULT_LIST;

/* Priority comes after the embedded Value, so its offset depends on the size of
   PELORIX_PROPERTY_CONTENTS. */
typedef struct PELORIX_WPM_ITEM {
    DWORD PropID;
    int32_t Index;
    PELORIX_PROPERTY_CONTENTS Value;
    int32_t Priority;
} PELORIX_WPM_ITEM;

/* Items stands before ItemCount here, while PELORIX_WPM_HOOK_LIST has the count first. Both take
   20 octets with 8-octet pointers, so convert field by field and do not cast. */
typedef struct PELORIX_WPM_LIST {
    PELORIX_OBJECT_ID* Object;
    PELORIX_WPM_ITEM* Items;
    DWORD ItemCount;
} PELORIX_WPM_LIST;

typedef struct PELORIX_WPM_HOOK_LIST {
    PELORIX_OBJECT_ID ObjectID;
    DWORD ItemCount;
    PELORIX_WPM_ITEM* Items;
} PELORIX_WPM_HOOK_LIST;

typedef struct PELORIX_WPM_HOOK_INFO {
    DWORD Count;
    PELORIX_WPM_HOOK_LIST* List;
} PELORIX_WPM_HOOK_INFO;

/* An incoming AddListElement or RemoveListElement. */
typedef struct PELORIX_ARLE_HOOK_INFO {
    PELORIX_OBJECT_ID ObjectID;
    DWORD PropID;
    int32_t Index;
    /* A pointer, unlike the embedded Value of PELORIX_WPM_ITEM: the contents descriptor must stay
       valid as long as this record is used. */
    PELORIX_PROPERTY_CONTENTS* Elements;
} PELORIX_ARLE_HOOK_INFO;

/* As large as PELORIX_WPM_ITEM but with Relation in front of Value, so the two are not
   interchangeable. */
typedef struct PELORIX_SEL_CRITERION {
    DWORD PropID;
    int32_t Index;
    DWORD Relation;
    PELORIX_PROPERTY_CONTENTS Value;
} PELORIX_SEL_CRITERION;

/* Two independent arrays, each with its own count: Criteria selects the objects and Items names
   the properties to return for them. */
typedef struct PELORIX_RPC_INFO {
    DWORD SelectionLogic;
    DWORD CriteriaCount;
    PELORIX_SEL_CRITERION* Criteria;
    DWORD ItemCount;
    PELORIX_PROP_REFERENCE* Items;
} PELORIX_RPC_INFO;

/* Capacity is the room in Items and Count the entries in use. Each entry is a list for one object
   with an item array and count of its own. */
typedef struct PELORIX_RPC_RESULT {
    PELORIX_RPM_HOOK_RESULT_LIST* Items;
    DWORD Capacity;
    DWORD Count;
} PELORIX_RPC_RESULT;

#pragma pack(pop)

/* ID and Index take 4 octets each and Status one, which puts Value at the odd offset 9; the
   packing must stay for this to hold. */
PELORIX_LAYOUT(offsetof(PELORIX_RPM_RESULT_ITEM, Value) == 9);
PELORIX_LAYOUT(offsetof(PELORIX_RPM_RESULT_ITEM, ErrClass) ==
               9 + sizeof(PELORIX_PROPERTY_CONTENTS));
PELORIX_LAYOUT(sizeof(PELORIX_RPM_RESULT_ITEM) == 17 + sizeof(PELORIX_PROPERTY_CONTENTS));
PELORIX_LAYOUT(sizeof(PELORIX_RPM_RESULT_LIST) == 8 + 2 * PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_RPM_RAW_RESULT_LIST) == 16 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_RPM_LIST) == 4 + 2 * PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_RPM_HOOK_LIST) == 12 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_RPM_HOOK_INFO) == 4 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_RPM_HOOK_RESULT_LIST) == 12 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_WPM_ITEM) == 12 + sizeof(PELORIX_PROPERTY_CONTENTS));
PELORIX_LAYOUT(sizeof(PELORIX_WPM_LIST) == 4 + 2 * PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_WPM_HOOK_LIST) == 12 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_WPM_HOOK_INFO) == 4 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_ARLE_HOOK_INFO) == 16 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_SEL_CRITERION) == 12 + sizeof(PELORIX_PROPERTY_CONTENTS));
PELORIX_LAYOUT(offsetof(PELORIX_RPC_INFO, ItemCount) == 8 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_RPC_INFO) == 12 + 2 * PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_RPC_RESULT) == 8 + PELORIX_PTR_SIZE);

#endif
