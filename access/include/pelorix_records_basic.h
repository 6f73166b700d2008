/* Basic API records: APDU properties, network address, bit string, object
 * identifier, priority array, time, date, octet string, errors and DBCS text.
 *
 * Every API record is byte-packed, little-endian and owned by the caller. A
 * pointer field is a native pointer; it refers to caller memory that no record
 * owns. Sizes and offsets are checked below at compile time: records without
 * pointers keep the octet layout they have on a wire or in a file. */
#ifndef PELORIX_RECORDS_BASIC_H
#define PELORIX_RECORDS_BASIC_H

#include "plxtypes.h"

#ifdef __cplusplus
#define PELORIX_LAYOUT(cond) static_assert(cond, #cond)
#else
#include <uchar.h>
#define PELORIX_LAYOUT(cond) _Static_assert(cond, #cond)
#endif

/* The width of a pointer field in a record. */
#define PELORIX_PTR_SIZE sizeof(void*)

/* Selects which count a result-list reader returns. */
typedef uint32_t PELORIX_COUNT_KIND;
#define PELORIX_COUNT_CAPACITY 0u /* the size of the caller's array */
#define PELORIX_COUNT_ACTUAL 1u   /* the count the service reported */
#define PELORIX_COUNT_HELD 2u     /* the elements the array holds: the smaller */

/* Character sets of texts outside a property-contents descriptor. */
typedef uint32_t PELORIX_CHARACTER_SET;
#define PELORIX_CHARSET_ANSI 0u
#define PELORIX_CHARSET_DBCS 1u
#define PELORIX_CHARSET_JISC6226 2u
#define PELORIX_CHARSET_UCS4 3u
#define PELORIX_CHARSET_UCS2 4u
#define PELORIX_CHARSET_88591 5u

/* A month of the year, 1 to 12 (13 odd, 14 even months); 0 unspecified. */
typedef uint32_t PELORIX_MONTH;

/* Selectors of the integer fields of PELORIX_APDU_PROP. */
typedef uint32_t APDU_PROP_INT;
#define APDU_PROP_MAX_APDU_LENGTH 0u
#define APDU_PROP_MAX_SEGMENTS_ACCEPTED 1u
#define APDU_PROP_SEGMENT_WINDOW_SIZE 2u
#define APDU_PROP_SEGMENT_TIMEOUT 3u
#define APDU_PROP_APDU_TIMEOUT 4u
#define APDU_PROP_NUMBER_OF_RETRIES 5u
#define APDU_PROP_MAX_SEGMENTS_TO_SEND 6u

/* Presence bits of PELORIX_APDU_PROP.Mask. */
#define APDU_PROP_BIT_MAX_APDU_LENGTH 0x0001u
#define APDU_PROP_BIT_SEGMENTATION 0x0002u
#define APDU_PROP_BIT_MAX_SEGMENTS_ACCEPTED 0x0004u
#define APDU_PROP_BIT_SEGMENT_WINDOW_SIZE 0x0008u
#define APDU_PROP_BIT_SEGMENT_TIMEOUT 0x0010u
#define APDU_PROP_BIT_APDU_TIMEOUT 0x0020u
#define APDU_PROP_BIT_NUMBER_OF_RETRIES 0x0040u
#define APDU_PROP_BIT_MAX_SEGMENTS_TO_SEND 0x0080u

/* Limits of the fixed-size fields. */
#define PELORIX_MAC_SIZE 7u
#define PELORIX_BIT_STRING_OCTETS 10u
#define PELORIX_BIT_STRING_MAX_BITS 80u
#define PELORIX_MAX_INSTANCE 0x3FFFFFu
#define PELORIX_PRI_ARRAY_SLOTS 16u

/* Failure kinds of PELORIX_ERROR. */
#define PELORIX_FAILURE_ABORT 0u
#define PELORIX_FAILURE_REJECT 1u
#define PELORIX_FAILURE_ERROR 2u

#pragma pack(push, 1)

typedef struct PELORIX_APDU_PROP {
    WORD Mask;
    DWORD MaxAPDULength;
    DWORD MaxSegmentsAccepted;
    DWORD SegmentWindowSize;
    DWORD SegmentTimeout;
    DWORD APDUTimeout;
    DWORD NumberOfRetries;
    DWORD Segmentation;
    DWORD MaxSegmentsToSend;
} PELORIX_APDU_PROP;

typedef struct PELORIX_ADDRESS {
    BYTE Remote;
    WORD NetworkNumber;
    BYTE MAC[PELORIX_MAC_SIZE];
    DWORD MACLength;
} PELORIX_ADDRESS;

/* Bit i is bit 7 - (i mod 8) of octet i / 8, as in the BACnet encoding. */
typedef struct PELORIX_BIT_STRING {
    DWORD BitCount;
    BYTE Bits[PELORIX_BIT_STRING_OCTETS];
} PELORIX_BIT_STRING;

typedef struct PELORIX_OBJECT_ID {
    DWORD Type;
    DWORD InstNum;
} PELORIX_OBJECT_ID;

/* Tag is a data-type code: 0 null, 0x20 unsigned, 0x40 real, 0x90 enumerated. */
typedef struct PELORIX_PRI_ARRAY_ITEM {
    DWORD Tag;
    union {
        double Real;
        DWORD Unsigned;
        DWORD Enum;
        BYTE Octets[8];
    } Value;
} PELORIX_PRI_ARRAY_ITEM;

/* Slot 0 holds priority 1. */
typedef struct PELORIX_PRI_ARRAY {
    PELORIX_PRI_ARRAY_ITEM Slots[PELORIX_PRI_ARRAY_SLOTS];
} PELORIX_PRI_ARRAY;

/* 0xFF in a field means unspecified. */
typedef struct PELORIX_TIME {
    BYTE Hour;
    BYTE Minute;
    BYTE Second;
    BYTE Hundredths;
} PELORIX_TIME;

/* Year 0xFFFF, Month 0, DayOfMonth 0xFF and DayOfWeek 0 mean unspecified. */
typedef struct PELORIX_DATE {
    WORD Year;
    PELORIX_MONTH Month;
    BYTE DayOfMonth;
    DWORD DayOfWeek;
} PELORIX_DATE;

typedef struct PELORIX_DATE_TIME {
    PELORIX_DATE Date;
    PELORIX_TIME Time;
} PELORIX_DATE_TIME;

typedef struct PELORIX_OCTET_STRING {
    BYTE* Buffer;
    DWORD BufferSize; /* octets available at Buffer */
    DWORD Count;      /* octets used */
} PELORIX_OCTET_STRING;

typedef struct PELORIX_ERROR_TYPE {
    DWORD Class;
    DWORD Code;
} PELORIX_ERROR_TYPE;

/* The outcome of a failed confirmed request; the word at 4 is read according
 * to FailureType. */
typedef struct PELORIX_ERROR {
    DWORD FailureType;
    union {
        DWORD AbortReason;
        DWORD RejectReason;
        DWORD ErrorClass;
    };
    DWORD ErrorCode;
} PELORIX_ERROR;

typedef struct PELORIX_DBCS_STRING {
    WORD CodePage;
    const char* String;
} PELORIX_DBCS_STRING;

#pragma pack(pop)

PELORIX_LAYOUT(sizeof(PELORIX_APDU_PROP) == 34);
PELORIX_LAYOUT(offsetof(PELORIX_APDU_PROP, MaxAPDULength) == 2);
PELORIX_LAYOUT(offsetof(PELORIX_APDU_PROP, Segmentation) == 26);
PELORIX_LAYOUT(offsetof(PELORIX_APDU_PROP, MaxSegmentsToSend) == 30);
PELORIX_LAYOUT(sizeof(PELORIX_ADDRESS) == 14);
PELORIX_LAYOUT(offsetof(PELORIX_ADDRESS, NetworkNumber) == 1);
PELORIX_LAYOUT(offsetof(PELORIX_ADDRESS, MAC) == 3);
PELORIX_LAYOUT(offsetof(PELORIX_ADDRESS, MACLength) == 10);
PELORIX_LAYOUT(sizeof(PELORIX_BIT_STRING) == 14);
PELORIX_LAYOUT(sizeof(PELORIX_OBJECT_ID) == 8);
PELORIX_LAYOUT(sizeof(PELORIX_PRI_ARRAY_ITEM) == 12);
PELORIX_LAYOUT(sizeof(PELORIX_PRI_ARRAY) == 192);
PELORIX_LAYOUT(sizeof(PELORIX_TIME) == 4);
PELORIX_LAYOUT(sizeof(PELORIX_DATE) == 11);
PELORIX_LAYOUT(offsetof(PELORIX_DATE, Month) == 2);
PELORIX_LAYOUT(offsetof(PELORIX_DATE, DayOfMonth) == 6);
PELORIX_LAYOUT(offsetof(PELORIX_DATE, DayOfWeek) == 7);
PELORIX_LAYOUT(sizeof(PELORIX_DATE_TIME) == 15);
PELORIX_LAYOUT(offsetof(PELORIX_DATE_TIME, Time) == 11);
PELORIX_LAYOUT(sizeof(PELORIX_OCTET_STRING) == PELORIX_PTR_SIZE + 8);
PELORIX_LAYOUT(offsetof(PELORIX_OCTET_STRING, Count) == PELORIX_PTR_SIZE + 4);
PELORIX_LAYOUT(sizeof(PELORIX_ERROR_TYPE) == 8);
PELORIX_LAYOUT(sizeof(PELORIX_ERROR) == 12);
PELORIX_LAYOUT(offsetof(PELORIX_ERROR, ErrorCode) == 8);
PELORIX_LAYOUT(sizeof(PELORIX_DBCS_STRING) == 2 + PELORIX_PTR_SIZE);

#endif
