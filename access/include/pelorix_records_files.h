/* Records of AtomicReadFile, AtomicWriteFile and ReadRange, and the trend-log
 * record. File data lives in caller buffers described by octet strings;
 * record access uses arrays of octet strings, one per file record. */
#ifndef PELORIX_RECORDS_FILES_H
#define PELORIX_RECORDS_FILES_H

#include "pelorix_records_constructed.h"

/* File access types. */
#define PELORIX_ACCESS_STREAM 0u
/* AccessType decides which union members hold data in the file records below: with 0 they are
   StartPos and OctetCount or StreamData, with 1 StartRecord and RecordCount or RecordData. Both
   start fields are the same int32_t, so only the unit changes, octets or records. */
#define PELORIX_ACCESS_RECORD 1u

/* Log datum choices of PELORIX_LOG_RECORD.Type. */
#define PELORIX_LOG_STATUS 0u
/* The choice also picks the union member to read: 1 goes with BoolValue, 2 with RealValue, 5 with
   SignedValue, 8 with Error, 9 with TimeChange and 10 with AnyValue. Reading another member
   reinterprets the same octets. */
#define PELORIX_LOG_BOOL 1u
#define PELORIX_LOG_REAL 2u
#define PELORIX_LOG_ENUM 3u
#define PELORIX_LOG_UNSIGNED 4u
#define PELORIX_LOG_SIGNED 5u
#define PELORIX_LOG_BIT_STRING 6u
/* No union member of the log record belongs to this choice; Type alone carries the information. */
#define PELORIX_LOG_NULL 7u
#define PELORIX_LOG_FAILURE 8u
#define PELORIX_LOG_TIME_CHANGE 9u
#define PELORIX_LOG_ANY 10u

/* ReadRange range types. */
#define PELORIX_RANGE_NONE 0u
/* The range type picks the member of PELORIX_RR_RANGE: 1 ByPosition, 2 ByTime, 3 TimeRange, 4
   BySeqNum. Test it first, since the same octets are an index in one form and part of a date in
   another. */
#define PELORIX_RANGE_BY_POSITION 1u
#define PELORIX_RANGE_BY_TIME 2u
#define PELORIX_RANGE_TIME_RANGE 3u
#define PELORIX_RANGE_BY_SEQ_NUM 4u
#define PELORIX_RANGE_BY_TIME2 5u

#pragma pack(push, 1)

typedef struct PELORIX_READ_FILE_SPEC {
    DWORD AccessType;
    union {
        int32_t StartPos;
        int32_t StartRecord;
    };
    union {
        DWORD OctetCount;
        DWORD RecordCount;
    };
} PELORIX_READ_FILE_SPEC;

/* The same fields as PELORIX_READ_FILE_SPEC behind an 8-octet FileID, so 12 octets become 20 and
   the two records cannot be cast into each other. */
typedef struct PELORIX_READ_FILE_INFO {
    PELORIX_OBJECT_ID FileID;
    DWORD AccessType;
    union {
        int32_t StartPos;
        int32_t StartRecord;
    };
    union {
        DWORD OctetCount;
        DWORD RecordCount;
    };
} PELORIX_READ_FILE_INFO;

/* Record access of a read result: Records is an array of RecordsSize octets. */
typedef struct PELORIX_RF_RECORDS {
    DWORD RecordCount;
    PELORIX_OCTET_STRING* Records;
    /* This counts octets, not records. An octet string takes 8 octets plus a pointer, so with
       8-octet pointers an array for 10 records needs 160. */
    DWORD RecordsSize;
} PELORIX_RF_RECORDS;

/* EndOfFile is a single octet and the packing adds no padding, so AccessType starts at offset 1,
   the start field at 5 and the data at 9. A plain pointer to one of these fields may be misaligned
   for its type. */
typedef struct PELORIX_READ_FILE_RESULT {
    BYTE EndOfFile;
    DWORD AccessType;
    union {
        int32_t StartPos;
        int32_t StartRecord;
    };
    union {
        PELORIX_OCTET_STRING StreamData;
        PELORIX_RF_RECORDS RecordData;
    };
} PELORIX_READ_FILE_RESULT;

/* Record access of a write request: RecordCount octet strings at Records. */
typedef struct PELORIX_WF_RECORDS {
    DWORD RecordCount;
    PELORIX_OCTET_STRING* Records;
} PELORIX_WF_RECORDS;

typedef struct PELORIX_WRITE_FILE_SPEC {
    DWORD AccessType;
    union {
        int32_t StartPos;
        int32_t StartRecord;
    };
    union {
        PELORIX_OCTET_STRING StreamData;
        PELORIX_WF_RECORDS RecordData;
    };
} PELORIX_WRITE_FILE_SPEC;

typedef struct PELORIX_WRITE_FILE_INFO {
    PELORIX_OBJECT_ID FileID;
    DWORD AccessType;
    union {
        int32_t StartPos;
        int32_t StartRecord;
    };
    union {
        PELORIX_OCTET_STRING StreamData;
        PELORIX_WF_RECORDS RecordData;
    };
} PELORIX_WRITE_FILE_INFO;

/* In AtomicWriteFile a start of -1 asks to append, which needs the signed type; the result then
   tells where the data really went. */
typedef struct PELORIX_WRITE_FILE_RESULT {
    DWORD AccessType;
    union {
        int32_t StartPos;
        int32_t StartRecord;
    };
} PELORIX_WRITE_FILE_RESULT;

typedef struct PELORIX_LOG_RECORD {
    PELORIX_DATE_TIME TimeStamp;
    DWORD Type;
    /* The union is as large as PELORIX_PROPERTY_CONTENTS, its biggest member. A larger member
       would move StatusFlagsPresent and StatusFlags for all users of the record. */
    union {
        PELORIX_BIT_STRING LogStatus;
        BOOLEAN BoolValue;
        double RealValue;
        DWORD EnumValue;
        DWORD UnsignedValue;
        int32_t SignedValue;
        PELORIX_BIT_STRING BitStrValue;
        PELORIX_ERROR_TYPE Error;
        double TimeChange;
        PELORIX_PROPERTY_CONTENTS AnyValue;
    };
    BYTE StatusFlagsPresent;
    PELORIX_BIT_STRING StatusFlags;
} PELORIX_LOG_RECORD;

/* The range fields of a ReadRange request, by range type. */
typedef struct PELORIX_RR_BY_POSITION {
    DWORD RefIndex;
    /* The sign gives the direction: in ReadRange a negative count makes the reference the last
       item. RefIndex 10 with Count -3 asks for items 8, 9 and 10. */
    int32_t Count;
} PELORIX_RR_BY_POSITION;

typedef struct PELORIX_RR_BY_TIME {
    PELORIX_DATE_TIME RefTime;
    int32_t Count;
} PELORIX_RR_BY_TIME;

typedef struct PELORIX_RR_TIME_RANGE {
    PELORIX_DATE_TIME StartTime;
    PELORIX_DATE_TIME EndTime;
} PELORIX_RR_TIME_RANGE;

typedef struct PELORIX_RR_BY_SEQ_NUM {
    DWORD RefSeqNum;
    int32_t Count;
} PELORIX_RR_BY_SEQ_NUM;

/* TimeRange sets the size, two date-times of 15 octets each, 30 in all; ByPosition and BySeqNum
   use just the first 8. */
typedef union PELORIX_RR_RANGE {
    PELORIX_RR_BY_POSITION ByPosition;
    PELORIX_RR_BY_TIME ByTime;
    PELORIX_RR_TIME_RANGE TimeRange;
    PELORIX_RR_BY_SEQ_NUM BySeqNum;
} PELORIX_RR_RANGE;

typedef struct PELORIX_READ_RANGE_SPEC {
    DWORD RangeType;
    PELORIX_RR_RANGE Range;
} PELORIX_READ_RANGE_SPEC;

typedef struct PELORIX_READ_RANGE_INFO {
    PELORIX_OBJECT_ID ObjectID;
    DWORD PropID;
    int32_t Index;
    DWORD RangeType;
    PELORIX_RR_RANGE Range;
} PELORIX_READ_RANGE_INFO;

typedef struct PELORIX_READ_RANGE_RAW_RESULT {
    PELORIX_OBJECT_ID ObjectID;
    DWORD PropID;
    int32_t Index;
    PELORIX_BIT_STRING Flags;
    PELORIX_PROPERTY_CONTENTS Items;
    /* Placed after Items, so its offset is 30 plus the size of PELORIX_PROPERTY_CONTENTS and moves
       whenever that type changes. */
    DWORD SeqNum;
} PELORIX_READ_RANGE_RAW_RESULT;

#pragma pack(pop)

/* These conditions fix the record layout for 4-octet and 8-octet pointers alike through
   PELORIX_PTR_SIZE. Reordering or resizing a field breaks them, and with them callers built
   against the old layout. */
PELORIX_LAYOUT(sizeof(PELORIX_READ_FILE_SPEC) == 12);
PELORIX_LAYOUT(sizeof(PELORIX_READ_FILE_INFO) == 20);
PELORIX_LAYOUT(offsetof(PELORIX_READ_FILE_RESULT, StreamData) == 9);
PELORIX_LAYOUT(offsetof(PELORIX_READ_FILE_RESULT, RecordData.Records) == 13);
PELORIX_LAYOUT(offsetof(PELORIX_READ_FILE_RESULT, RecordData.RecordsSize) == 13 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_READ_FILE_RESULT) == 17 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(offsetof(PELORIX_WRITE_FILE_SPEC, RecordData.Records) == 12);
PELORIX_LAYOUT(sizeof(PELORIX_WRITE_FILE_SPEC) == 16 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(offsetof(PELORIX_WRITE_FILE_INFO, StreamData) == 16);
PELORIX_LAYOUT(sizeof(PELORIX_WRITE_FILE_INFO) == 24 + PELORIX_PTR_SIZE);
PELORIX_LAYOUT(sizeof(PELORIX_WRITE_FILE_RESULT) == 8);
PELORIX_LAYOUT(offsetof(PELORIX_LOG_RECORD, Type) == 15);
PELORIX_LAYOUT(offsetof(PELORIX_LOG_RECORD, LogStatus) == 19);
PELORIX_LAYOUT(offsetof(PELORIX_LOG_RECORD, StatusFlagsPresent) ==
               19 + sizeof(PELORIX_PROPERTY_CONTENTS));
PELORIX_LAYOUT(sizeof(PELORIX_LOG_RECORD) == 34 + sizeof(PELORIX_PROPERTY_CONTENTS));
PELORIX_LAYOUT(sizeof(PELORIX_RR_RANGE) == 30);
PELORIX_LAYOUT(offsetof(PELORIX_RR_RANGE, ByTime.Count) == 15);
PELORIX_LAYOUT(sizeof(PELORIX_READ_RANGE_SPEC) == 34);
PELORIX_LAYOUT(offsetof(PELORIX_READ_RANGE_INFO, Range) == 20);
PELORIX_LAYOUT(sizeof(PELORIX_READ_RANGE_INFO) == 50);
PELORIX_LAYOUT(offsetof(PELORIX_READ_RANGE_RAW_RESULT, Items) == 30);
PELORIX_LAYOUT(sizeof(PELORIX_READ_RANGE_RAW_RESULT) == 34 + sizeof(PELORIX_PROPERTY_CONTENTS));

#endif
