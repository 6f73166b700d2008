/* Event parameters (older and newer form) and notification parameters, with
 * the parameter elements of the extended algorithm. */
#ifndef PELORIX_RECORDS_EVENTS_H
#define PELORIX_RECORDS_EVENTS_H

#include "pelorix_records_actions.h"

/* Algorithm tags: the choice numbers of the event types. */
#define PELORIX_EVENT_CHANGE_OF_BITSTRING 0u
#define PELORIX_EVENT_CHANGE_OF_STATE 1u
#define PELORIX_EVENT_CHANGE_OF_VALUE 2u
#define PELORIX_EVENT_COMMAND_FAILURE 3u
#define PELORIX_EVENT_FLOATING_LIMIT 4u
#define PELORIX_EVENT_OUT_OF_RANGE 5u
/* Of the three tagged records below, only the notification parameters have a variant for this tag;
   neither form of the event parameters does. */
#define PELORIX_EVENT_BUFFER_READY_OLD 7u
/* Tags 8 to 11 have variants in PELORIX_EVENT_PARAMETER2 and in the notification parameters, but
   none in the older PELORIX_EVENT_PARAMETER. */
#define PELORIX_EVENT_CHANGE_OF_LIFE_SAFETY 8u
#define PELORIX_EVENT_EXTENDED 9u
#define PELORIX_EVENT_BUFFER_READY 10u
#define PELORIX_EVENT_UNSIGNED_RANGE 11u

/* COV tags of the change-of-value algorithm. */
#define PELORIX_COV_BITMASK 0u
#define PELORIX_COV_INCREMENT 1u

#pragma pack(push, 1)

/* Variant fields of the older event parameters, after Tag and TimeDelay. */
typedef struct PELORIX_EP_CO_BITSTRING {
    PELORIX_BIT_STRING BitMask;
    /* Points to Count bit strings of the caller, while BitMask is stored in the record itself. In
       the full parameter record this pointer is at 4 + 4 + 14 = 22, so it is not naturally
       aligned. */
    PELORIX_BIT_STRING* BitStrings;
    WORD Count;
} PELORIX_EP_CO_BITSTRING;

typedef struct PELORIX_EP_CO_STATE {
    PELORIX_PROP_STATES* PropStates;
    WORD Count;
} PELORIX_EP_CO_STATE;

/* This variant is itself tagged: the outer Tag selects COV, then COVTag selects BitMask or
   PropIncrement. Both tags must be set for the union to be read correctly. */
typedef struct PELORIX_EP_COV {
    DWORD COVTag;
    union {
        PELORIX_BIT_STRING BitMask;
        double PropIncrement;
    };
} PELORIX_EP_COV;

typedef struct PELORIX_EP_CMD_FAILURE {
    /* The older form names an object and property without a device. The newer form uses the
       25-octet reference, which can also carry a device. */
    PELORIX_OBJ_PROP_REFERENCE FeedbackProp;
} PELORIX_EP_CMD_FAILURE;

typedef struct PELORIX_EP_FLOATING_LIMIT {
    PELORIX_OBJ_PROP_REFERENCE Setpoint;
    double LowDiffLimit;
    double HighDiffLimit;
    double Deadband;
} PELORIX_EP_FLOATING_LIMIT;

typedef struct PELORIX_EP_OUT_OF_RANGE {
    double LowLimit;
    double HighLimit;
    double Deadband;
} PELORIX_EP_OUT_OF_RANGE;

/* TimeDelay stands outside the union and so applies to every variant. The largest variant is
   FloatingLimit with 16 + 3 * 8 = 40 octets, which gives 48 in all; the variants with pointers
   stay below that even with 8-byte pointers. */
typedef struct PELORIX_EVENT_PARAMETER {
    DWORD Tag;
    DWORD TimeDelay;
    union {
        PELORIX_EP_CO_BITSTRING COBitString;
        PELORIX_EP_CO_STATE COState;
        PELORIX_EP_COV COV;
        PELORIX_EP_CMD_FAILURE CmdFailure;
        PELORIX_EP_FLOATING_LIMIT FloatingLimit;
        PELORIX_EP_OUT_OF_RANGE OutOfRange;
    };
} PELORIX_EVENT_PARAMETER;

/* One parameter element of the extended algorithm; Tag is a data-type code. */
typedef struct PELORIX_EP2_EXT_PARAM {
    DWORD Tag;
    union {
        BOOLEAN Boolean;
        DWORD Unsigned;
        /* Real and Double have the same C type and the same place, so only Tag keeps the two
           apart. */
        double Real;
        double Double;
        PELORIX_OCTET_STRING OctetString;
        PELORIX_BIT_STRING BitString;
        DWORD Enumerated;
        /* At 25 octets this is the largest variant and fixes the element size at 29, for both
           4-byte and 8-byte pointers. */
        PELORIX_DEV_OBJ_PROP_REFERENCE Reference;
    };
} PELORIX_EP2_EXT_PARAM;

/* Variant fields of the newer event parameters, after Tag. Tags 0, 1, 2 and
 * 5 keep the older form's layout. */
typedef struct PELORIX_EP2_CO_BITSTRING {
    /* In the newer form the delay belongs to each variant that needs it, because BufferReady and
       Extended have none. As the first field of the variant it still lands at offset 4, right
       after Tag, and Params at 8, where the older record has its variant. */
    DWORD TimeDelay;
    PELORIX_EP_CO_BITSTRING Params;
} PELORIX_EP2_CO_BITSTRING;

typedef struct PELORIX_EP2_CO_STATE {
    DWORD TimeDelay;
    PELORIX_EP_CO_STATE Params;
} PELORIX_EP2_CO_STATE;

typedef struct PELORIX_EP2_COV {
    DWORD TimeDelay;
    PELORIX_EP_COV Params;
} PELORIX_EP2_COV;

typedef struct PELORIX_EP2_CMD_FAILURE {
    DWORD TimeDelay;
    PELORIX_DEV_OBJ_PROP_REFERENCE FeedbackProp;
} PELORIX_EP2_CMD_FAILURE;

/* The layout departs from the older form here, since Setpoint grows from 16 to 25 octets.
   LowDiffLimit moves from offset 24 to 33 and Deadband from 40 to 49, so a floating-limit record
   cannot be cast from one form to the other. */
typedef struct PELORIX_EP2_FLOATING_LIMIT {
    DWORD TimeDelay;
    PELORIX_DEV_OBJ_PROP_REFERENCE Setpoint;
    double LowDiffLimit;
    double HighDiffLimit;
    double Deadband;
} PELORIX_EP2_FLOATING_LIMIT;

typedef struct PELORIX_EP2_OUT_OF_RANGE {
    DWORD TimeDelay;
    PELORIX_EP_OUT_OF_RANGE Params;
} PELORIX_EP2_OUT_OF_RANGE;

typedef struct PELORIX_EP2_BUFFER_READY {
    DWORD NotifyThreshold;
    DWORD PrevNotifyCount;
} PELORIX_EP2_BUFFER_READY;

/* Two separate caller arrays, each with its own count directly behind its pointer. With 8-byte
   pointers SafetyAlarm is at offset 8 of the full record, its count at 16, Alarm at 18, AlarmCount
   at 26 and ModePropRef at 28. */
typedef struct PELORIX_EP2_CO_LIFE_SAFETY {
    DWORD TimeDelay;
    DWORD* SafetyAlarm;
    WORD SafetyAlarmCount;
    DWORD* Alarm;
    WORD AlarmCount;
    PELORIX_DEV_OBJ_PROP_REFERENCE ModePropRef;
} PELORIX_EP2_CO_LIFE_SAFETY;

typedef struct PELORIX_EP2_EXTENDED {
    DWORD ExtVendorID;
    DWORD ExtEventType;
    /* Elements are PELORIX_EP2_EXT_PARAM here but PELORIX_NP_EXT_PARAM in a notification. The two
       differ in size, so an array of one must not be walked as the other. */
    PELORIX_EP2_EXT_PARAM* ExtParameters;
    WORD ExtParamCount;
} PELORIX_EP2_EXTENDED;

typedef struct PELORIX_EP2_UNSIGNED_RANGE {
    DWORD TimeDelay;
    DWORD UrangeLowLimit;
    DWORD UrangeHighLimit;
} PELORIX_EP2_UNSIGNED_RANGE;

/* Read TimeDelay only through the variant that Tag selects: at the same offset BufferReady holds
   NotifyThreshold and Extended holds ExtVendorID. FloatingLimit is the largest variant and sets
   the size, 4 + 4 + 25 + 24 = 57. */
typedef struct PELORIX_EVENT_PARAMETER2 {
    DWORD Tag;
    union {
        PELORIX_EP2_CO_BITSTRING COBitString;
        PELORIX_EP2_CO_STATE COState;
        PELORIX_EP2_COV COV;
        PELORIX_EP2_CMD_FAILURE CmdFailure;
        PELORIX_EP2_FLOATING_LIMIT FloatingLimit;
        PELORIX_EP2_OUT_OF_RANGE OutOfRange;
        PELORIX_EP2_BUFFER_READY BufferReady;
        PELORIX_EP2_CO_LIFE_SAFETY COLifeSafety;
        PELORIX_EP2_EXTENDED Extended;
        PELORIX_EP2_UNSIGNED_RANGE UnsignedRange;
    };
} PELORIX_EVENT_PARAMETER2;

/* One parameter element of an extended notification; the reference variant
 * is a device-object-property value with tag 0x121. */
typedef struct PELORIX_NP_EXT_PARAM {
    DWORD Tag;
    union {
        BOOLEAN Boolean;
        DWORD Unsigned;
        double Real;
        double Double;
        PELORIX_OCTET_STRING OctetString;
        PELORIX_BIT_STRING BitString;
        DWORD Enumerated;
        /* The value embeds a contents descriptor, so this variant sets the element size at 4 + 24
           plus the size of that descriptor. */
        PELORIX_DEV_OBJ_PROP_VALUE Value;
    };
} PELORIX_NP_EXT_PARAM;

/* Variant fields of the notification parameters, after Tag. */
typedef struct PELORIX_NP_CO_BITSTRING {
    PELORIX_BIT_STRING RefBitString;
    PELORIX_BIT_STRING StatusFlags;
} PELORIX_NP_CO_BITSTRING;

typedef struct PELORIX_NP_CO_STATE {
    PELORIX_PROP_STATES NewState;
    PELORIX_BIT_STRING StatusFlags;
} PELORIX_NP_CO_STATE;

typedef struct PELORIX_NP_COV {
    DWORD COVType;
    union {
        PELORIX_BIT_STRING ChangedBits;
        double PropIncrement;
    };
    /* The union before it is sized by the 14-octet bit string, so the flags sit at 4 + 4 + 14 = 22
       even when the 8-octet PropIncrement is the form in use. */
    PELORIX_BIT_STRING StatusFlags;
} PELORIX_NP_COV;

/* Two whole contents descriptors make this the variant that determines the size of the
   notification record: 4 for Tag, 14 for the flags and twice the descriptor. */
typedef struct PELORIX_NP_CMD_FAILURE {
    PELORIX_PROPERTY_CONTENTS CmdValue;
    PELORIX_BIT_STRING StatusFlags;
    PELORIX_PROPERTY_CONTENTS FeedbackValue;
} PELORIX_NP_CMD_FAILURE;

typedef struct PELORIX_NP_FLOATING_LIMIT {
    double RefValue;
    PELORIX_BIT_STRING StatusFlags;
    double SetpointValue;
    double ErrorLimit;
} PELORIX_NP_FLOATING_LIMIT;

typedef struct PELORIX_NP_OUT_OF_RANGE {
    double ExceedingValue;
    PELORIX_BIT_STRING StatusFlags;
    /* In the floating-limit variant the same offset, 26, holds SetpointValue. Both are doubles, so
       reading through the wrong variant gives a number and no visible failure. */
    double Deadband;
    double ExceededLimit;
} PELORIX_NP_OUT_OF_RANGE;

typedef struct PELORIX_NP_BUFFER_READY_OLD {
    PELORIX_OBJECT_ID BufferDev;
    PELORIX_OBJECT_ID BufferObj;
    /* The older buffer-ready form marks its span with two 15-octet date-times, whereas
       PELORIX_NP_BUFFER_READY uses two DWORDs. The second date-time starts at 4 + 8 + 8 + 15 = 35. */
    PELORIX_DATE_TIME PrevNotif;
    PELORIX_DATE_TIME CurrNotif;
} PELORIX_NP_BUFFER_READY_OLD;

typedef struct PELORIX_NP_CO_LIFE_SAFETY {
    DWORD NewState;
    DWORD NewMode;
    PELORIX_BIT_STRING StatusFlags;
    DWORD OperationExpected;
} PELORIX_NP_CO_LIFE_SAFETY;

typedef struct PELORIX_NP_EXTENDED {
    DWORD VendorID;
    DWORD ExtendedEventType;
    PELORIX_NP_EXT_PARAM* ExtParameters;
    WORD ExtParamCount;
} PELORIX_NP_EXTENDED;

typedef struct PELORIX_NP_BUFFER_READY {
    /* One reference replaces the separate device and object of the older form and adds the
       property. Its Dev counts only while DevPresent is set, whereas BufferDev has no such flag. */
    PELORIX_DEV_OBJ_PROP_REFERENCE BufferProp;
    DWORD PrevNotif;
    DWORD CurrNotif;
} PELORIX_NP_BUFFER_READY;

typedef struct PELORIX_NP_UNSIGNED_RANGE {
    DWORD UrangeExceedingValue;
    PELORIX_BIT_STRING StatusFlags;
    DWORD UrangeExceededLimit;
} PELORIX_NP_UNSIGNED_RANGE;

typedef struct PELORIX_NP_COMPLEX {
    /* Each element is a full property value with its own index and priority. This variant has no
       StatusFlags, nor have Extended and the two buffer-ready forms, so code must not fetch the
       flags without checking Tag. */
    PELORIX_PROPERTY_VALUE* ComplexValues;
    WORD ComplexValueCount;
} PELORIX_NP_COMPLEX;

/* PELORIX_EN_COND embeds this record by value, so a larger variant here also enlarges the
   conditional part of every event notification. */
typedef struct PELORIX_NOTIFICATION_PARAMETER {
    DWORD Tag;
    union {
        PELORIX_NP_CO_BITSTRING COBitString;
        PELORIX_NP_CO_STATE COState;
        PELORIX_NP_COV COV;
        PELORIX_NP_CMD_FAILURE CmdFailure;
        PELORIX_NP_FLOATING_LIMIT FloatingLimit;
        PELORIX_NP_OUT_OF_RANGE OutOfRange;
        PELORIX_NP_BUFFER_READY_OLD BufferReadyOld;
        PELORIX_NP_CO_LIFE_SAFETY COLifeSafety;
        PELORIX_NP_EXTENDED Extended;
        PELORIX_NP_BUFFER_READY BufferReady;
        PELORIX_NP_UNSIGNED_RANGE UnsignedRange;
        PELORIX_NP_COMPLEX Complex;
    };
} PELORIX_NOTIFICATION_PARAMETER;

#pragma pack(pop)

PELORIX_LAYOUT(offsetof(PELORIX_EVENT_PARAMETER, COBitString.BitStrings) == 22);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_PARAMETER, COV.PropIncrement) == 12);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_PARAMETER, FloatingLimit.LowDiffLimit) == 24);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_PARAMETER, FloatingLimit.Deadband) == 40);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_PARAMETER, OutOfRange.Deadband) == 24);
/* The total is fixed for either pointer width. A new variant of more than 40 octets would break it
   and shift every later element in arrays of this record. */
PELORIX_LAYOUT(sizeof(PELORIX_EVENT_PARAMETER) == 48);
PELORIX_LAYOUT(sizeof(PELORIX_EP2_EXT_PARAM) == 29);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_PARAMETER2, COBitString.Params) == 8);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_PARAMETER2, FloatingLimit.LowDiffLimit) == 33);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_PARAMETER2, FloatingLimit.Deadband) == 49);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_PARAMETER2, OutOfRange.Params.Deadband) == 24);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_PARAMETER2, COLifeSafety.Alarm) == 10 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_PARAMETER2, COLifeSafety.ModePropRef) ==
               12 + 2 * PELORIX_PTR_SIZE);
PELORIX_LAYOUT(offsetof(PELORIX_EVENT_PARAMETER2, UnsignedRange.UrangeHighLimit) == 12);
PELORIX_LAYOUT(sizeof(PELORIX_EVENT_PARAMETER2) == 57);
PELORIX_LAYOUT(sizeof(PELORIX_NP_EXT_PARAM) == 4 + sizeof(PELORIX_DEV_OBJ_PROP_VALUE));
PELORIX_LAYOUT(offsetof(PELORIX_NOTIFICATION_PARAMETER, COBitString.StatusFlags) == 18);
PELORIX_LAYOUT(offsetof(PELORIX_NOTIFICATION_PARAMETER, COState.StatusFlags) == 12);
PELORIX_LAYOUT(offsetof(PELORIX_NOTIFICATION_PARAMETER, COV.StatusFlags) == 22);
PELORIX_LAYOUT(offsetof(PELORIX_NOTIFICATION_PARAMETER, CmdFailure.StatusFlags) ==
               4 + sizeof(PELORIX_PROPERTY_CONTENTS));
PELORIX_LAYOUT(offsetof(PELORIX_NOTIFICATION_PARAMETER, FloatingLimit.ErrorLimit) == 34);
PELORIX_LAYOUT(offsetof(PELORIX_NOTIFICATION_PARAMETER, OutOfRange.ExceededLimit) == 34);
PELORIX_LAYOUT(offsetof(PELORIX_NOTIFICATION_PARAMETER, BufferReadyOld.CurrNotif) == 35);
PELORIX_LAYOUT(offsetof(PELORIX_NOTIFICATION_PARAMETER, COLifeSafety.OperationExpected) == 26);
PELORIX_LAYOUT(offsetof(PELORIX_NOTIFICATION_PARAMETER, BufferReady.CurrNotif) == 33);
PELORIX_LAYOUT(offsetof(PELORIX_NOTIFICATION_PARAMETER, UnsignedRange.StatusFlags) == 8);
PELORIX_LAYOUT(offsetof(PELORIX_NOTIFICATION_PARAMETER, UnsignedRange.UrangeExceededLimit) == 22);
/* This holds only while CmdFailure remains the largest variant; a bigger one makes the build fail
   here. */
PELORIX_LAYOUT(sizeof(PELORIX_NOTIFICATION_PARAMETER) ==
               18 + 2 * sizeof(PELORIX_PROPERTY_CONTENTS));

#endif
