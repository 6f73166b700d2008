/* Access routines of the property-contents descriptor.
 *
 * A descriptor names a data type and points to a caller buffer of BufferSize
 * octets holding ElementsNum elements. No routine writes beyond BufferSize:
 * a routine that would is refused with FALSE before anything changes (the
 * one exception, PelorixInitInContentsString, is noted below). */
#ifndef PLXACCESS_CONTENTS_H
#define PLXACCESS_CONTENTS_H

#include "pelorix_records.h"

/* Moves typed values in and out of a caller's buffer by way of a small descriptor holding type,
   buffer, size and element count. A caller first binds the descriptor to memory, then fills it
   with a Set, Copy, Clone or InitInContents routine, and reads it back with a Get routine or a
   typed pointer. The fill routines keep type and count in step with what they write. Readers
   mostly trust the caller's choice of routine, so the type is to be checked before the octets are
   interpreted. The descriptor does not own the buffer, which must outlive it. */
PLX_BEGIN_C

/* The descriptor itself. */
PLX_EXPORT BOOLEAN PelorixInitContentsToVar(PELORIX_PROPERTY_CONTENTS* c, PELORIX_DATA_TYPE type,
                                            void* buffer, DWORD size);
/* The size is that of the whole buffer, not of one element. For ten DWORDs pass size 40 and count
   10; passing 4 would make later writes of more than one element fail. */
PLX_EXPORT BOOLEAN PelorixInitContentsToArray(PELORIX_PROPERTY_CONTENTS* c, PELORIX_DATA_TYPE type,
                                              void* buffer, DWORD size, WORD count);
/* Takes no data type, so it suits a buffer whose content is decided later by a fill routine, which
   then sets the type. */
PLX_EXPORT BOOLEAN PelorixInitContentsToBuf(PELORIX_PROPERTY_CONTENTS* c, void* buffer, DWORD size);
PLX_EXPORT BOOLEAN PelorixIsContentsEmpty(const PELORIX_PROPERTY_CONTENTS* c);
/* Rebinds the descriptor to other memory. Address and size go together in one call, because the
   size is the bound that the writing routines rely on. */
PLX_EXPORT BOOLEAN PelorixSetContentsBuffer(PELORIX_PROPERTY_CONTENTS* c, void* buffer, DWORD size);
/* Returns an untyped writable pointer from a const descriptor: const protects the descriptor, not
   the caller's memory behind it. Check the type and size before casting. */
PLX_EXPORT void* PelorixGetContentsBufferPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT DWORD PelorixGetContentsBufferSize(const PELORIX_PROPERTY_CONTENTS* c); /* 0 */
/* Changes how the octets are labelled. Going from one type to another does not turn the stored
   value into the new representation; the single-value setters are the way to write one. */
PLX_EXPORT BOOLEAN PelorixSetContentsType(PELORIX_PROPERTY_CONTENTS* c, PELORIX_DATA_TYPE type);
/* The NULL result is -1 cast to the enumeration, so a switch over the types needs a default
   branch. */
PLX_EXPORT PELORIX_DATA_TYPE PelorixGetContentsType(const PELORIX_PROPERTY_CONTENTS* c); /* -1 */
/* The count feeds PelorixGetContentsSize, so a count that does not match the buffer's content
   gives a wrong size there. */
PLX_EXPORT BOOLEAN PelorixSetContentsElementsNum(PELORIX_PROPERTY_CONTENTS* c, WORD count);
PLX_EXPORT WORD PelorixGetContentsElementsNum(const PELORIX_PROPERTY_CONTENTS* c); /* 0 */
/* The octets the elements take. Strings are measured in the buffer and never
 * past its end: an unterminated string counts to the end of the buffer. */
PLX_EXPORT DWORD PelorixGetContentsSize(const PELORIX_PROPERTY_CONTENTS* c); /* 0 */
/* Makes the contents a null value, which is different from having no buffer; PelorixIsContentsNull
   asks for it. */
PLX_EXPORT BOOLEAN PelorixSetContentsNull(PELORIX_PROPERTY_CONTENTS* c);
/* A NULL descriptor also gives TRUE, so a caller may treat both alike as no value present, but
   cannot tell them apart by this result. */
PLX_EXPORT BOOLEAN PelorixIsContentsNull(const PELORIX_PROPERTY_CONTENTS* c); /* TRUE */
/* Duplicates the descriptor only, so both then point at the same buffer. A write through one shows
   in the other, and no room is needed in the old buffer of the destination. */
PLX_EXPORT BOOLEAN PelorixCloneContents(PELORIX_PROPERTY_CONTENTS* dst,
                                        const PELORIX_PROPERTY_CONTENTS* src);
/* Deep copy: Type, ElementsNum and the source's octets into this buffer. */
PLX_EXPORT BOOLEAN PelorixCopyContents(PELORIX_PROPERTY_CONTENTS* dst,
                                       const PELORIX_PROPERTY_CONTENTS* src);

/* Single values at the start of the buffer; a getter reads whatever Type says
 * and gives its NULL result for a missing or too small buffer. */
PLX_EXPORT BOOLEAN PelorixSetContentsReal(PELORIX_PROPERTY_CONTENTS* c, double value);
PLX_EXPORT BOOLEAN PelorixSetContentsDouble(PELORIX_PROPERTY_CONTENTS* c, double value);
/* Takes the value as int32_t, while the unsigned and enumerated setters take a DWORD. A negative
   number passed to one of those would be converted to a large positive one. */
PLX_EXPORT BOOLEAN PelorixSetContentsSigned(PELORIX_PROPERTY_CONTENTS* c, int32_t value);
PLX_EXPORT BOOLEAN PelorixSetContentsUnsigned(PELORIX_PROPERTY_CONTENTS* c, DWORD value);
/* Same parameter type as the unsigned setter; the choice between them matters for the type that a
   later reader finds in the descriptor. */
PLX_EXPORT BOOLEAN PelorixSetContentsEnum(PELORIX_PROPERTY_CONTENTS* c, DWORD value);
PLX_EXPORT BOOLEAN PelorixSetContentsBool(PELORIX_PROPERTY_CONTENTS* c, BOOLEAN value);
/* A result of 0.0 may be a stored zero or a missing or too small buffer. Check the buffer size
   first where the difference counts. */
PLX_EXPORT double PelorixGetContentsReal(const PELORIX_PROPERTY_CONTENTS* c);    /* 0.0 */
PLX_EXPORT double PelorixGetContentsDouble(const PELORIX_PROPERTY_CONTENTS* c);  /* 0.0 */
/* Does not convert. After PelorixSetContentsReal this reads the octets of a floating-point number
   as an integer, so select the getter by PelorixGetContentsType. */
PLX_EXPORT int32_t PelorixGetContentsSigned(const PELORIX_PROPERTY_CONTENTS* c); /* -1 */
/* The failure value arrives as 0xFFFFFFFF, which is also the largest value that can be stored. */
PLX_EXPORT DWORD PelorixGetContentsUnsigned(const PELORIX_PROPERTY_CONTENTS* c); /* -1 */
PLX_EXPORT DWORD PelorixGetContentsEnum(const PELORIX_PROPERTY_CONTENTS* c);     /* -1 */
/* Failure gives 0, the same as FALSE. This differs from the 0xFF that the Boolean getter of
   PELORIX_PROP_STATES gives for NULL. */
PLX_EXPORT BOOLEAN PelorixGetContentsBool(const PELORIX_PROPERTY_CONTENTS* c);   /* 0 */
/* Writes count identifiers one after another, so the buffer needs count times
   sizeof(PELORIX_OBJECT_ID) octets. If one is lacking, the call is refused and no partial list is
   left. */
PLX_EXPORT BOOLEAN PelorixCopyContentsObjList(PELORIX_PROPERTY_CONTENTS* c,
                                              const PELORIX_OBJECT_ID* list, WORD count);

/* Character strings with their terminator. PelorixInitInContentsString sets
 * Type and ElementsNum even when it then finds no buffer to write into. */
PLX_EXPORT BOOLEAN PelorixInitInContentsString(PELORIX_PROPERTY_CONTENTS* c);
/* The pointer leads into the buffer. A string there may lack its terminator if the buffer was
   filled by other means, so bound any scan by BufferSize. */
PLX_EXPORT char* PelorixGetContentsStringPtr(const PELORIX_PROPERTY_CONTENTS* c);
/* The terminator needs room as well: "abc" takes 4 octets, so a buffer of 3 is refused with FALSE
   and keeps its old contents rather than receiving a shortened text. */
PLX_EXPORT BOOLEAN PelorixCopyContentsString(PELORIX_PROPERTY_CONTENTS* c, const char* text);
PLX_EXPORT PELORIX_DBCS_STRING* PelorixGetContentsStringDBCSPtr(const PELORIX_PROPERTY_CONTENTS* c);
/* The source is a PELORIX_DBCS_STRING record, not a bare character pointer as in the other string
   routines. */
PLX_EXPORT BOOLEAN PelorixCopyContentsStringDBCS(PELORIX_PROPERTY_CONTENTS* c,
                                                 const PELORIX_DBCS_STRING* text);
PLX_EXPORT char* PelorixGetContentsStringJISC6226Ptr(const PELORIX_PROPERTY_CONTENTS* c);
/* The parameter is a char pointer like that of the plain and 8859-1 routines, so the compiler
   cannot notice text in the wrong character set. The routine's name is what states the encoding. */
PLX_EXPORT BOOLEAN PelorixCopyContentsStringJISC6226(PELORIX_PROPERTY_CONTENTS* c,
                                                     const char* text);
PLX_EXPORT char32_t* PelorixGetContentsStringUCS4Ptr(const PELORIX_PROPERTY_CONTENTS* c);
/* Each character and the terminator take four octets, so "abc" needs 16 and a buffer of 12 is
   refused. */
PLX_EXPORT BOOLEAN PelorixCopyContentsStringUCS4(PELORIX_PROPERTY_CONTENTS* c,
                                                 const char32_t* text);
/* The result is used as char16_t, so the caller's buffer has to be aligned for two-octet units; a
   plain BYTE array may not be. */
PLX_EXPORT char16_t* PelorixGetContentsStringUCS2Ptr(const PELORIX_PROPERTY_CONTENTS* c);
/* Two octets per unit: "abc" with its terminator needs 8. BufferSize counts octets, so passing the
   number of characters when binding the buffer would halve the usable length. */
PLX_EXPORT BOOLEAN PelorixCopyContentsStringUCS2(PELORIX_PROPERTY_CONTENTS* c,
                                                 const char16_t* text);
PLX_EXPORT char* PelorixGetContentsString88591Ptr(const PELORIX_PROPERTY_CONTENTS* c);
/* Takes one octet per character and one for the terminator, like the plain string, but under a
   character set type of its own. */
PLX_EXPORT BOOLEAN PelorixCopyContentsString88591(PELORIX_PROPERTY_CONTENTS* c, const char* text);

/* Records in contents: InitInContents sets Type and ElementsNum and then
 * initialises the record in the buffer with the record's own Init; Copy and
 * Clone do the same with the record's Copy or Clone; the Ptr routine gives the
 * buffer. ElementsNum is 1, 16 for the priority array. */
PLX_EXPORT BOOLEAN PelorixInitInContentsPriArray(PELORIX_PROPERTY_CONTENTS* c);
/* Gives the start of the buffer as the typed record, as do the other Ptr routines below. The
   buffer must therefore be aligned for that record, and its type should be checked before use. */
PLX_EXPORT PELORIX_PRI_ARRAY* PelorixGetContentsPriArrayPtr(const PELORIX_PROPERTY_CONTENTS* c);
/* Stores the whole array with ElementsNum 16. The buffer has to hold sizeof(PELORIX_PRI_ARRAY)
   octets; room for one item is not enough. */
PLX_EXPORT BOOLEAN PelorixCopyContentsPriArray(PELORIX_PROPERTY_CONTENTS* c,
                                               const PELORIX_PRI_ARRAY* src);
/* For a single item, with ElementsNum 1. Use it when one slot, and not the sixteen of the array,
   is the value. */
PLX_EXPORT BOOLEAN PelorixInitInContentsPriItem(PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT PELORIX_PRI_ARRAY_ITEM* PelorixGetContentsPriItemPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsPriItem(PELORIX_PROPERTY_CONTENTS* c,
                                              const PELORIX_PRI_ARRAY_ITEM* src);
/* Type and instance are both DWORDs and easily exchanged. The type here is the object's, not the
   data type of the descriptor, which the routine sets itself. */
PLX_EXPORT BOOLEAN PelorixInitInContentsObjectID(PELORIX_PROPERTY_CONTENTS* c, DWORD type,
                                                 DWORD instance);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetContentsObjectIDPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsObjectID(PELORIX_PROPERTY_CONTENTS* c,
                                               const PELORIX_OBJECT_ID* src);
/* The count is in bits, while BufferSize is in octets and must cover the whole PELORIX_BIT_STRING
   record. */
PLX_EXPORT BOOLEAN PelorixInitInContentsBitString(PELORIX_PROPERTY_CONTENTS* c, DWORD bitCount);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetContentsBitStrPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsBitString(PELORIX_PROPERTY_CONTENTS* c,
                                                const PELORIX_BIT_STRING* src);
PLX_EXPORT BOOLEAN PelorixInitInContentsDate(PELORIX_PROPERTY_CONTENTS* c, WORD year,
                                             PELORIX_MONTH month, BYTE day);
PLX_EXPORT PELORIX_DATE* PelorixGetContentsDatePtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsDate(PELORIX_PROPERTY_CONTENTS* c, const PELORIX_DATE* src);
/* The four BYTE parts run from the largest unit to the smallest; since they share one type, only
   their order tells them apart. */
PLX_EXPORT BOOLEAN PelorixInitInContentsTime(PELORIX_PROPERTY_CONTENTS* c, BYTE hour, BYTE minute,
                                             BYTE second, BYTE hundredths);
PLX_EXPORT PELORIX_TIME* PelorixGetContentsTimePtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsTime(PELORIX_PROPERTY_CONTENTS* c, const PELORIX_TIME* src);
/* Takes no date or time. Follow it with PelorixGetContentsDateTimePtr and fill the two parts
   through that pointer. */
PLX_EXPORT BOOLEAN PelorixInitInContentsDateTime(PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetContentsDateTimePtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsDateTime(PELORIX_PROPERTY_CONTENTS* c,
                                               const PELORIX_DATE_TIME* src);
/* Two buffers are involved: the descriptor's holds the PELORIX_OCTET_STRING record, while buffer
   and size describe the memory for the octets. Size does not refer to BufferSize, and the two
   areas must not overlap. */
PLX_EXPORT BOOLEAN PelorixInitInContentsOctetStr(PELORIX_PROPERTY_CONTENTS* c, BYTE* buffer,
                                                 DWORD size, DWORD count);
PLX_EXPORT PELORIX_OCTET_STRING* PelorixGetContentsOctetStrPtr(const PELORIX_PROPERTY_CONTENTS* c);
/* Uses the octet string's own Copy and not a Clone. */
PLX_EXPORT BOOLEAN PelorixCopyContentsOctetStr(PELORIX_PROPERTY_CONTENTS* c,
                                               const PELORIX_OCTET_STRING* src);
/* Gives the range no dates yet; set them with the date range routines on the pointer from
   PelorixGetContentsDateRangePtr. */
PLX_EXPORT BOOLEAN PelorixInitInContentsDateRange(PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT PELORIX_DATE_RANGE* PelorixGetContentsDateRangePtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsDateRange(PELORIX_PROPERTY_CONTENTS* c,
                                                const PELORIX_DATE_RANGE* src);
/* The arguments keep the order month, week, day of PelorixInitWeekNDay, to which they are handed
   on. */
PLX_EXPORT BOOLEAN PelorixInitInContentsWeekNDay(PELORIX_PROPERTY_CONTENTS* c, DWORD month,
                                                 DWORD week, DWORD day);
PLX_EXPORT PELORIX_WEEK_N_DAY* PelorixGetContentsWeekNDayPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsWeekNDay(PELORIX_PROPERTY_CONTENTS* c,
                                               const PELORIX_WEEK_N_DAY* src);
/* One of three ways to start a calendar entry in contents. All three produce the same record type,
   so the descriptor's type does not reveal the variant; the tag inside the record does. */
PLX_EXPORT BOOLEAN PelorixInitInContentsCalEntryDate(PELORIX_PROPERTY_CONTENTS* c,
                                                     const PELORIX_DATE* date);
PLX_EXPORT BOOLEAN PelorixInitInContentsCalEntryRange(PELORIX_PROPERTY_CONTENTS* c,
                                                      const PELORIX_DATE_RANGE* range);
PLX_EXPORT BOOLEAN PelorixInitInContentsCalEntryWeekNDay(PELORIX_PROPERTY_CONTENTS* c,
                                                         const PELORIX_WEEK_N_DAY* weekNDay);
/* Pass the result to PelorixGetCalEntryTag before choosing a variant pointer. */
PLX_EXPORT PELORIX_CALENDAR_ENTRY*
PelorixGetContentsCalEntryPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsCalEntry(PELORIX_PROPERTY_CONTENTS* c,
                                               const PELORIX_CALENDAR_ENTRY* src);
/* Index is not a parameter. For an array element, follow with PelorixSetObjPropReferenceIndex on
   the pointer given by the next routine. */
PLX_EXPORT BOOLEAN PelorixInitInContentsObjPropRef(PELORIX_PROPERTY_CONTENTS* c,
                                                   const PELORIX_OBJECT_ID* object, DWORD property);
PLX_EXPORT PELORIX_OBJ_PROP_REFERENCE*
PelorixGetContentsObjPropRefPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsObjPropRef(PELORIX_PROPERTY_CONTENTS* c,
                                                 const PELORIX_OBJ_PROP_REFERENCE* src);
/* Starts a reference without naming a device; add one with PelorixCopyDevObjPropReferenceDevice
   through the Ptr routine. */
PLX_EXPORT BOOLEAN PelorixInitInContentsDevObjPropRef(PELORIX_PROPERTY_CONTENTS* c,
                                                      const PELORIX_OBJECT_ID* object,
                                                      DWORD property);
PLX_EXPORT PELORIX_DEV_OBJ_PROP_REFERENCE*
PelorixGetContentsDevObjPropRefPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsDevObjPropRef(PELORIX_PROPERTY_CONTENTS* c,
                                                    const PELORIX_DEV_OBJ_PROP_REFERENCE* src);
/* Unlike its neighbours this reference has no property parameter: it stands for an object as a
   whole and uses a record type of its own. */
PLX_EXPORT BOOLEAN PelorixInitInContentsDevObjRef(PELORIX_PROPERTY_CONTENTS* c,
                                                  const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_DEV_OBJ_REFERENCE*
PelorixGetContentsDevObjRefPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsDevObjRef(PELORIX_PROPERTY_CONTENTS* c,
                                                const PELORIX_DEV_OBJ_REFERENCE* src);
/* Does not choose a state. A usual sequence is this call, then the Ptr routine, then one of the
   PelorixSetPropStates setters, which sets tag and value together. */
PLX_EXPORT BOOLEAN PelorixInitInContentsPropStates(PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT PELORIX_PROP_STATES* PelorixGetContentsPropStatesPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsPropStates(PELORIX_PROPERTY_CONTENTS* c,
                                                 const PELORIX_PROP_STATES* src);
/* Contents within contents: the record goes into the buffer of c, while its inner descriptor keeps
   pointing at the buffer of value. That buffer must stay alive and must not be the one of c, which
   the record would overwrite. */
PLX_EXPORT BOOLEAN PelorixInitInContentsTimeValue(PELORIX_PROPERTY_CONTENTS* c,
                                                  const PELORIX_TIME* time,
                                                  const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT PELORIX_TIME_VALUE* PelorixGetContentsTimeValuePtr(const PELORIX_PROPERTY_CONTENTS* c);
/* Clones, so the value octets are still those of src. Copying the record into another buffer does
   not make it self-contained. */
PLX_EXPORT BOOLEAN PelorixCloneContentsTimeValue(PELORIX_PROPERTY_CONTENTS* c,
                                                 const PELORIX_TIME_VALUE* src);
/* Needs room just for the special event record. The entries stay in the caller's array, which must
   remain valid while the contents are used, so they do not count against BufferSize. */
PLX_EXPORT BOOLEAN PelorixInitInContentsSpecEvEntry(PELORIX_PROPERTY_CONTENTS* c,
                                                    const PELORIX_CALENDAR_ENTRY* entry,
                                                    PELORIX_TIME_VALUE* entries, WORD count,
                                                    BYTE priority);
/* The form with a calendar reference; a reader tells it from the embedded form by
   PelorixGetSpecEventTag, not by the descriptor's type. */
PLX_EXPORT BOOLEAN PelorixInitInContentsSpecEvRef(PELORIX_PROPERTY_CONTENTS* c,
                                                  const PELORIX_OBJECT_ID* calendar,
                                                  PELORIX_TIME_VALUE* entries, WORD count,
                                                  BYTE priority);
PLX_EXPORT PELORIX_SPECIAL_EVENT* PelorixGetContentsSpecEvPtr(const PELORIX_PROPERTY_CONTENTS* c);
/* The cloned event refers to the entry array of src, so an edit to that array shows in both. */
PLX_EXPORT BOOLEAN PelorixCloneContentsSpecEv(PELORIX_PROPERTY_CONTENTS* c,
                                              const PELORIX_SPECIAL_EVENT* src);
/* Device and address forms give contents of the same type; PelorixGetRecipientTag on the record
   tells them apart. */
PLX_EXPORT BOOLEAN PelorixInitInContentsRecipientDev(PELORIX_PROPERTY_CONTENTS* c,
                                                     const PELORIX_OBJECT_ID* device);
PLX_EXPORT BOOLEAN PelorixInitInContentsRecipientAddr(PELORIX_PROPERTY_CONTENTS* c,
                                                      const PELORIX_ADDRESS* address);
PLX_EXPORT PELORIX_RECIPIENT* PelorixGetContentsRecipientPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsRecipient(PELORIX_PROPERTY_CONTENTS* c,
                                                const PELORIX_RECIPIENT* src);
/* Takes no property. Supply one with PelorixCopySetpointRefProperty on the pointer from the next
   routine. */
PLX_EXPORT BOOLEAN PelorixInitInContentsSetpointRef(PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT PELORIX_SETPOINT_REF*
PelorixGetContentsSetpointRefPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsSetpointRef(PELORIX_PROPERTY_CONTENTS* c,
                                                  const PELORIX_SETPOINT_REF* src);
/* The days and transition bits are missing from the parameters, as in PelorixInitDestination. Set
   them through the Ptr routine when particular ones are needed. */
PLX_EXPORT BOOLEAN PelorixInitInContentsDestination(PELORIX_PROPERTY_CONTENTS* c,
                                                    const PELORIX_TIME* from,
                                                    const PELORIX_TIME* to,
                                                    const PELORIX_RECIPIENT* recipient,
                                                    DWORD processID, BYTE confirmed);
PLX_EXPORT PELORIX_DESTINATION*
PelorixGetContentsDestinationPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsDestination(PELORIX_PROPERTY_CONTENTS* c,
                                                  const PELORIX_DESTINATION* src);
/* Attaches no entries. Use PelorixSetDailyScheduleEntries on the record in the buffer, and keep
   that array alive as long as the contents. */
PLX_EXPORT BOOLEAN PelorixInitInContentsSchedule(PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT PELORIX_DAILY_SCHEDULE*
PelorixGetContentsSchedulePtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCloneContentsSchedule(PELORIX_PROPERTY_CONTENTS* c,
                                                const PELORIX_DAILY_SCHEDULE* src);
/* The descriptor c receives the record, and value is cloned into it. The octets of value are
   shared, so they need separate memory that lasts as long as the record. */
PLX_EXPORT BOOLEAN PelorixInitInContentsPropValue(PELORIX_PROPERTY_CONTENTS* c, DWORD property,
                                                  const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT PELORIX_PROPERTY_VALUE*
PelorixGetContentsPropValuePtr(const PELORIX_PROPERTY_CONTENTS* c);
/* After this call two records share one value buffer; property, index and priority can still be
   changed separately. */
PLX_EXPORT BOOLEAN PelorixCloneContentsPropValue(PELORIX_PROPERTY_CONTENTS* c,
                                                 const PELORIX_PROPERTY_VALUE* src);
/* The three time stamp forms fill the same record type. The reader gets it through one Ptr routine
   and then asks PelorixGetTimeStampTag. */
PLX_EXPORT BOOLEAN PelorixInitInContentsTimeStampTime(PELORIX_PROPERTY_CONTENTS* c,
                                                      const PELORIX_TIME* time);
PLX_EXPORT BOOLEAN PelorixInitInContentsTimeStampSeqNumber(PELORIX_PROPERTY_CONTENTS* c,
                                                           DWORD seqNumber);
PLX_EXPORT BOOLEAN PelorixInitInContentsTimeStampDateTime(PELORIX_PROPERTY_CONTENTS* c,
                                                          const PELORIX_DATE_TIME* dateTime);
PLX_EXPORT PELORIX_TIME_STAMP* PelorixGetContentsTimeStampPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsTimeStamp(PELORIX_PROPERTY_CONTENTS* c,
                                                const PELORIX_TIME_STAMP* src);
/* Takes the property alone; an index is set afterwards with PelorixSetPropReferenceIndex on the
   record. */
PLX_EXPORT BOOLEAN PelorixInitInContentsPropReference(PELORIX_PROPERTY_CONTENTS* c, DWORD property);
PLX_EXPORT PELORIX_PROP_REFERENCE*
PelorixGetContentsPropReferencePtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsPropReference(PELORIX_PROPERTY_CONTENTS* c,
                                                    const PELORIX_PROP_REFERENCE* src);

/* The routines up to PelorixCopyContentsEP fill one PELORIX_EVENT_PARAMETER, each in a different
   form. Calling another on the same contents replaces the previous form. The list and its count
   must agree, since the pointer alone carries no length. */
PLX_EXPORT BOOLEAN PelorixInitInContentsEPCOBitStr(PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay,
                                                   const PELORIX_BIT_STRING* bitMask,
                                                   PELORIX_BIT_STRING* list, WORD count);
/* The list holds property states, each with a tag of its own, so prepare every element with its
   setter before passing the array. */
PLX_EXPORT BOOLEAN PelorixInitInContentsEPCOState(PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay,
                                                  PELORIX_PROP_STATES* list, WORD count);
/* The change-of-value family has two criteria, a bit mask here and a numeric increment in the next
   routine, and a separate routine for each. */
PLX_EXPORT BOOLEAN PelorixInitInContentsEPCOVBitStr(PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay,
                                                    const PELORIX_BIT_STRING* bitMask);
PLX_EXPORT BOOLEAN PelorixInitInContentsEPCOVIncrement(PELORIX_PROPERTY_CONTENTS* c,
                                                       DWORD timeDelay, double increment);
/* The feedback reference has no device part. The counterpart for PELORIX_EVENT_PARAMETER2 takes
   the reference type that can name a device. */
PLX_EXPORT BOOLEAN PelorixInitInContentsEPCmdFailure(PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay,
                                                     const PELORIX_OBJ_PROP_REFERENCE* feedback);
/* Low limit, high limit and deadband are three doubles in a row, so exchanging them goes unnoticed
   by the compiler. The two limits are differences from the setpoint named by the reference. */
PLX_EXPORT BOOLEAN PelorixInitInContentsEPFLimit(PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay,
                                                 const PELORIX_OBJ_PROP_REFERENCE* setpoint,
                                                 double lowDiffLimit, double highDiffLimit,
                                                 double deadband);
/* No setpoint here: low and high are limits in their own right, unlike the difference limits of
   the previous routine. */
PLX_EXPORT BOOLEAN PelorixInitInContentsEPOutOfRange(PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay,
                                                     double lowLimit, double highLimit,
                                                     double deadband);
/* Gives a PELORIX_EVENT_PARAMETER whichever form was stored. Do not use it on contents filled by
   an EP2 routine, whose record is of another type. */
PLX_EXPORT PELORIX_EVENT_PARAMETER* PelorixGetContentsEPPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsEP(PELORIX_PROPERTY_CONTENTS* c,
                                         const PELORIX_EVENT_PARAMETER* src);

/* From here the routines fill a PELORIX_EVENT_PARAMETER2. Many take the same arguments as their EP
   namesakes, so a mistaken name still compiles but leaves the other record type in the buffer. */
PLX_EXPORT BOOLEAN PelorixInitInContentsEP2COBitStr(PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay,
                                                    const PELORIX_BIT_STRING* bitMask,
                                                    PELORIX_BIT_STRING* list, WORD count);
PLX_EXPORT BOOLEAN PelorixInitInContentsEP2COState(PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay,
                                                   PELORIX_PROP_STATES* list, WORD count);
PLX_EXPORT BOOLEAN PelorixInitInContentsEP2COVBitStr(PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay,
                                                     const PELORIX_BIT_STRING* bitMask);
PLX_EXPORT BOOLEAN PelorixInitInContentsEP2COVIncrement(PELORIX_PROPERTY_CONTENTS* c,
                                                        DWORD timeDelay, double increment);
/* Takes a reference that can include a device, so the feedback property may be named on a
   particular device. A plain object property reference has to be converted first. */
PLX_EXPORT BOOLEAN PelorixInitInContentsEP2CmdFailure(
    PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay, const PELORIX_DEV_OBJ_PROP_REFERENCE* feedback);
/* The setpoint too is a device object property reference; the order low, high, deadband is the
   same as in the EP routine. */
PLX_EXPORT BOOLEAN PelorixInitInContentsEP2FLimit(PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay,
                                                  const PELORIX_DEV_OBJ_PROP_REFERENCE* setpoint,
                                                  double lowDiffLimit, double highDiffLimit,
                                                  double deadband);
PLX_EXPORT BOOLEAN PelorixInitInContentsEP2OutOfRange(PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay,
                                                      double lowLimit, double highLimit,
                                                      double deadband);
/* Has no time delay: the first number is the threshold and the second the previous count. Both are
   DWORDs, so keep their order. */
PLX_EXPORT BOOLEAN PelorixInitInContentsEP2BufferReady(PELORIX_PROPERTY_CONTENTS* c,
                                                       DWORD notifyThreshold,
                                                       DWORD prevNotifyCount);
/* Has the same parameters as PelorixInitInContentsEP2BufferReady, so nothing but the name
   separates the two forms at a call. */
PLX_EXPORT BOOLEAN PelorixInitInContentsEP2BufferReady2(PELORIX_PROPERTY_CONTENTS* c,
                                                        DWORD notifyThreshold,
                                                        DWORD prevNotifyCount);
/* Two arrays of DWORD follow each other, each with its own count. Keep every array next to its
   count and the safety alarms first, as the types would not reveal an exchange. */
PLX_EXPORT BOOLEAN PelorixInitInContentsEP2COSafety(PELORIX_PROPERTY_CONTENTS* c, DWORD timeDelay,
                                                    DWORD* safetyAlarms, WORD safetyAlarmCount,
                                                    DWORD* alarms, WORD alarmCount,
                                                    const PELORIX_DEV_OBJ_PROP_REFERENCE* mode);
/* The counterpart of PelorixGetContentsEPPtr for the second record type; pair it with the EP2
   routines. */
PLX_EXPORT PELORIX_EVENT_PARAMETER2* PelorixGetContentsEP2Ptr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsEP2(PELORIX_PROPERTY_CONTENTS* c,
                                          const PELORIX_EVENT_PARAMETER2* src);

/* Takes an array of commands and its length. The count is a WORD, so one list can describe at most
   65535 commands. */
PLX_EXPORT BOOLEAN PelorixInitInContentsActionList(PELORIX_PROPERTY_CONTENTS* c,
                                                   PELORIX_ACTION_COMMAND* commands, WORD count);
PLX_EXPORT PELORIX_ACTION_LIST* PelorixGetContentsActionListPtr(const PELORIX_PROPERTY_CONTENTS* c);
/* The list is cloned, the word used in these headers where a record goes on sharing memory with
   its source, so keep the source's commands alive. */
PLX_EXPORT BOOLEAN PelorixCloneContentsActionList(PELORIX_PROPERTY_CONTENTS* c,
                                                  const PELORIX_ACTION_LIST* src);
/* Pairs one object with the property references to be read from it. The count is a DWORD here,
   whereas the other list routines use a WORD. */
PLX_EXPORT BOOLEAN PelorixInitInContentsReadAccSpec(PELORIX_PROPERTY_CONTENTS* c,
                                                    const PELORIX_OBJECT_ID* object,
                                                    PELORIX_PROP_REFERENCE* items, DWORD count);
PLX_EXPORT PELORIX_RPM_HOOK_LIST*
PelorixGetContentsReadAccSpecPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCloneContentsReadAccSpec(PELORIX_PROPERTY_CONTENTS* c,
                                                   const PELORIX_RPM_HOOK_LIST* src);
/* Takes no object or results; these are filled in through the pointer from the next routine. The
   result list is a different type from the specification list above. */
PLX_EXPORT BOOLEAN PelorixInitInContentsReadAccRes(PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT PELORIX_RPM_HOOK_RESULT_LIST*
PelorixGetContentsReadAccResPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCloneContentsReadAccRes(PELORIX_PROPERTY_CONTENTS* c,
                                                  const PELORIX_RPM_HOOK_RESULT_LIST* src);
/* The form with a numeric increment. It shares its record type with the null form below, so the
   Ptr routine serves both. */
PLX_EXPORT BOOLEAN PelorixInitInContentsClientCOVReal(PELORIX_PROPERTY_CONTENTS* c,
                                                      double increment);
/* The form without an increment. It still stores a PELORIX_CLIENT_COV record, unlike
   PelorixSetContentsNull, which makes the contents themselves null. */
PLX_EXPORT BOOLEAN PelorixInitInContentsClientCOVNull(PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT PELORIX_CLIENT_COV* PelorixGetContentsClientCOVPtr(const PELORIX_PROPERTY_CONTENTS* c);
PLX_EXPORT BOOLEAN PelorixCopyContentsClientCOV(PELORIX_PROPERTY_CONTENTS* c,
                                                const PELORIX_CLIENT_COV* src);
/* The data lie in the caller's memory of the given length, apart from the descriptor's buffer that
   receives the record. The pointer is not const. */
PLX_EXPORT BOOLEAN PelorixInitInContentsRawASN1(PELORIX_PROPERTY_CONTENTS* c, BYTE* data,
                                                DWORD length);
PLX_EXPORT PELORIX_RAW_ASN1* PelorixGetContentsRawASN1Ptr(const PELORIX_PROPERTY_CONTENTS* c);
/* Clones the record rather than copying it, so do not count on a private copy of the encoded
   octets. */
PLX_EXPORT BOOLEAN PelorixCloneContentsRawASN1(PELORIX_PROPERTY_CONTENTS* c,
                                               const PELORIX_RAW_ASN1* src);
/* Combines two finished records with two scalars: build the recipient with PelorixInitRecipProcess
   and the monitored reference with PelorixInitObjPropReference first. The process identifier comes
   inside the recipient and so is not a separate parameter. */
PLX_EXPORT BOOLEAN PelorixInitInContentsCOVSubs(PELORIX_PROPERTY_CONTENTS* c,
                                                const PELORIX_RECIP_PROCESS* recipient,
                                                const PELORIX_OBJ_PROP_REFERENCE* monitored,
                                                BYTE confirmed, DWORD timeRemaining);
PLX_EXPORT PELORIX_COV_SUBS* PelorixGetContentsCOVSubsPtr(const PELORIX_PROPERTY_CONTENTS* c);
/* A Copy, in contrast to the Clone of the raw data record before it. */
PLX_EXPORT BOOLEAN PelorixCopyContentsCOVSubs(PELORIX_PROPERTY_CONTENTS* c,
                                              const PELORIX_COV_SUBS* src);

PLX_END_C

#endif
