/* Constructed records of calendars, references, property states, schedules,
 * recipients, destinations, property values and time stamps. */
#ifndef PELORIX_RECORDS_CONSTRUCTED_H
#define PELORIX_RECORDS_CONSTRUCTED_H

#include "pelorix_records_contents.h"

/* Tags of PELORIX_CALENDAR_ENTRY. */
#define PELORIX_CAL_ENTRY_DATE 0u
/* Each tag selects the union member of like name. A range fills 22 octets of the union, a single
   date only the first 11. */
#define PELORIX_CAL_ENTRY_DATE_RANGE 1u
#define PELORIX_CAL_ENTRY_WEEK_N_DAY 2u

/* Tags of PELORIX_PROP_STATES (the BACnetPropertyStates choices). */
#define PELORIX_PROP_STATES_BOOLEAN 0u
/* Tag 0 is read through Boolean, the other tags through DWORD members that share the same four
   octets. A wrong tag therefore still yields a readable number, only with another meaning. */
#define PELORIX_PROP_STATES_BINARY 1u
#define PELORIX_PROP_STATES_EV_TYPE 2u
#define PELORIX_PROP_STATES_POLARITY 3u
#define PELORIX_PROP_STATES_PRG_REQ 4u
#define PELORIX_PROP_STATES_PRG_STATE 5u
#define PELORIX_PROP_STATES_HALT_REASON 6u
#define PELORIX_PROP_STATES_RELIABILITY 7u
#define PELORIX_PROP_STATES_EV_STATE 8u
#define PELORIX_PROP_STATES_DEV_STATUS 9u
#define PELORIX_PROP_STATES_UNITS 10u
#define PELORIX_PROP_STATES_UNSIGNED 11u
#define PELORIX_PROP_STATES_SAFETY_MODE 12u
#define PELORIX_PROP_STATES_SAFETY_STATE 13u

/* Tags of PELORIX_SPECIAL_EVENT. */
#define PELORIX_SPEC_EVENT_CAL_ENTRY 0u
#define PELORIX_SPEC_EVENT_CAL_REF 1u

/* Tags of PELORIX_RECIPIENT. */
#define PELORIX_RECIPIENT_DEVICE 0u
#define PELORIX_RECIPIENT_ADDRESS 1u

/* Tags of PELORIX_TIME_STAMP. */
#define PELORIX_TIME_STAMP_TIME 0u
#define PELORIX_TIME_STAMP_SEQ_NUMBER 1u
#define PELORIX_TIME_STAMP_DATE_TIME 2u

#pragma pack(push, 1)

typedef struct PELORIX_DATE_RANGE {
    PELORIX_DATE StartDate;
    PELORIX_DATE EndDate;
} PELORIX_DATE_RANGE;

typedef struct PELORIX_WEEK_N_DAY {
    DWORD Month;
    DWORD Week;
    DWORD Day;
} PELORIX_WEEK_N_DAY;

/* The union is as large as its biggest member, the date range of 2 * 11 octets, so an entry takes
   4 + 22 = 26 octets whichever tag it has. Arrays of entries can thus be indexed without looking
   at the tags. */
typedef struct PELORIX_CALENDAR_ENTRY {
    DWORD Tag;
    union {
        PELORIX_DATE Date;
        PELORIX_DATE_RANGE DateRange;
        PELORIX_WEEK_N_DAY WeekNDay;
    };
} PELORIX_CALENDAR_ENTRY;

/* Index -1 means the whole property. */
typedef struct PELORIX_OBJ_PROP_REFERENCE {
    PELORIX_OBJECT_ID ObjID;
    DWORD PropID;
    int32_t Index;
} PELORIX_OBJ_PROP_REFERENCE;

/* Dev is valid only while DevPresent is nonzero. */
typedef struct PELORIX_DEV_OBJ_PROP_REFERENCE {
    PELORIX_OBJECT_ID ObjID;
    DWORD PropID;
    /* The fields up to here have the order and offsets of PELORIX_OBJ_PROP_REFERENCE. The device
       part follows them, at offset 17 after the flag. */
    int32_t Index;
    BYTE DevPresent;
    PELORIX_OBJECT_ID Dev;
} PELORIX_DEV_OBJ_PROP_REFERENCE;

typedef struct PELORIX_PROP_STATES {
    DWORD Tag;
    union {
        BOOLEAN Boolean;
        DWORD Binary;
        DWORD EvType;
        DWORD Polarity;
        DWORD PrgReq;
        DWORD PrgState;
        DWORD HaltReason;
        DWORD Reliability;
        DWORD EvState;
        DWORD DevStatus;
        DWORD Units;
        DWORD Unsigned;
        DWORD SafetyMode;
        DWORD SafetyState;
    };
} PELORIX_PROP_STATES;

/* Value is a whole contents descriptor embedded in the record, so the stride of a time-value array
   follows sizeof(PELORIX_PROPERTY_CONTENTS). */
typedef struct PELORIX_TIME_VALUE {
    PELORIX_TIME Time;
    PELORIX_PROPERTY_CONTENTS Value;
} PELORIX_TIME_VALUE;

/* Entries refers to Count time-values of the caller. */
typedef struct PELORIX_SPECIAL_EVENT {
    DWORD Tag;
    union {
        PELORIX_CALENDAR_ENTRY CalEntry;
        PELORIX_OBJECT_ID CalRef;
    };
    /* This lies at offset 30 for both tags: 4 for Tag plus 26 for CalEntry, the larger variant. A
       CalRef uses only 8 of those 26 octets and does not move the fields behind it. */
    PELORIX_TIME_VALUE* Entries;
    WORD Count;
    BYTE Priority;
} PELORIX_SPECIAL_EVENT;

/* The address variant sets the size: 4 + 14 = 18 octets. A device identifier leaves the last six
   octets of the union unused. */
typedef struct PELORIX_RECIPIENT {
    DWORD Tag;
    union {
        PELORIX_OBJECT_ID Device;
        PELORIX_ADDRESS Address;
    };
} PELORIX_RECIPIENT;

typedef struct PELORIX_RECIP_PROCESS {
    PELORIX_RECIPIENT Recip;
    DWORD ID;
} PELORIX_RECIP_PROCESS;

/* Property is valid only while Present is nonzero. */
typedef struct PELORIX_SETPOINT_REF {
    BYTE Present;
    PELORIX_OBJ_PROP_REFERENCE Property;
} PELORIX_SETPOINT_REF;

/* The embedded recipient keeps its full 18 octets for either tag, so the later fields have fixed
   places: Recipient at 22, ProcessID at 40, ConfFlag at 44 and TransBits at 45, ending at 59. */
typedef struct PELORIX_DESTINATION {
    PELORIX_BIT_STRING Days;
    PELORIX_TIME FromTime;
    PELORIX_TIME ToTime;
    PELORIX_RECIPIENT Recipient;
    DWORD ProcessID;
    BYTE ConfFlag;
    PELORIX_BIT_STRING TransBits;
} PELORIX_DESTINATION;

/* Entries points to Count time-values in caller memory, the same element type that
   PELORIX_SPECIAL_EVENT uses. Copying this record copies the pointer, so both copies then share
   one array. */
typedef struct PELORIX_DAILY_SCHEDULE {
    PELORIX_TIME_VALUE* Entries;
    WORD Count;
} PELORIX_DAILY_SCHEDULE;

/* Index and Priority -1 mean none. */
typedef struct PELORIX_PROPERTY_VALUE {
    DWORD PropID;
    int32_t Index;
    PELORIX_PROPERTY_CONTENTS Value;
    /* Because Value comes before it, this offset is 8 plus the size of the contents descriptor and
       changes with that type. */
    int32_t Priority;
} PELORIX_PROPERTY_VALUE;

/* Tag must be checked before the union is read, since all three forms start at offset 4. The date
   and time form is the largest at 15 octets, giving 19 in all; a sequence number fills only four
   of them. */
typedef struct PELORIX_TIME_STAMP {
    DWORD Tag;
    union {
        PELORIX_TIME Time;
        DWORD SeqNumber;
        PELORIX_DATE_TIME DateTime;
    };
} PELORIX_TIME_STAMP;

/* No object is named here, so the enclosing record has to supply it, as PELORIX_COVP_INFO does
   with its own ObjectID. Where one record must name both, PELORIX_OBJ_PROP_REFERENCE is used. */
typedef struct PELORIX_PROP_REFERENCE {
    DWORD PropID;
    int32_t Index;
} PELORIX_PROP_REFERENCE;

#pragma pack(pop)

PELORIX_LAYOUT(sizeof(PELORIX_DATE_RANGE) == 22);
PELORIX_LAYOUT(sizeof(PELORIX_WEEK_N_DAY) == 12);
PELORIX_LAYOUT(sizeof(PELORIX_CALENDAR_ENTRY) == 26);
PELORIX_LAYOUT(sizeof(PELORIX_OBJ_PROP_REFERENCE) == 16);
PELORIX_LAYOUT(sizeof(PELORIX_DEV_OBJ_PROP_REFERENCE) == 25);
PELORIX_LAYOUT(offsetof(PELORIX_DEV_OBJ_PROP_REFERENCE, Dev) == 17);
PELORIX_LAYOUT(sizeof(PELORIX_PROP_STATES) == 8);
PELORIX_LAYOUT(sizeof(PELORIX_TIME_VALUE) == 4 + sizeof(PELORIX_PROPERTY_CONTENTS));
PELORIX_LAYOUT(offsetof(PELORIX_SPECIAL_EVENT, Entries) == 30);
PELORIX_LAYOUT(offsetof(PELORIX_SPECIAL_EVENT, Count) == 30 + PELORIX_PTR_SIZE);
/* The sum is 4 + 26 + pointer + 2 + 1, which is 41 octets with 8-byte pointers and 37 with 4-byte
   ones. A record holding a pointer therefore cannot be exchanged as raw octets between programs of
   different pointer width. */
PELORIX_LAYOUT(sizeof(PELORIX_SPECIAL_EVENT) == 33 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_RECIPIENT) == 18);
PELORIX_LAYOUT(sizeof(PELORIX_RECIP_PROCESS) == 22);
PELORIX_LAYOUT(sizeof(PELORIX_SETPOINT_REF) == 17);
PELORIX_LAYOUT(offsetof(PELORIX_DESTINATION, Recipient) == 22);
PELORIX_LAYOUT(offsetof(PELORIX_DESTINATION, ConfFlag) == 44);
PELORIX_LAYOUT(sizeof(PELORIX_DESTINATION) == 59);
PELORIX_LAYOUT(sizeof(PELORIX_DAILY_SCHEDULE) == PELORIX_PTR_SIZE + 2);
PELORIX_LAYOUT(offsetof(PELORIX_PROPERTY_VALUE, Priority) == 8 + sizeof(PELORIX_PROPERTY_CONTENTS));
PELORIX_LAYOUT(sizeof(PELORIX_PROPERTY_VALUE) == 12 + sizeof(PELORIX_PROPERTY_CONTENTS));
PELORIX_LAYOUT(sizeof(PELORIX_TIME_STAMP) == 19);
PELORIX_LAYOUT(sizeof(PELORIX_PROP_REFERENCE) == 8);

#endif
