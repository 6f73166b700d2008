/* Constructed records of device-object references, address bindings,
 * device-object-property values, prescale, scale, accumulator records, the
 * client COV increment, raw encoded values, object specifiers and action
 * commands. */
#ifndef PELORIX_RECORDS_ACTIONS_H
#define PELORIX_RECORDS_ACTIONS_H

#include "pelorix_records_constructed.h"

/* Types of PELORIX_SCALE. */
#define PELORIX_SCALE_FLOAT 0x40u
#define PELORIX_SCALE_INTEGER 0x30u

/* Types of PELORIX_CLIENT_COV. */
#define PELORIX_CLIENT_COV_REAL 0x40u
/* The two values equal the real (0x40) and null (0) data-type codes listed for
   PELORIX_PRI_ARRAY_ITEM. */
#define PELORIX_CLIENT_COV_DEFAULT 0u

/* Types of PELORIX_OBJECT_SPECIFIER. */
#define PELORIX_OBJECT_SPEC_TYPE 0u
#define PELORIX_OBJECT_SPEC_ID 1u

/* Presence bits of PELORIX_ACTION_COMMAND.Mask. */
#define PELORIX_ACTION_DEVICE_ID 0x1u
#define PELORIX_ACTION_DELAY 0x2u

#pragma pack(push, 1)

/* Dev is valid only while DevPresent is nonzero. */
typedef struct PELORIX_DEV_OBJ_REFERENCE {
    PELORIX_OBJECT_ID ObjID;
    BYTE DevPresent;
    /* Packing puts this at offset 9, after the eight-octet ObjID and the one-octet flag, so access
       it through the record and not through an aligned pointer to the member. */
    PELORIX_OBJECT_ID Dev;
} PELORIX_DEV_OBJ_REFERENCE;

typedef struct PELORIX_ADDRESS_BINDING {
    PELORIX_OBJECT_ID ObjectID;
    PELORIX_ADDRESS Address;
} PELORIX_ADDRESS_BINDING;

/* Dev has no presence flag here, unlike PELORIX_DEV_OBJ_REFERENCE. The extended notification
   element embeds this record as its largest variant, so growth here widens that element too. */
typedef struct PELORIX_DEV_OBJ_PROP_VALUE {
    PELORIX_OBJECT_ID Dev;
    PELORIX_OBJECT_ID Obj;
    DWORD PropID;
    int32_t Index;
    PELORIX_PROPERTY_CONTENTS Value;
} PELORIX_DEV_OBJ_PROP_VALUE;

typedef struct PELORIX_PRESCALE {
    DWORD Multiplier;
    DWORD ModuloDivide;
} PELORIX_PRESCALE;

/* Type says which union member was written. Both start at offset 4, so reading FloatScale after
   storing IntegerScale takes four of its eight octets from stale memory. */
typedef struct PELORIX_SCALE {
    DWORD Type;
    union {
        double FloatScale;
        int32_t IntegerScale;
    };
} PELORIX_SCALE;

typedef struct PELORIX_ACCUMULATOR_RECORD {
    PELORIX_DATE_TIME Timestamp;
    DWORD PresentValue;
    DWORD AccumulatedValue;
    DWORD AccumulatorStatus;
} PELORIX_ACCUMULATOR_RECORD;

typedef struct PELORIX_CLIENT_COV {
    DWORD Type;
    /* This is a plain field and not a union member, so the record stays 12 octets for either Type. */
    double IncValue;
} PELORIX_CLIENT_COV;

/* Data refers to DataLength encoded octets of the caller. */
typedef struct PELORIX_RAW_ASN1 {
    DWORD DataLength;
    BYTE* Data;
} PELORIX_RAW_ASN1;

typedef struct PELORIX_OBJECT_SPECIFIER {
    DWORD Type;
    union {
        DWORD ObjType;
        PELORIX_OBJECT_ID ObjID;
    };
} PELORIX_OBJECT_SPECIFIER;

/* Only DeviceID and Delay have presence bits in Mask: 0x3 means both are present, 0 neither. Index
   and Priority have no bit and are signed, so their absence can be told only by their value. */
typedef struct PELORIX_ACTION_COMMAND {
    DWORD Mask;
    PELORIX_OBJECT_ID DeviceID;
    PELORIX_OBJECT_ID ObjectID;
    DWORD PropID;
    int32_t Index;
    PELORIX_PROPERTY_CONTENTS Value;
    int32_t Priority;
    DWORD Delay;
    BYTE QuitFlag;
    BYTE WriteFlag;
} PELORIX_ACTION_COMMAND;

typedef struct PELORIX_ACTION_LIST {
    PELORIX_ACTION_COMMAND* Commands;
    /* A WORD limits one list to 65535 commands; a larger count would be truncated when stored. */
    WORD CommandCount;
} PELORIX_ACTION_LIST;

#pragma pack(pop)

PELORIX_LAYOUT(sizeof(PELORIX_DEV_OBJ_REFERENCE) == 17);
PELORIX_LAYOUT(sizeof(PELORIX_ADDRESS_BINDING) == 22);
PELORIX_LAYOUT(offsetof(PELORIX_DEV_OBJ_PROP_VALUE, Value) == 24);
PELORIX_LAYOUT(sizeof(PELORIX_DEV_OBJ_PROP_VALUE) == 24 + sizeof(PELORIX_PROPERTY_CONTENTS));
PELORIX_LAYOUT(sizeof(PELORIX_PRESCALE) == 8);
PELORIX_LAYOUT(sizeof(PELORIX_SCALE) == 12);
PELORIX_LAYOUT(sizeof(PELORIX_ACCUMULATOR_RECORD) == 27);
PELORIX_LAYOUT(offsetof(PELORIX_ACCUMULATOR_RECORD, AccumulatorStatus) == 23);
PELORIX_LAYOUT(sizeof(PELORIX_CLIENT_COV) == 12);
PELORIX_LAYOUT(sizeof(PELORIX_RAW_ASN1) == 4 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_OBJECT_SPECIFIER) == 12);
PELORIX_LAYOUT(offsetof(PELORIX_ACTION_COMMAND, Value) == 28);
PELORIX_LAYOUT(offsetof(PELORIX_ACTION_COMMAND, Priority) ==
               28 + sizeof(PELORIX_PROPERTY_CONTENTS));
/* The fields before Value take 4 + 8 + 8 + 4 + 4 = 28 octets and those after it 4 + 4 + 1 + 1 =
   10, hence 38 plus the contents. */
PELORIX_LAYOUT(sizeof(PELORIX_ACTION_COMMAND) == 38 + sizeof(PELORIX_PROPERTY_CONTENTS));
PELORIX_LAYOUT(sizeof(PELORIX_ACTION_LIST) == PELORIX_PTR_SIZE + 2);

#endif
