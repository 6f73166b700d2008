/* Access routines of the basic records.
 *
 * Every routine takes the record first. BOOLEAN routines give TRUE when the
 * record was changed as asked and FALSE, leaving it unchanged, for a NULL
 * record or source or an argument out of range. A Get on a NULL record gives
 * the fixed value noted beside it; Ptr routines give NULL. Is...Present gives
 * the presence bit as it stands in the mask (not necessarily 1). */
#ifndef PLXACCESS_BASIC_H
#define PLXACCESS_BASIC_H

#include "pelorix_records_basic.h"

/* These declarations form a flat C interface for filling in, querying and copying the basic
   records, with the caller supplying the record that each call works on. A record is normally
   given its starting contents by an Init routine, then changed through Set or Copy routines and
   read through Get, Is or Ptr routines. Failure is reported only through return values, so a
   BOOLEAN result needs checking before the record is relied on. Getters have no separate error
   channel: their NULL result can equal a stored value. Octet strings and DBCS strings refer to
   memory outside the record, which makes their copies shallow. */
PLX_BEGIN_C

/* PELORIX_APDU_PROP */
PLX_EXPORT BOOLEAN PelorixInitAPDUProp(PELORIX_APDU_PROP* rec);
PLX_EXPORT BOOLEAN PelorixSetAPDUPropSegmentation(PELORIX_APDU_PROP* rec, DWORD value);
/* The -1 comes back as a DWORD, so a caller compares with 4294967295 (0xFFFFFFFF); a test for a
   value below zero can never succeed. */
PLX_EXPORT DWORD PelorixGetAPDUPropSegmentation(const PELORIX_APDU_PROP* rec); /* -1 */
/* Test the result against zero, not against TRUE: a presence bit of 4, for example, means present
   but is not equal to 1. */
PLX_EXPORT BOOLEAN PelorixIsAPDUPropSegmentationPresent(const PELORIX_APDU_PROP* rec);
PLX_EXPORT BOOLEAN PelorixRemoveAPDUPropSegmentation(PELORIX_APDU_PROP* rec);
/* Selector above 6: Set FALSE, Get 0, Is FALSE, Remove TRUE without change. */
PLX_EXPORT BOOLEAN PelorixSetAPDUPropInt(PELORIX_APDU_PROP* rec, APDU_PROP_INT sel, DWORD value);
/* A result of 0 is ambiguous: it may be a stored zero, a NULL record or a selector above 6. Ask
   PelorixIsAPDUPropIntPresent first when the difference matters. */
PLX_EXPORT DWORD PelorixGetAPDUPropInt(const PELORIX_APDU_PROP* rec, APDU_PROP_INT sel); /* 0 */
PLX_EXPORT BOOLEAN PelorixIsAPDUPropIntPresent(const PELORIX_APDU_PROP* rec, APDU_PROP_INT sel);
/* Selectors 0 to 6 name a property; 7 and up still give TRUE although nothing is removed, so TRUE
   does not prove that the selector was valid. */
PLX_EXPORT BOOLEAN PelorixRemoveAPDUPropInt(PELORIX_APDU_PROP* rec, APDU_PROP_INT sel);

/* PELORIX_ADDRESS; a MAC longer than 7 octets, or a NULL MAC with a length,
 * is refused. */
PLX_EXPORT BOOLEAN PelorixInitAddrLocal(PELORIX_ADDRESS* rec, const BYTE* mac, DWORD len);
/* The length limit is the same as for a local address: 7 octets are accepted and 8 are refused. A
   refusal leaves the old contents in place, so an ignored FALSE means the previous address stays
   in use. */
PLX_EXPORT BOOLEAN PelorixInitAddrRemote(PELORIX_ADDRESS* rec, const BYTE* mac, DWORD len,
                                         WORD network);
PLX_EXPORT BOOLEAN PelorixInitAddrLocalBroadcast(PELORIX_ADDRESS* rec);
PLX_EXPORT BOOLEAN PelorixInitAddrRemoteBroadcast(PELORIX_ADDRESS* rec, WORD network);
PLX_EXPORT BOOLEAN PelorixInitAddrGlobalBroadcast(PELORIX_ADDRESS* rec);
/* FALSE covers both an address of another kind and a NULL record, so it cannot by itself be taken
   as proof that the address is remote or global. */
PLX_EXPORT BOOLEAN PelorixIsAddrLocal(const PELORIX_ADDRESS* rec);
PLX_EXPORT BOOLEAN PelorixIsAddrRemote(const PELORIX_ADDRESS* rec);
PLX_EXPORT BOOLEAN PelorixIsAddrGlobal(const PELORIX_ADDRESS* rec);
PLX_EXPORT BOOLEAN PelorixIsAddrBroadcast(const PELORIX_ADDRESS* rec);
PLX_EXPORT BOOLEAN PelorixSetAddrMAC(PELORIX_ADDRESS* rec, const BYTE* mac, DWORD len);
/* The octets carry no terminator, so pair this pointer with PelorixGetAddrMACLength. Writing
   through it bypasses the length check made by PelorixSetAddrMAC. */
PLX_EXPORT BYTE* PelorixGetAddrMACPtr(PELORIX_ADDRESS* rec);
PLX_EXPORT DWORD PelorixGetAddrMACLength(const PELORIX_ADDRESS* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetAddrNetworkNumber(PELORIX_ADDRESS* rec, WORD network);
PLX_EXPORT WORD PelorixGetAddrNetworkNumber(const PELORIX_ADDRESS* rec); /* 0 */
/* The destination comes first. Both parameters have the same record type, so swapped arguments
   compile whenever neither record is const, and the wrong one is then overwritten. */
PLX_EXPORT BOOLEAN PelorixCopyAddr(PELORIX_ADDRESS* dst, const PELORIX_ADDRESS* src);

/* PELORIX_BIT_STRING */
PLX_EXPORT BOOLEAN PelorixInitBitString(PELORIX_BIT_STRING* rec, DWORD bitCount);
/* Set the count before calling PelorixCopyBitStringBits, because the count decides how many octets
   are read from the source. With 12 bits that is 2 octets, and the 4 unused bits of the second are
   cleared. */
PLX_EXPORT BOOLEAN PelorixSetBitStringBitCount(PELORIX_BIT_STRING* rec, DWORD bitCount);
PLX_EXPORT DWORD PelorixGetBitStringBitCount(const PELORIX_BIT_STRING* rec); /* 0 */
/* Copies the octets holding BitCount bits and clears the bits beyond it. */
PLX_EXPORT BOOLEAN PelorixCopyBitStringBits(PELORIX_BIT_STRING* rec, const BYTE* bits);
/* Direct writes through this pointer skip the clearing of bits beyond the count that
   PelorixCopyBitStringBits performs, so the writer has to keep those bits clear. */
PLX_EXPORT BYTE* PelorixGetBitStringBitsPtr(PELORIX_BIT_STRING* rec);
PLX_EXPORT BOOLEAN PelorixSetBitStringBit(PELORIX_BIT_STRING* rec, DWORD index, BOOLEAN value);
/* FALSE stands for a clear bit, but also for a NULL record or an index out of range; check the
   index against the bit count to tell them apart. */
PLX_EXPORT BOOLEAN PelorixTestBitStringBit(const PELORIX_BIT_STRING* rec, DWORD index);
PLX_EXPORT BOOLEAN PelorixCopyBitString(PELORIX_BIT_STRING* dst, const PELORIX_BIT_STRING* src);

/* PELORIX_OBJECT_ID; an instance above 4194303 is refused. */
PLX_EXPORT BOOLEAN PelorixInitObjectID(PELORIX_OBJECT_ID* rec, DWORD type, DWORD instance);
PLX_EXPORT BOOLEAN PelorixSetObjectIDType(PELORIX_OBJECT_ID* rec, DWORD type);
PLX_EXPORT DWORD PelorixGetObjectIDType(const PELORIX_OBJECT_ID* rec); /* -1 */
/* The limit 4194303 is 0x3FFFFF, the largest value that fits in 22 bits; 4194304 gives FALSE and
   the old instance stays. */
PLX_EXPORT BOOLEAN PelorixSetObjectIDInstNum(PELORIX_OBJECT_ID* rec, DWORD instance);
/* The -1 reads as 4294967295, which lies above the largest accepted instance, so here the NULL
   result cannot be confused with an instance set through these routines. */
PLX_EXPORT DWORD PelorixGetObjectIDInstNum(const PELORIX_OBJECT_ID* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixCopyObjectID(PELORIX_OBJECT_ID* dst, const PELORIX_OBJECT_ID* src);

/* PELORIX_PRI_ARRAY_ITEM and PELORIX_PRI_ARRAY; the value getters read the
 * value whatever the tag is. */
PLX_EXPORT BOOLEAN PelorixInitPriArrayItem(PELORIX_PRI_ARRAY_ITEM* rec);
PLX_EXPORT BOOLEAN PelorixSetPriArrayItemNull(PELORIX_PRI_ARRAY_ITEM* rec);
PLX_EXPORT BOOLEAN PelorixIsPriArrayItemNull(const PELORIX_PRI_ARRAY_ITEM* rec);
/* Read the tag before choosing a value getter. The getters do not check it, so reading a real
   through the unsigned getter gives a meaningless number instead of an error. */
PLX_EXPORT DWORD PelorixGetPriArrayItemTag(const PELORIX_PRI_ARRAY_ITEM* rec); /* 0 */
PLX_EXPORT void* PelorixGetPriArrayItemValuePtr(PELORIX_PRI_ARRAY_ITEM* rec);
PLX_EXPORT BOOLEAN PelorixSetPriArrayItemEnum(PELORIX_PRI_ARRAY_ITEM* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPriArrayItemEnum(const PELORIX_PRI_ARRAY_ITEM* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetPriArrayItemReal(PELORIX_PRI_ARRAY_ITEM* rec, double value);
PLX_EXPORT double PelorixGetPriArrayItemReal(const PELORIX_PRI_ARRAY_ITEM* rec); /* 0.0 */
PLX_EXPORT BOOLEAN PelorixSetPriArrayItemUnsigned(PELORIX_PRI_ARRAY_ITEM* rec, DWORD value);
/* An unsigned value of 4294967295 would look the same as the result for a NULL record. */
PLX_EXPORT DWORD PelorixGetPriArrayItemUnsigned(const PELORIX_PRI_ARRAY_ITEM* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixCopyPriArrayItem(PELORIX_PRI_ARRAY_ITEM* dst,
                                           const PELORIX_PRI_ARRAY_ITEM* src);
PLX_EXPORT BOOLEAN PelorixInitPriArray(PELORIX_PRI_ARRAY* rec);
PLX_EXPORT BOOLEAN PelorixCopyPriArray(PELORIX_PRI_ARRAY* dst, const PELORIX_PRI_ARRAY* src);

/* PELORIX_TIME; every Get gives 0xFF for NULL. */
PLX_EXPORT BOOLEAN PelorixInitTime(PELORIX_TIME* rec, BYTE hour, BYTE minute, BYTE second,
                                   BYTE hundredths);
PLX_EXPORT BOOLEAN PelorixSetTimeHour(PELORIX_TIME* rec, BYTE value);
PLX_EXPORT BYTE PelorixGetTimeHour(const PELORIX_TIME* rec);
PLX_EXPORT BOOLEAN PelorixSetTimeMinute(PELORIX_TIME* rec, BYTE value);
PLX_EXPORT BYTE PelorixGetTimeMinute(const PELORIX_TIME* rec);
PLX_EXPORT BOOLEAN PelorixSetTimeSecond(PELORIX_TIME* rec, BYTE value);
PLX_EXPORT BYTE PelorixGetTimeSecond(const PELORIX_TIME* rec);
PLX_EXPORT BOOLEAN PelorixSetTimeHundredths(PELORIX_TIME* rec, BYTE value);
PLX_EXPORT BYTE PelorixGetTimeHundredths(const PELORIX_TIME* rec);
PLX_EXPORT BOOLEAN PelorixCopyTime(PELORIX_TIME* dst, const PELORIX_TIME* src);

/* PELORIX_DATE */
PLX_EXPORT BOOLEAN PelorixInitDate(PELORIX_DATE* rec, WORD year, PELORIX_MONTH month, BYTE day);
PLX_EXPORT BOOLEAN PelorixSetDateYear(PELORIX_DATE* rec, WORD year);
PLX_EXPORT WORD PelorixGetDateYear(const PELORIX_DATE* rec); /* 0xFFFF */
PLX_EXPORT BOOLEAN PelorixSetDateMonth(PELORIX_DATE* rec, PELORIX_MONTH month);
/* The 0 for NULL is returned as a PELORIX_MONTH, so a switch over months needs to allow for it. */
PLX_EXPORT PELORIX_MONTH PelorixGetDateMonth(const PELORIX_DATE* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetDateDayOfMonth(PELORIX_DATE* rec, BYTE day);
PLX_EXPORT BYTE PelorixGetDateDayOfMonth(const PELORIX_DATE* rec); /* 0xFF */
/* The day of the week is not an argument of PelorixInitDate, so a caller who has a particular
   weekday to store passes it here. */
PLX_EXPORT BOOLEAN PelorixSetDateDayOfWeek(PELORIX_DATE* rec, DWORD day);
PLX_EXPORT DWORD PelorixGetDateDayOfWeek(const PELORIX_DATE* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixCopyDate(PELORIX_DATE* dst, const PELORIX_DATE* src);

/* PELORIX_DATE_TIME */
PLX_EXPORT BOOLEAN PelorixInitDateTime(PELORIX_DATE_TIME* rec);
PLX_EXPORT BOOLEAN PelorixSetDateTimeDate(PELORIX_DATE_TIME* rec, WORD year, PELORIX_MONTH month,
                                          BYTE day);
PLX_EXPORT BOOLEAN PelorixSetDateTimeTime(PELORIX_DATE_TIME* rec, BYTE hour, BYTE minute,
                                          BYTE second, BYTE hundredths);
/* The result can be handed straight to the PELORIX_DATE routines, which lets one field be changed
   without supplying the whole date again. */
PLX_EXPORT PELORIX_DATE* PelorixGetDateTimeDatePtr(PELORIX_DATE_TIME* rec);
PLX_EXPORT PELORIX_TIME* PelorixGetDateTimeTimePtr(PELORIX_DATE_TIME* rec);
PLX_EXPORT BOOLEAN PelorixCopyDateTimeDate(PELORIX_DATE_TIME* rec, const PELORIX_DATE* date);
PLX_EXPORT BOOLEAN PelorixCopyDateTimeTime(PELORIX_DATE_TIME* rec, const PELORIX_TIME* time);
PLX_EXPORT BOOLEAN PelorixCopyDateTime(PELORIX_DATE_TIME* dst, const PELORIX_DATE_TIME* src);

/* PELORIX_OCTET_STRING; the copy copies the descriptor, not the octets. */
PLX_EXPORT BOOLEAN PelorixInitOctetString(PELORIX_OCTET_STRING* rec, BYTE* buffer, DWORD size,
                                          DWORD count);
PLX_EXPORT BOOLEAN PelorixSetOctetStringBuffer(PELORIX_OCTET_STRING* rec, BYTE* buffer, DWORD size);
/* The record is const but the returned pointer is not, so the octets can be modified even through
   a read-only descriptor. */
PLX_EXPORT BYTE* PelorixGetOctetStringBufferPtr(const PELORIX_OCTET_STRING* rec);
PLX_EXPORT DWORD PelorixGetOctetStringBufferSize(const PELORIX_OCTET_STRING* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetOctetStringCount(PELORIX_OCTET_STRING* rec, DWORD count);
PLX_EXPORT DWORD PelorixGetOctetStringCount(const PELORIX_OCTET_STRING* rec); /* 0 */
/* Afterwards both records refer to the same buffer: octets written through one are seen through
   the other, and the buffer must outlive both. */
PLX_EXPORT BOOLEAN PelorixCopyOctetString(PELORIX_OCTET_STRING* dst,
                                          const PELORIX_OCTET_STRING* src);

/* PELORIX_ERROR_TYPE; Gets give -1 for NULL. */
PLX_EXPORT BOOLEAN PelorixInitErrorType(PELORIX_ERROR_TYPE* rec, DWORD errorClass, DWORD errorCode);
PLX_EXPORT DWORD PelorixGetErrorTypeClass(const PELORIX_ERROR_TYPE* rec);
PLX_EXPORT BOOLEAN PelorixSetErrorTypeClass(PELORIX_ERROR_TYPE* rec, DWORD errorClass);
PLX_EXPORT DWORD PelorixGetErrorTypeCode(const PELORIX_ERROR_TYPE* rec);
PLX_EXPORT BOOLEAN PelorixSetErrorTypeCode(PELORIX_ERROR_TYPE* rec, DWORD errorCode);
PLX_EXPORT BOOLEAN PelorixCopyErrorType(PELORIX_ERROR_TYPE* dst, const PELORIX_ERROR_TYPE* src);

/* PELORIX_ERROR; Gets give -1 for NULL, and the three readers of the word at
 * 4 read it whatever FailureType says. */
PLX_EXPORT BOOLEAN PelorixInitErrorError(PELORIX_ERROR* rec, DWORD errorClass, DWORD errorCode);
PLX_EXPORT BOOLEAN PelorixSetErrorErrorSpec(PELORIX_ERROR* rec, DWORD errorClass, DWORD errorCode);
PLX_EXPORT BOOLEAN PelorixInitErrorAbort(PELORIX_ERROR* rec, DWORD reason);
PLX_EXPORT BOOLEAN PelorixSetErrorAbortReason(PELORIX_ERROR* rec, DWORD reason);
PLX_EXPORT BOOLEAN PelorixInitErrorReject(PELORIX_ERROR* rec, DWORD reason);
PLX_EXPORT BOOLEAN PelorixSetErrorRejectReason(PELORIX_ERROR* rec, DWORD reason);
/* Check this before reading a reason or class. After PelorixInitErrorAbort with reason 4,
   PelorixGetErrorRejectReason also gives 4, because both reasons are read from the same word. */
PLX_EXPORT DWORD PelorixGetErrorFailureType(const PELORIX_ERROR* rec);
PLX_EXPORT DWORD PelorixGetErrorErrorClass(const PELORIX_ERROR* rec);
PLX_EXPORT DWORD PelorixGetErrorErrorCode(const PELORIX_ERROR* rec);
PLX_EXPORT DWORD PelorixGetErrorAbortReason(const PELORIX_ERROR* rec);
PLX_EXPORT DWORD PelorixGetErrorRejectReason(const PELORIX_ERROR* rec);
PLX_EXPORT BOOLEAN PelorixCopyError(PELORIX_ERROR* dst, const PELORIX_ERROR* src);

/* PELORIX_DBCS_STRING; the clone shares the string. */
PLX_EXPORT BOOLEAN PelorixInitDBCSString(PELORIX_DBCS_STRING* rec, WORD codePage,
                                         const char* string);
PLX_EXPORT BOOLEAN PelorixSetDBCSStringCodePage(PELORIX_DBCS_STRING* rec, WORD codePage);
PLX_EXPORT WORD PelorixGetDBCSStringCodePage(const PELORIX_DBCS_STRING* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetDBCSStringStringPtr(PELORIX_DBCS_STRING* rec, const char* string);
PLX_EXPORT const char* PelorixGetDBCSStringStringPtr(const PELORIX_DBCS_STRING* rec);
/* Source and clone point to the same characters, so releasing the string while either record is
   still in use leaves that record with a dangling pointer. Pointing one record at another string
   does not redirect the other. */
PLX_EXPORT BOOLEAN PelorixCloneDBCSString(PELORIX_DBCS_STRING* dst, const PELORIX_DBCS_STRING* src);

/* Pairs with PLX_BEGIN_C, so new declarations belong above this line. */
PLX_END_C

#endif
