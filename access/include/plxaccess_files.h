/* Access routines of the AtomicReadFile, AtomicWriteFile and ReadRange
 * records and of the trend-log record. The conventions of plxaccess_basic.h
 * hold. Copy and Clone share the data buffers. Record readers give NULL for
 * an index not below the record count. */
#ifndef PLXACCESS_FILES_H
#define PLXACCESS_FILES_H

#include "pelorix_records_files.h"

/* Prepares, reads and duplicates the records that carry file transfers, log entries and range
   reads. File records take one of two forms, an octet stream or a list of records, and a range is
   chosen by position, sequence number or time; the initialiser picks the form and a type reader
   reports it. The usual path is to initialise a record, adjust it with setters where they exist,
   then ask the type before reading the fields of that form. Buffers are shared rather than
   duplicated, so their owner has to keep them alive while a record or its clone is in use. */
PLX_BEGIN_C

/* PELORIX_READ_FILE_SPEC; Gets give -1 for NULL. */
PLX_EXPORT BOOLEAN PelorixInitRFSpecStream(PELORIX_READ_FILE_SPEC* rec, int32_t start,
                                           DWORD octetCount);
/* Selects record access, so start and count are in whole file records. Start 10 with count 5 asks
   for records 10 to 14, whereas the same numbers in the stream form ask for octets 10 to 14. */
PLX_EXPORT BOOLEAN PelorixInitRFSpecRecords(PELORIX_READ_FILE_SPEC* rec, int32_t start,
                                            DWORD recordCount);
/* Ask this before the readers below, since it tells whether the position and octet count or the
   start record and record count apply. The -1 for NULL comes back as 4294967295 because the return
   type is unsigned. */
PLX_EXPORT DWORD PelorixGetRFSpecAccessType(const PELORIX_READ_FILE_SPEC* rec);
PLX_EXPORT int32_t PelorixGetRFSpecStartPos(const PELORIX_READ_FILE_SPEC* rec);
/* Compare the result with (DWORD)-1, not with a test for below zero: an unsigned value is never
   negative, so such a test would let the NULL answer through as a count of 4294967295. */
PLX_EXPORT DWORD PelorixGetRFSpecOctetCount(const PELORIX_READ_FILE_SPEC* rec);
PLX_EXPORT int32_t PelorixGetRFSpecStartRecord(const PELORIX_READ_FILE_SPEC* rec);
PLX_EXPORT DWORD PelorixGetRFSpecRecordCount(const PELORIX_READ_FILE_SPEC* rec);
/* There are no setters for this record, so a changed range means initialising again. It holds only
   numbers, which is why a plain copy leaves the two records independent of each other. */
PLX_EXPORT BOOLEAN PelorixCopyRFSpec(PELORIX_READ_FILE_SPEC* dst,
                                     const PELORIX_READ_FILE_SPEC* src);

/* PELORIX_READ_FILE_INFO */
PLX_EXPORT BOOLEAN PelorixInitRFInfoStream(PELORIX_READ_FILE_INFO* rec,
                                           const PELORIX_OBJECT_ID* file, int32_t start,
                                           DWORD octetCount);
/* Unlike the spec record, this one also names the file. The start is signed and the count
   unsigned, so take care when adding them: a mixed sum is worked out as unsigned, and a negative
   start turns into a large number. */
PLX_EXPORT BOOLEAN PelorixInitRFInfoRecords(PELORIX_READ_FILE_INFO* rec,
                                            const PELORIX_OBJECT_ID* file, int32_t start,
                                            DWORD recordCount);
/* Takes a non-const record because the returned pointer permits writing, which lets a caller alter
   the identifier without going through the setter. */
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetRFInfoFileIDPtr(PELORIX_READ_FILE_INFO* rec);
PLX_EXPORT BOOLEAN PelorixSetRFInfoFileID(PELORIX_READ_FILE_INFO* rec,
                                          const PELORIX_OBJECT_ID* file);
PLX_EXPORT DWORD PelorixGetRFInfoAccessType(const PELORIX_READ_FILE_INFO* rec); /* -1 */
/* Moves the range while the file identifier is given separately, which suits reading in pieces.
   After 480 octets from position 0 the next call passes start 480; advance by the octets received,
   not by those requested, since the last piece may be shorter. */
PLX_EXPORT BOOLEAN PelorixSetRFInfoStreamRange(PELORIX_READ_FILE_INFO* rec, int32_t start,
                                               DWORD octetCount);
PLX_EXPORT int32_t PelorixGetRFInfoStartPos(const PELORIX_READ_FILE_INFO* rec); /* -1 */
PLX_EXPORT DWORD PelorixGetRFInfoOctetCount(const PELORIX_READ_FILE_INFO* rec); /* -1 */
/* Counterpart of the stream range setter with units of file records. Mixing the two units asks for
   the wrong part of the file, as nothing in the argument types tells them apart. */
PLX_EXPORT BOOLEAN PelorixSetRFInfoRecordRange(PELORIX_READ_FILE_INFO* rec, int32_t start,
                                               DWORD recordCount);
PLX_EXPORT int32_t PelorixGetRFInfoStartRecord(const PELORIX_READ_FILE_INFO* rec); /* -1 */
/* Gives 0 for NULL, while the spec record's reader of the same quantity gives -1. Code moved from
   one record to the other has to change its NULL test as well. */
PLX_EXPORT DWORD PelorixGetRFInfoRecordCount(const PELORIX_READ_FILE_INFO* rec);   /* 0 */
PLX_EXPORT BOOLEAN PelorixCopyRFInfo(PELORIX_READ_FILE_INFO* dst,
                                     const PELORIX_READ_FILE_INFO* src);

/* PELORIX_READ_FILE_RESULT: RecordsSize is the size in octets of the
 * Records array, count times the size of an octet-string record. */
PLX_EXPORT BOOLEAN PelorixInitRFResultStream(PELORIX_READ_FILE_RESULT* rec, int32_t start,
                                             const PELORIX_OCTET_STRING* data);
/* Takes a writable buffer and its size in place of a start position and finished data. The buffer
   belongs to the caller and must outlive the record and its clones. */
PLX_EXPORT BOOLEAN PelorixInitRFResultStreamBuf(PELORIX_READ_FILE_RESULT* rec, BYTE* buffer,
                                                DWORD size);
/* The array is passed with its element count, from which RecordsSize follows. If an octet-string
   record took 16 octets, a count of 3 would give a RecordsSize of 48. */
PLX_EXPORT BOOLEAN PelorixInitRFResultRecords(PELORIX_READ_FILE_RESULT* rec, int32_t start,
                                              PELORIX_OCTET_STRING* records, DWORD count);
/* Takes the size of the array where the form above takes a count, and no start record. Keep the
   two apart: a count passed as a size, or the reverse, shifts the limit that the record reader
   checks. */
PLX_EXPORT BOOLEAN PelorixInitRFResultRecBuf(PELORIX_READ_FILE_RESULT* rec,
                                             PELORIX_OCTET_STRING* records, DWORD arraySize);
PLX_EXPORT BOOLEAN PelorixSetRFResultEOF(PELORIX_READ_FILE_RESULT* rec, BYTE endOfFile);
/* The 0xFF for NULL is distinct from 0 and 1 but still counts as true in a plain condition. A loop
   that reads until end of file therefore stops on NULL, yet must compare with 0xFF to tell that
   from a real end. */
PLX_EXPORT BYTE PelorixGetRFResultEOF(const PELORIX_READ_FILE_RESULT* rec); /* 0xFF */
PLX_EXPORT BOOLEAN PelorixSetRFResultStreamData(PELORIX_READ_FILE_RESULT* rec, int32_t start,
                                                const PELORIX_OCTET_STRING* data);
/* Meaningful for stream access; a record result is located by its start record instead. No reader
   in this group reports the access type, so the caller has to know which form was requested. */
PLX_EXPORT int32_t PelorixGetRFResultStartPos(const PELORIX_READ_FILE_RESULT* rec); /* -1 */
PLX_EXPORT PELORIX_OCTET_STRING* PelorixGetRFResultStreamDataPtr(PELORIX_READ_FILE_RESULT* rec);
PLX_EXPORT BOOLEAN PelorixSetRFResultRecordsData(PELORIX_READ_FILE_RESULT* rec, int32_t start,
                                                 PELORIX_OCTET_STRING* records, DWORD count);
PLX_EXPORT int32_t PelorixGetRFResultStartRecord(const PELORIX_READ_FILE_RESULT* rec); /* -1 */
/* NULL gives 4294967295 here, so check for it before using the result as a loop limit or to size
   an allocation. */
PLX_EXPORT DWORD PelorixGetRFResultRecordCount(const PELORIX_READ_FILE_RESULT* rec);   /* -1 */
/* NULL also for a record beyond RecordsSize. */
PLX_EXPORT PELORIX_OCTET_STRING* PelorixGetRFResultRecordPtr(const PELORIX_READ_FILE_RESULT* rec,
                                                             DWORD index);
/* The shared buffers mean that octets changed through the source show in the clone too. Release
   the buffers once, and only when neither record needs them. */
PLX_EXPORT BOOLEAN PelorixCloneRFResult(PELORIX_READ_FILE_RESULT* dst,
                                        const PELORIX_READ_FILE_RESULT* src);

/* PELORIX_WRITE_FILE_SPEC; Gets give -1 for NULL. */
PLX_EXPORT BOOLEAN PelorixInitWFSpecStream(PELORIX_WRITE_FILE_SPEC* rec, int32_t start,
                                           const PELORIX_OCTET_STRING* data);
/* The array is not const, and the record reader below hands out writable pointers. Keep the array
   and the octets it refers to in place until the write request has been dealt with. */
PLX_EXPORT BOOLEAN PelorixInitWFSpecRecords(PELORIX_WRITE_FILE_SPEC* rec, int32_t start,
                                            PELORIX_OCTET_STRING* records, DWORD count);
PLX_EXPORT DWORD PelorixGetWFSpecAccessType(const PELORIX_WRITE_FILE_SPEC* rec);
/* A start of -1 is also the value by which AtomicWriteFile asks to append to the file. The result
   alone thus cannot tell an append from a NULL record; check the pointer first. */
PLX_EXPORT int32_t PelorixGetWFSpecStartPos(const PELORIX_WRITE_FILE_SPEC* rec);
PLX_EXPORT int32_t PelorixGetWFSpecStartRecord(const PELORIX_WRITE_FILE_SPEC* rec);
PLX_EXPORT DWORD PelorixGetWFSpecRecordCount(const PELORIX_WRITE_FILE_SPEC* rec);
PLX_EXPORT PELORIX_OCTET_STRING* PelorixGetWFSpecStreamDataPtr(PELORIX_WRITE_FILE_SPEC* rec);
/* Accepts a const record but returns a writable pointer, so the const protects the record itself
   and not the octet strings it leads to. */
PLX_EXPORT PELORIX_OCTET_STRING* PelorixGetWFSpecRecordPtr(const PELORIX_WRITE_FILE_SPEC* rec,
                                                           DWORD index);
/* Named Clone rather than Copy, as are the other records here that carry data buffers. The second
   record is not a deep duplicate and gives no ownership of the data. */
PLX_EXPORT BOOLEAN PelorixCloneWFSpec(PELORIX_WRITE_FILE_SPEC* dst,
                                      const PELORIX_WRITE_FILE_SPEC* src);

/* PELORIX_WRITE_FILE_INFO; Gets give -1 for NULL. */
PLX_EXPORT BOOLEAN PelorixInitWFInfoStream(PELORIX_WRITE_FILE_INFO* rec,
                                           const PELORIX_OBJECT_ID* file, int32_t start,
                                           const PELORIX_OCTET_STRING* data);
/* Bundles the file identifier, start record and data in one call. The count is in array elements,
   not octets, and has to match the array because no separate size is passed. */
PLX_EXPORT BOOLEAN PelorixInitWFInfoRecords(PELORIX_WRITE_FILE_INFO* rec,
                                            const PELORIX_OBJECT_ID* file, int32_t start,
                                            PELORIX_OCTET_STRING* records, DWORD count);
PLX_EXPORT BOOLEAN PelorixSetWFInfoFileID(PELORIX_WRITE_FILE_INFO* rec,
                                          const PELORIX_OBJECT_ID* file);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetWFInfoFileIDPtr(PELORIX_WRITE_FILE_INFO* rec);
PLX_EXPORT DWORD PelorixGetWFInfoAccessType(const PELORIX_WRITE_FILE_INFO* rec);
/* Start and data are replaced together, which keeps the position in step with the octets. When
   writing in pieces, a 200-octet piece at position 400 is followed by one at 600. */
PLX_EXPORT BOOLEAN PelorixSetWFInfoStreamData(PELORIX_WRITE_FILE_INFO* rec, int32_t start,
                                              const PELORIX_OCTET_STRING* data);
PLX_EXPORT int32_t PelorixGetWFInfoStartPos(const PELORIX_WRITE_FILE_INFO* rec);
PLX_EXPORT PELORIX_OCTET_STRING* PelorixGetWFInfoStreamDataPtr(PELORIX_WRITE_FILE_INFO* rec);
/* Replaces start, array and count together for the same reason as the stream setter: a count left
   from a longer array would let the reader accept indexes that the new one lacks. */
PLX_EXPORT BOOLEAN PelorixSetWFInfoRecordsData(PELORIX_WRITE_FILE_INFO* rec, int32_t start,
                                               PELORIX_OCTET_STRING* records, DWORD count);
/* As with the stream position, -1 can mean an append in a write request as well as a NULL record. */
PLX_EXPORT int32_t PelorixGetWFInfoStartRecord(const PELORIX_WRITE_FILE_INFO* rec);
/* Valid indexes for the reader below run from 0 to this value less one. For NULL the value is
   4294967295, though that reader still answers NULL for an index it refuses. */
PLX_EXPORT DWORD PelorixGetWFInfoRecordCount(const PELORIX_WRITE_FILE_INFO* rec);
PLX_EXPORT PELORIX_OCTET_STRING* PelorixGetWFInfoRecordPtr(const PELORIX_WRITE_FILE_INFO* rec,
                                                           DWORD index);
PLX_EXPORT BOOLEAN PelorixCloneWFInfo(PELORIX_WRITE_FILE_INFO* dst,
                                      const PELORIX_WRITE_FILE_INFO* src);

/* PELORIX_WRITE_FILE_RESULT */
PLX_EXPORT BOOLEAN PelorixInitWFResultStream(PELORIX_WRITE_FILE_RESULT* rec, int32_t start);
/* Only a start is kept, since the answer to a write reports where the data went and not the data.
   This matters after an append, where the requester did not know the position beforehand. */
PLX_EXPORT BOOLEAN PelorixInitWFResultRecords(PELORIX_WRITE_FILE_RESULT* rec, int32_t start);
/* The result group has no access type reader, so choose between this and the start record by the
   form of the request that was sent. */
PLX_EXPORT int32_t PelorixGetWFResultStartPos(const PELORIX_WRITE_FILE_RESULT* rec);    /* -1 */
PLX_EXPORT int32_t PelorixGetWFResultStartRecord(const PELORIX_WRITE_FILE_RESULT* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixCopyWFResult(PELORIX_WRITE_FILE_RESULT* dst,
                                       const PELORIX_WRITE_FILE_RESULT* src);

/* PELORIX_LOG_RECORD: each initialiser takes the time stamp and the datum
 * and leaves the status flags absent; the setters of a datum set Type; the
 * readers read the datum whatever Type says. */
PLX_EXPORT BOOLEAN PelorixInitLogRecordLogStatus(PELORIX_LOG_RECORD* rec,
                                                 const PELORIX_DATE_TIME* stamp,
                                                 const PELORIX_BIT_STRING* status);
PLX_EXPORT BOOLEAN PelorixInitLogRecordBoolValue(PELORIX_LOG_RECORD* rec,
                                                 const PELORIX_DATE_TIME* stamp, BOOLEAN value);
PLX_EXPORT BOOLEAN PelorixInitLogRecordRealValue(PELORIX_LOG_RECORD* rec,
                                                 const PELORIX_DATE_TIME* stamp, double value);
/* Enumerated and unsigned values are both DWORD, so the compiler does not catch a mix-up; the
   choice of routine decides which Type is recorded. */
PLX_EXPORT BOOLEAN PelorixInitLogRecordEnumValue(PELORIX_LOG_RECORD* rec,
                                                 const PELORIX_DATE_TIME* stamp, DWORD value);
PLX_EXPORT BOOLEAN PelorixInitLogRecordUnsignedValue(PELORIX_LOG_RECORD* rec,
                                                     const PELORIX_DATE_TIME* stamp, DWORD value);
PLX_EXPORT BOOLEAN PelorixInitLogRecordSignedValue(PELORIX_LOG_RECORD* rec,
                                                   const PELORIX_DATE_TIME* stamp, int32_t value);
PLX_EXPORT BOOLEAN PelorixInitLogRecordBitStrValue(PELORIX_LOG_RECORD* rec,
                                                   const PELORIX_DATE_TIME* stamp,
                                                   const PELORIX_BIT_STRING* value);
PLX_EXPORT BOOLEAN PelorixInitLogRecordError(PELORIX_LOG_RECORD* rec,
                                             const PELORIX_DATE_TIME* stamp,
                                             const PELORIX_ERROR_TYPE* error);
/* The change is a plain double, as a real value is. It is told from a logged measurement by Type
   alone. */
PLX_EXPORT BOOLEAN PelorixInitLogRecordTimeChange(PELORIX_LOG_RECORD* rec,
                                                  const PELORIX_DATE_TIME* stamp, double change);
/* For a value that none of the specific forms fits. The contents descriptor leads to a buffer
   which, like other data buffers here, has to stay valid as long as the log record or a clone uses
   it. */
PLX_EXPORT BOOLEAN PelorixInitLogRecordAnyValue(PELORIX_LOG_RECORD* rec,
                                                const PELORIX_DATE_TIME* stamp,
                                                const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT BOOLEAN PelorixSetLogRecordTimeStamp(PELORIX_LOG_RECORD* rec,
                                                const PELORIX_DATE_TIME* stamp);
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetLogRecordTimeStampPtr(PELORIX_LOG_RECORD* rec);
/* Check this before calling a datum reader, because those readers do not check it themselves. A
   record initialised with a real value and read as signed gives no error, only a number that means
   nothing. */
PLX_EXPORT DWORD PelorixGetLogRecordType(const PELORIX_LOG_RECORD* rec); /* -1 */
/* Takes no datum, so the caller must see to it that the datum present fits the new type. After a
   datum setter this call is not needed, and a different type would break the match. */
PLX_EXPORT BOOLEAN PelorixSetLogRecordType(PELORIX_LOG_RECORD* rec, DWORD type);
PLX_EXPORT BOOLEAN PelorixSetLogRecordLogStatus(PELORIX_LOG_RECORD* rec,
                                                const PELORIX_BIT_STRING* status);
PLX_EXPORT BOOLEAN PelorixSetLogRecordTimeChange(PELORIX_LOG_RECORD* rec, double change);
PLX_EXPORT BOOLEAN PelorixSetLogRecordError(PELORIX_LOG_RECORD* rec,
                                            const PELORIX_ERROR_TYPE* error);
/* Type changes with the value, so a record can be turned from one kind to another in one step;
   time stamp and status flags have setters of their own. */
PLX_EXPORT BOOLEAN PelorixSetLogRecordBoolValue(PELORIX_LOG_RECORD* rec, BOOLEAN value);
PLX_EXPORT BOOLEAN PelorixSetLogRecordRealValue(PELORIX_LOG_RECORD* rec, double value);
PLX_EXPORT BOOLEAN PelorixSetLogRecordEnumValue(PELORIX_LOG_RECORD* rec, DWORD value);
PLX_EXPORT BOOLEAN PelorixSetLogRecordUnsignedValue(PELORIX_LOG_RECORD* rec, DWORD value);
PLX_EXPORT BOOLEAN PelorixSetLogRecordSignedValue(PELORIX_LOG_RECORD* rec, int32_t value);
PLX_EXPORT BOOLEAN PelorixSetLogRecordBitStrValue(PELORIX_LOG_RECORD* rec,
                                                  const PELORIX_BIT_STRING* value);
PLX_EXPORT BOOLEAN PelorixSetLogRecordAnyValue(PELORIX_LOG_RECORD* rec,
                                               const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetLogRecordLogStatusPtr(PELORIX_LOG_RECORD* rec);
PLX_EXPORT double PelorixGetLogRecordTimeChange(const PELORIX_LOG_RECORD* rec); /* 0.0 */
PLX_EXPORT PELORIX_ERROR_TYPE* PelorixGetLogRecordErrorPtr(PELORIX_LOG_RECORD* rec);
/* FALSE and a NULL record both give 0, so test the pointer first where the difference matters. */
PLX_EXPORT BOOLEAN PelorixGetLogRecordBoolValue(const PELORIX_LOG_RECORD* rec);   /* 0 */
PLX_EXPORT double PelorixGetLogRecordRealValue(const PELORIX_LOG_RECORD* rec);    /* 0.0 */
PLX_EXPORT DWORD PelorixGetLogRecordEnumValue(const PELORIX_LOG_RECORD* rec);     /* -1 */
/* The value 4294967295 is also a valid unsigned datum, so it does not prove that the record was
   NULL. The signed reader has the same ambiguity with -1. */
PLX_EXPORT DWORD PelorixGetLogRecordUnsignedValue(const PELORIX_LOG_RECORD* rec); /* -1 */
PLX_EXPORT int32_t PelorixGetLogRecordSignedValue(const PELORIX_LOG_RECORD* rec); /* -1 */
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetLogRecordBitStrValuePtr(PELORIX_LOG_RECORD* rec);
PLX_EXPORT PELORIX_PROPERTY_CONTENTS* PelorixGetLogRecordAnyValuePtr(PELORIX_LOG_RECORD* rec);
/* Call this after an initialiser, never before it, since initialising leaves the flags absent and
   would discard flags set earlier. */
PLX_EXPORT BOOLEAN PelorixSetLogRecordStatusFlags(PELORIX_LOG_RECORD* rec,
                                                  const PELORIX_BIT_STRING* flags);
PLX_EXPORT BOOLEAN PelorixRemoveLogRecordStatusFlags(PELORIX_LOG_RECORD* rec);
/* Gives 0 both for absent flags and for NULL. Ask it before using the flags pointer, because the
   flags are optional and a record fresh from an initialiser has none. */
PLX_EXPORT BOOLEAN PelorixLogRecordStatusFlagsArePresent(const PELORIX_LOG_RECORD* rec); /* 0 */
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetLogRecordStatusFlagsPtr(PELORIX_LOG_RECORD* rec);
/* Covers every kind of datum, including those that refer to buffers, so the sharing rule applies
   even though a number or a Boolean needs no buffer at all. */
PLX_EXPORT BOOLEAN PelorixCloneLogRecord(PELORIX_LOG_RECORD* dst, const PELORIX_LOG_RECORD* src);

/* PELORIX_READ_RANGE_INFO: the plain by-position routines keep the
 * reference index as 16 bits, the V4_1 routines as 32 bits. Gets give -1
 * for NULL; the count is 0 for a range without one. */
PLX_EXPORT BOOLEAN PelorixInitRRInfoWithoutRange(PELORIX_READ_RANGE_INFO* rec,
                                                 const PELORIX_OBJECT_ID* object, DWORD property);
/* Use this form for an index above 65535. Passed to the 16-bit routine, 70000 would be reduced to
   70000 - 65536 = 4464 and select other items without an error. */
PLX_EXPORT BOOLEAN PelorixInitRRInfoByPosV4_1(PELORIX_READ_RANGE_INFO* rec,
                                              const PELORIX_OBJECT_ID* object, DWORD property,
                                              DWORD refIndex, int32_t count);
PLX_EXPORT BOOLEAN PelorixInitRRInfoByPos(PELORIX_READ_RANGE_INFO* rec,
                                          const PELORIX_OBJECT_ID* object, DWORD property,
                                          WORD refIndex, int32_t count);
/* The sign of the count gives the direction in a ReadRange request: 10 asks for up to ten items
   after the reference time, -10 for up to ten before it. */
PLX_EXPORT BOOLEAN PelorixInitRRInfoByTime(PELORIX_READ_RANGE_INFO* rec,
                                           const PELORIX_OBJECT_ID* object, DWORD property,
                                           const PELORIX_DATE_TIME* refTime, int32_t count);
/* Two times bound the range and no count is passed, so the count reader gives 0 for this form. */
PLX_EXPORT BOOLEAN PelorixInitRRInfoByTimeRange(PELORIX_READ_RANGE_INFO* rec,
                                                const PELORIX_OBJECT_ID* object, DWORD property,
                                                const PELORIX_DATE_TIME* start,
                                                const PELORIX_DATE_TIME* end);
/* The same range is called SequenceNum in the setter and BySeqNum in the spec initialiser; search
   for the three spellings when changing how it works. */
PLX_EXPORT BOOLEAN PelorixInitRRInfoBySeqenceNum(PELORIX_READ_RANGE_INFO* rec,
                                                 const PELORIX_OBJECT_ID* object, DWORD property,
                                                 DWORD refSeqNum, int32_t count);
/* Has the same arguments as the ByTime form but is a separate range form with its own setter. Do
   not swap the two merely because the call compiles. */
PLX_EXPORT BOOLEAN PelorixInitRRInfoByTime2(PELORIX_READ_RANGE_INFO* rec,
                                            const PELORIX_OBJECT_ID* object, DWORD property,
                                            const PELORIX_DATE_TIME* refTime, int32_t count);
PLX_EXPORT BOOLEAN PelorixSetRRInfoObjectID(PELORIX_READ_RANGE_INFO* rec,
                                            const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetRRInfoObjectIDPtr(PELORIX_READ_RANGE_INFO* rec);
PLX_EXPORT BOOLEAN PelorixSetRRInfoPropID(PELORIX_READ_RANGE_INFO* rec, DWORD property);
PLX_EXPORT DWORD PelorixGetRRInfoPropID(const PELORIX_READ_RANGE_INFO* rec);
/* The initialisers take no array index, so a request for one element of an array property sets it
   here after initialising. */
PLX_EXPORT BOOLEAN PelorixSetRRInfoIndex(PELORIX_READ_RANGE_INFO* rec, int32_t index);
PLX_EXPORT int32_t PelorixGetRRInfoIndex(const PELORIX_READ_RANGE_INFO* rec);
/* Turns the request into one without a range while the object and property need not be given
   again. The count then reads as 0. */
PLX_EXPORT BOOLEAN PelorixRemoveRRInfoRange(PELORIX_READ_RANGE_INFO* rec);
PLX_EXPORT BOOLEAN PelorixSetRRInfoPosRangeV4_1(PELORIX_READ_RANGE_INFO* rec, DWORD refIndex,
                                                int32_t count);
PLX_EXPORT BOOLEAN PelorixSetRRInfoPosRange(PELORIX_READ_RANGE_INFO* rec, WORD refIndex,
                                            int32_t count);
PLX_EXPORT BOOLEAN PelorixSetRRInfoTimeRange(PELORIX_READ_RANGE_INFO* rec,
                                             const PELORIX_DATE_TIME* refTime, int32_t count);
PLX_EXPORT BOOLEAN PelorixSetRRInfoTimeRangeRange(PELORIX_READ_RANGE_INFO* rec,
                                                  const PELORIX_DATE_TIME* start,
                                                  const PELORIX_DATE_TIME* end);
PLX_EXPORT BOOLEAN PelorixSetRRInfoSequenceNumRange(PELORIX_READ_RANGE_INFO* rec, DWORD refSeqNum,
                                                    int32_t count);
PLX_EXPORT BOOLEAN PelorixSetRRInfoTime2Range(PELORIX_READ_RANGE_INFO* rec,
                                              const PELORIX_DATE_TIME* refTime, int32_t count);
/* Decides which of the reference readers below applies: index, sequence number, one time, or a
   start and end time. */
PLX_EXPORT DWORD PelorixGetRRInfoRangeType(const PELORIX_READ_RANGE_INFO* rec);
/* Three outcomes need care: 0 means the range has no count, -1 may be a NULL record, and -1 may
   equally be a real request for one item before the reference. */
PLX_EXPORT int32_t PelorixGetRRInfoCount(const PELORIX_READ_RANGE_INFO* rec);
PLX_EXPORT DWORD PelorixGetRRInfoRefIndexV4_1(const PELORIX_READ_RANGE_INFO* rec);
/* The NULL answer 65535 is also the highest index that fits in 16 bits. Use the V4_1 reader for a
   range set by a V4_1 routine, as a larger index does not fit this return type. */
PLX_EXPORT WORD PelorixGetRRInfoRefIndex(const PELORIX_READ_RANGE_INFO* rec); /* 0xFFFF */
PLX_EXPORT DWORD PelorixGetRRInfoRefSeqNum(const PELORIX_READ_RANGE_INFO* rec);
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetRRInfoRefTimePtr(PELORIX_READ_RANGE_INFO* rec);
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetRRInfoStartTimePtr(PELORIX_READ_RANGE_INFO* rec);
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetRRInfoEndTimePtr(PELORIX_READ_RANGE_INFO* rec);
PLX_EXPORT BOOLEAN PelorixCopyRRInfo(PELORIX_READ_RANGE_INFO* dst,
                                     const PELORIX_READ_RANGE_INFO* src);

/* PELORIX_READ_RANGE_SPEC: the count is -1 for a range without one. */
PLX_EXPORT BOOLEAN PelorixInitRRSpecWithoutRange(PELORIX_READ_RANGE_SPEC* rec);
PLX_EXPORT BOOLEAN PelorixInitRRSpecByPosV4_1(PELORIX_READ_RANGE_SPEC* rec, DWORD refIndex,
                                              int32_t count);
PLX_EXPORT BOOLEAN PelorixInitRRSpecByPos(PELORIX_READ_RANGE_SPEC* rec, WORD refIndex,
                                          int32_t count);
PLX_EXPORT BOOLEAN PelorixInitRRSpecByTime(PELORIX_READ_RANGE_SPEC* rec,
                                           const PELORIX_DATE_TIME* refTime, int32_t count);
PLX_EXPORT BOOLEAN PelorixInitRRSpecByTimeRange(PELORIX_READ_RANGE_SPEC* rec,
                                                const PELORIX_DATE_TIME* start,
                                                const PELORIX_DATE_TIME* end);
PLX_EXPORT BOOLEAN PelorixInitRRSpecBySeqNum(PELORIX_READ_RANGE_SPEC* rec, DWORD refSeqNum,
                                             int32_t count);
PLX_EXPORT BOOLEAN PelorixInitRRSpecByTime2(PELORIX_READ_RANGE_SPEC* rec,
                                            const PELORIX_DATE_TIME* refTime, int32_t count);
PLX_EXPORT DWORD PelorixGetRRSpecRangeType(const PELORIX_READ_RANGE_SPEC* rec); /* -1 */
/* A range without a count gives -1 here but 0 in the info record, so shared code cannot use one
   test for both. As -1 is also a possible count, look at the range type first. */
PLX_EXPORT int32_t PelorixGetRRSpecCount(const PELORIX_READ_RANGE_SPEC* rec);
PLX_EXPORT DWORD PelorixGetRRSpecRefIndexV4_1(const PELORIX_READ_RANGE_SPEC* rec); /* -1 */
PLX_EXPORT WORD PelorixGetRRSpecRefIndex(const PELORIX_READ_RANGE_SPEC* rec);      /* 0xFFFF */
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetRRSpecRefTimePtr(PELORIX_READ_RANGE_SPEC* rec);
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetRRSpecStartTimePtr(PELORIX_READ_RANGE_SPEC* rec);
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetRRSpecEndTimePtr(PELORIX_READ_RANGE_SPEC* rec);
PLX_EXPORT DWORD PelorixGetRRSpecRefSeqNum(const PELORIX_READ_RANGE_SPEC* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixCopyRRSpec(PELORIX_READ_RANGE_SPEC* dst,
                                     const PELORIX_READ_RANGE_SPEC* src);

/* PELORIX_READ_RANGE_RAW_RESULT: an items descriptor that counts elements
 * but has no buffer is refused before anything is written. */
PLX_EXPORT BOOLEAN PelorixInitRRRawResultV4_1(PELORIX_READ_RANGE_RAW_RESULT* rec,
                                              const PELORIX_OBJECT_ID* object, DWORD property,
                                              int32_t index, const PELORIX_BIT_STRING* flags,
                                              const PELORIX_PROPERTY_CONTENTS* items);
PLX_EXPORT BOOLEAN PelorixInitRRRawResult(PELORIX_READ_RANGE_RAW_RESULT* rec,
                                          const PELORIX_OBJECT_ID* object, DWORD property,
                                          int32_t index, const PELORIX_BIT_STRING* flags,
                                          const PELORIX_PROPERTY_CONTENTS* items);
PLX_EXPORT BOOLEAN PelorixSetRRRawResultObjectID(PELORIX_READ_RANGE_RAW_RESULT* rec,
                                                 const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetRRRawResultObjectIDPtr(PELORIX_READ_RANGE_RAW_RESULT* rec);
PLX_EXPORT BOOLEAN PelorixSetRRRawResultPropID(PELORIX_READ_RANGE_RAW_RESULT* rec, DWORD property);
PLX_EXPORT DWORD PelorixGetRRRawResultPropID(const PELORIX_READ_RANGE_RAW_RESULT* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetRRRawResultIndex(PELORIX_READ_RANGE_RAW_RESULT* rec, int32_t index);
PLX_EXPORT int32_t PelorixGetRRRawResultIndex(const PELORIX_READ_RANGE_RAW_RESULT* rec); /* -1 */
/* These flags tell the requester whether the items include the first or last of the list and
   whether more remain, so update them whenever the items are replaced. */
PLX_EXPORT BOOLEAN PelorixSetRRRawResultFlags(PELORIX_READ_RANGE_RAW_RESULT* rec,
                                              const PELORIX_BIT_STRING* flags);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetRRRawResultFlagsPtr(PELORIX_READ_RANGE_RAW_RESULT* rec);
/* The check for a missing buffer applies here as in the initialisers, so a failed call keeps the
   earlier items. The buffer stays shared with the caller. */
PLX_EXPORT BOOLEAN PelorixSetRRRawResultItems(PELORIX_READ_RANGE_RAW_RESULT* rec,
                                              const PELORIX_PROPERTY_CONTENTS* items);
PLX_EXPORT PELORIX_PROPERTY_CONTENTS*
PelorixGetRRRawResultItemsPtr(PELORIX_READ_RANGE_RAW_RESULT* rec);
/* The initialisers take no sequence number, so set it afterwards when the answer needs one. In
   ReadRange it numbers the first item returned for a request by sequence number or by time. */
PLX_EXPORT BOOLEAN PelorixSetRRRawResultSeqNum(PELORIX_READ_RANGE_RAW_RESULT* rec, DWORD seqNum);
/* Gives 0 for NULL, unlike the property and index readers of this record, which give -1. */
PLX_EXPORT DWORD PelorixGetRRRawResultSeqNum(const PELORIX_READ_RANGE_RAW_RESULT* rec); /* 0 */
/* Both results refer to the same item data afterwards, so freeing it through one leaves the other
   with a dangling pointer. */
PLX_EXPORT BOOLEAN PelorixCloneRRRawResult(PELORIX_READ_RANGE_RAW_RESULT* dst,
                                           const PELORIX_READ_RANGE_RAW_RESULT* src);

PLX_END_C

#endif
