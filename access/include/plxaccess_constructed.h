/* Access routines of the constructed records of calendars, references,
 * property states, schedules, recipients, destinations, property values and
 * time stamps. The conventions of plxaccess_basic.h hold. Choice records:
 * the variant Ptr routines give the variant's address whatever the tag
 * holds. Element routines give NULL for an index not below the count. */
#ifndef PLXACCESS_CONSTRUCTED_H
#define PLXACCESS_CONSTRUCTED_H

#include "pelorix_records_constructed.h"

/* Lets callers fill, read and copy record structures they own through functions rather than by
   touching fields. An Init routine starts a record, Set, Copy and Clone routines change it, and
   Get routines return scalars by value and nested records by pointer. Larger records are built
   from smaller ones: a destination takes a finished recipient, and a special event takes a
   finished calendar entry. Choice records carry a tag that a reader fetches first to learn which
   variant routine applies. Clone marks the records that go on pointing at a caller's buffer or
   array, so that memory must outlive the record and its clones. */
PLX_BEGIN_C

/* PELORIX_DATE_RANGE */
PLX_EXPORT BOOLEAN PelorixInitDateRange(PELORIX_DATE_RANGE* rec);
/* Takes the date in parts and sets one end of the range; the other end has its own setter, so
   giving both dates takes two calls after Init. */
PLX_EXPORT BOOLEAN PelorixSetDateRangeStartDate(PELORIX_DATE_RANGE* rec, WORD year,
                                                PELORIX_MONTH month, BYTE day);
PLX_EXPORT BOOLEAN PelorixSetDateRangeEndDate(PELORIX_DATE_RANGE* rec, WORD year,
                                              PELORIX_MONTH month, BYTE day);
/* For a date that already exists as a record, such as one reached through the Ptr routine of
   another range. The source is const and stays unchanged. */
PLX_EXPORT BOOLEAN PelorixCopyDateRangeStartDate(PELORIX_DATE_RANGE* rec, const PELORIX_DATE* date);
PLX_EXPORT BOOLEAN PelorixCopyDateRangeEndDate(PELORIX_DATE_RANGE* rec, const PELORIX_DATE* date);
/* The pointer is writable, so the start can be edited in place with the routines for PELORIX_DATE.
   It is usable for as long as the range record itself exists. */
PLX_EXPORT PELORIX_DATE* PelorixGetDateRangeStartDatePtr(PELORIX_DATE_RANGE* rec);
PLX_EXPORT PELORIX_DATE* PelorixGetDateRangeEndDatePtr(PELORIX_DATE_RANGE* rec);
PLX_EXPORT BOOLEAN PelorixCopyDateRange(PELORIX_DATE_RANGE* dst, const PELORIX_DATE_RANGE* src);

/* PELORIX_WEEK_N_DAY */
PLX_EXPORT BOOLEAN PelorixInitWeekNDay(PELORIX_WEEK_N_DAY* rec, DWORD month, DWORD week, DWORD day);
/* Month, week and day are all plain DWORDs, here and in Init, so swapped arguments compile without
   a warning. Keep the order month, week, day. */
PLX_EXPORT BOOLEAN PelorixSetWeekNDayMonth(PELORIX_WEEK_N_DAY* rec, DWORD month);
/* The trailing value is the result for a NULL record. Month and day give 0 but the week gives -1,
   so one sentinel test cannot serve the three getters. */
PLX_EXPORT DWORD PelorixGetWeekNDayMonth(const PELORIX_WEEK_N_DAY* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetWeekNDayWeek(PELORIX_WEEK_N_DAY* rec, DWORD week);
/* As a DWORD the -1 arrives as 0xFFFFFFFF. Compare with (DWORD)-1, because a test for less than
   zero is false for every unsigned value. */
PLX_EXPORT DWORD PelorixGetWeekNDayWeek(const PELORIX_WEEK_N_DAY* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetWeekNDayDay(PELORIX_WEEK_N_DAY* rec, DWORD day);
PLX_EXPORT DWORD PelorixGetWeekNDayDay(const PELORIX_WEEK_N_DAY* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixCopyWeekNDay(PELORIX_WEEK_N_DAY* dst, const PELORIX_WEEK_N_DAY* src);

/* PELORIX_CALENDAR_ENTRY */
PLX_EXPORT BOOLEAN PelorixInitCalEntryDate(PELORIX_CALENDAR_ENTRY* rec, const PELORIX_DATE* date);
/* There is no separate tag setter for this record: the choice of Init routine selects the variant.
   To turn a date entry into a range entry, initialise it again with this routine. */
PLX_EXPORT BOOLEAN PelorixInitCalEntryDateRange(PELORIX_CALENDAR_ENTRY* rec,
                                                const PELORIX_DATE_RANGE* range);
PLX_EXPORT BOOLEAN PelorixInitCalEntryWeekNDay(PELORIX_CALENDAR_ENTRY* rec,
                                               const PELORIX_WEEK_N_DAY* weekNDay);
/* Ask for the tag before using one of the three Ptr routines below. Their results are addresses
   for any tag, so a non-NULL pointer does not prove that its variant is the one held. */
PLX_EXPORT DWORD PelorixGetCalEntryTag(const PELORIX_CALENDAR_ENTRY* rec); /* -1 */
PLX_EXPORT PELORIX_DATE* PelorixGetCalEntryDatePtr(PELORIX_CALENDAR_ENTRY* rec);
PLX_EXPORT PELORIX_DATE_RANGE* PelorixGetCalEntryDateRangePtr(PELORIX_CALENDAR_ENTRY* rec);
PLX_EXPORT PELORIX_WEEK_N_DAY* PelorixGetCalEntryWeekNDayPtr(PELORIX_CALENDAR_ENTRY* rec);
/* Tag and variant belong together, so copy an entry with this routine rather than moving one
   variant through its pointer, which would leave the tag of the destination as it was. */
PLX_EXPORT BOOLEAN PelorixCopyCalEntry(PELORIX_CALENDAR_ENTRY* dst,
                                       const PELORIX_CALENDAR_ENTRY* src);

/* PELORIX_OBJ_PROP_REFERENCE */
PLX_EXPORT BOOLEAN PelorixInitObjPropReference(PELORIX_OBJ_PROP_REFERENCE* rec,
                                               const PELORIX_OBJECT_ID* object, DWORD property);
/* Replaces the object half of the reference; the property half has its own setter, so either can
   be changed without building the reference again. */
PLX_EXPORT BOOLEAN PelorixCopyObjPropReferenceObjID(PELORIX_OBJ_PROP_REFERENCE* rec,
                                                    const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetObjPropReferenceObjIDPtr(PELORIX_OBJ_PROP_REFERENCE* rec);
/* The property is a bare DWORD, not an enumeration type, so the compiler does not check that the
   number names a property. */
PLX_EXPORT BOOLEAN PelorixSetObjPropReferencePropID(PELORIX_OBJ_PROP_REFERENCE* rec,
                                                    DWORD property);
PLX_EXPORT DWORD PelorixGetObjPropReferencePropID(const PELORIX_OBJ_PROP_REFERENCE* rec); /* -1 */
/* Init has no index parameter, so a reference to one array element takes two calls: Init with
   object and property, then this routine. */
PLX_EXPORT BOOLEAN PelorixSetObjPropReferenceIndex(PELORIX_OBJ_PROP_REFERENCE* rec, int32_t index);
/* The NULL result 0 equals a stored index of 0. A caller that has to tell them apart must test the
   record pointer first. */
PLX_EXPORT int32_t PelorixGetObjPropReferenceIndex(const PELORIX_OBJ_PROP_REFERENCE* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixCopyObjPropReference(PELORIX_OBJ_PROP_REFERENCE* dst,
                                               const PELORIX_OBJ_PROP_REFERENCE* src);

/* PELORIX_DEV_OBJ_PROP_REFERENCE */
PLX_EXPORT BOOLEAN PelorixInitDevObjPropReference(PELORIX_DEV_OBJ_PROP_REFERENCE* rec,
                                                  const PELORIX_OBJECT_ID* object, DWORD property);
/* Parallels the routine of PELORIX_OBJ_PROP_REFERENCE, but the two record types are distinct, so a
   pointer to one cannot stand in for the other. */
PLX_EXPORT BOOLEAN PelorixCopyDevObjPropReferenceObjID(PELORIX_DEV_OBJ_PROP_REFERENCE* rec,
                                                       const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID*
PelorixGetDevObjPropReferenceObjIDPtr(PELORIX_DEV_OBJ_PROP_REFERENCE* rec);
PLX_EXPORT BOOLEAN PelorixSetDevObjPropReferencePropID(PELORIX_DEV_OBJ_PROP_REFERENCE* rec,
                                                       DWORD property);
PLX_EXPORT DWORD
PelorixGetDevObjPropReferencePropID(const PELORIX_DEV_OBJ_PROP_REFERENCE* rec); /* -1 */
/* As with the plain reference, the index is not among the Init parameters and is given in a call
   of its own. */
PLX_EXPORT BOOLEAN PelorixSetDevObjPropReferenceIndex(PELORIX_DEV_OBJ_PROP_REFERENCE* rec,
                                                      int32_t index);
PLX_EXPORT int32_t
PelorixGetDevObjPropReferenceIndex(const PELORIX_DEV_OBJ_PROP_REFERENCE* rec); /* 0 */
/* The device is optional and is not a parameter of Init. Ask here before reading through the
   device pointer, since a pointer by itself does not say whether a device was given. */
PLX_EXPORT BOOLEAN
PelorixIsDevObjPropReferenceDevPresent(const PELORIX_DEV_OBJ_PROP_REFERENCE* rec);
PLX_EXPORT PELORIX_OBJECT_ID*
PelorixGetDevObjPropReferenceDevPtr(PELORIX_DEV_OBJ_PROP_REFERENCE* rec);
/* Adds the device to a reference that Init built from object and property alone. Device and object
   are both PELORIX_OBJECT_ID, so mixing up this routine and the object one compiles silently. */
PLX_EXPORT BOOLEAN PelorixCopyDevObjPropReferenceDevice(PELORIX_DEV_OBJ_PROP_REFERENCE* rec,
                                                        const PELORIX_OBJECT_ID* device);
/* Carries the optional device along with object, property and index, which copying the parts one
   by one could easily leave out. */
PLX_EXPORT BOOLEAN PelorixCopyDevObjPropReference(PELORIX_DEV_OBJ_PROP_REFERENCE* dst,
                                                  const PELORIX_DEV_OBJ_PROP_REFERENCE* src);

/* PELORIX_PROP_STATES: each setter sets the tag and the value; each getter
 * reads the value whatever the tag is (NULL: 0xFF for Boolean, else -1). */
PLX_EXPORT BOOLEAN PelorixInitPropStates(PELORIX_PROP_STATES* rec);
/* Fetch this first and pick the getter by it. The getters do no such check, so the wrong one
   returns a number that looks valid but has no meaning. */
PLX_EXPORT DWORD PelorixGetPropStatesTag(const PELORIX_PROP_STATES* rec); /* -1 */
/* The last setter called decides the tag. After this routine and then PelorixSetPropStatesUnsigned
   with 5, the tag says unsigned, and the Boolean getter no longer gives a meaningful answer. */
PLX_EXPORT BOOLEAN PelorixSetPropStatesBoolean(PELORIX_PROP_STATES* rec, BOOLEAN value);
/* The NULL result 0xFF is neither TRUE nor FALSE but is nonzero, so a plain if on the result takes
   the true branch. Compare with TRUE where a NULL record is possible. */
PLX_EXPORT BOOLEAN PelorixGetPropStatesBoolean(const PELORIX_PROP_STATES* rec);
/* From here on the setters share one signature and differ just in the tag they set. Calling the
   wrong one stores the right number under the wrong kind, which shows up only when a reader looks
   at the tag. */
PLX_EXPORT BOOLEAN PelorixSetPropStatesBinary(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesBinary(const PELORIX_PROP_STATES* rec);
PLX_EXPORT BOOLEAN PelorixSetPropStatesEvType(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesEvType(const PELORIX_PROP_STATES* rec);
PLX_EXPORT BOOLEAN PelorixSetPropStatesPolarity(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesPolarity(const PELORIX_PROP_STATES* rec);
PLX_EXPORT BOOLEAN PelorixSetPropStatesPrgReq(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesPrgReq(const PELORIX_PROP_STATES* rec);
PLX_EXPORT BOOLEAN PelorixSetPropStatesPrgState(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesPrgState(const PELORIX_PROP_STATES* rec);
PLX_EXPORT BOOLEAN PelorixSetPropStatesHaltReason(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesHaltReason(const PELORIX_PROP_STATES* rec);
PLX_EXPORT BOOLEAN PelorixSetPropStatesReliability(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesReliability(const PELORIX_PROP_STATES* rec);
PLX_EXPORT BOOLEAN PelorixSetPropStatesEvState(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesEvState(const PELORIX_PROP_STATES* rec);
PLX_EXPORT BOOLEAN PelorixSetPropStatesDevStatus(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesDevStatus(const PELORIX_PROP_STATES* rec);
PLX_EXPORT BOOLEAN PelorixSetPropStatesUnits(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesUnits(const PELORIX_PROP_STATES* rec);
/* The full DWORD range can be passed, so a stored 4294967295 reads back exactly like the -1 of a
   NULL record. Check the pointer if that value can occur. */
PLX_EXPORT BOOLEAN PelorixSetPropStatesUnsigned(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesUnsigned(const PELORIX_PROP_STATES* rec);
/* Mode and state are separate choices with separate tags, although both travel as DWORD. */
PLX_EXPORT BOOLEAN PelorixSetPropStatesSafetyMode(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesSafetyMode(const PELORIX_PROP_STATES* rec);
PLX_EXPORT BOOLEAN PelorixSetPropStatesSafetyState(PELORIX_PROP_STATES* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetPropStatesSafetyState(const PELORIX_PROP_STATES* rec);
/* Brings the tag over with the value. Reading with one getter and storing with one setter works
   only if both match the source's tag. */
PLX_EXPORT BOOLEAN PelorixCopyPropStates(PELORIX_PROP_STATES* dst, const PELORIX_PROP_STATES* src);

/* PELORIX_TIME_VALUE: the value descriptor is cloned, its buffer shared. */
PLX_EXPORT BOOLEAN PelorixInitTimeValue(PELORIX_TIME_VALUE* rec, const PELORIX_TIME* time,
                                        const PELORIX_PROPERTY_CONTENTS* value);
/* Replaces the time and leaves the value descriptor to its own routine. The time is copied, so the
   caller's variable may go away afterwards. */
PLX_EXPORT BOOLEAN PelorixCopyTimeValueTime(PELORIX_TIME_VALUE* rec, const PELORIX_TIME* time);
PLX_EXPORT PELORIX_TIME* PelorixGetTimeValueTimePtr(PELORIX_TIME_VALUE* rec);
/* Just the descriptor is duplicated. If the caller later writes 7 into the buffer behind value,
   this record shows 7 too, and freeing that buffer leaves the record with a dangling pointer. */
PLX_EXPORT BOOLEAN PelorixCloneTimeValueValue(PELORIX_TIME_VALUE* rec,
                                              const PELORIX_PROPERTY_CONTENTS* value);
/* Gives the record's own descriptor, so setting another buffer on it affects this record alone,
   while writing octets through it reaches each descriptor that shares the buffer. */
PLX_EXPORT PELORIX_PROPERTY_CONTENTS* PelorixGetTimeValueValuePtr(PELORIX_TIME_VALUE* rec);
/* Source and clone share one value buffer afterwards. For independent octets, give the clone a
   buffer of its own and deep copy with PelorixCopyContents. */
PLX_EXPORT BOOLEAN PelorixCloneTimeValue(PELORIX_TIME_VALUE* dst, const PELORIX_TIME_VALUE* src);

/* PELORIX_SPECIAL_EVENT: the entry array is the caller's and is shared. */
PLX_EXPORT BOOLEAN PelorixInitSpecEventCalEntry(PELORIX_SPECIAL_EVENT* rec,
                                                const PELORIX_CALENDAR_ENTRY* entry,
                                                PELORIX_TIME_VALUE* entries, WORD count,
                                                BYTE priority);
/* The second way to start the record: the calendar is named by object identifier instead of being
   embedded as an entry. The remaining parameters match the other Init. */
PLX_EXPORT BOOLEAN PelorixInitSpecEventCalRef(PELORIX_SPECIAL_EVENT* rec,
                                              const PELORIX_OBJECT_ID* calendar,
                                              PELORIX_TIME_VALUE* entries, WORD count,
                                              BYTE priority);
/* Tells which of the two Init forms applies, and so whether to read the embedded entry or the
   calendar reference. */
PLX_EXPORT DWORD PelorixGetSpecEventTag(const PELORIX_SPECIAL_EVENT* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixCopySpecEventCalEntry(PELORIX_SPECIAL_EVENT* rec,
                                                const PELORIX_CALENDAR_ENTRY* entry);
PLX_EXPORT BOOLEAN PelorixCopySpecEventCalRef(PELORIX_SPECIAL_EVENT* rec,
                                              const PELORIX_OBJECT_ID* calendar);
/* Two levels of choice meet here: check the tag of the special event first, then
   PelorixGetCalEntryTag on the entry this returns. */
PLX_EXPORT PELORIX_CALENDAR_ENTRY* PelorixGetSpecEventCalEntryPtr(PELORIX_SPECIAL_EVENT* rec);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetSpecEventCalRefPtr(PELORIX_SPECIAL_EVENT* rec);
/* Pointer and count must describe the same array. A count above the real length would let the
   element routine hand out addresses past its end, because the count is its bound. */
PLX_EXPORT BOOLEAN PelorixSetSpecEventEntries(PELORIX_SPECIAL_EVENT* rec,
                                              PELORIX_TIME_VALUE* entries, WORD count);
/* With a count of 3, indexes 0 to 2 give an entry and 3 gives NULL, so a loop may run either to
   the count or until NULL. The pointer leads into the caller's array, so edits are seen by each
   record sharing it. */
PLX_EXPORT PELORIX_TIME_VALUE* PelorixGetSpecEventEntryPtr(const PELORIX_SPECIAL_EVENT* rec,
                                                           WORD index);
PLX_EXPORT WORD PelorixGetSpecEventCount(const PELORIX_SPECIAL_EVENT* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetSpecEventPriority(PELORIX_SPECIAL_EVENT* rec, BYTE priority);
/* The NULL result is 0xFF, the largest BYTE, and not the -1 or 0 used by the other scalar getters
   of this record. */
PLX_EXPORT BYTE PelorixGetSpecEventPriority(const PELORIX_SPECIAL_EVENT* rec); /* 0xFF */
/* The clone refers to the same entry array as the source. Changing an element through one changes
   it for both, and the array must not be released while either is in use. */
PLX_EXPORT BOOLEAN PelorixCloneSpecEvent(PELORIX_SPECIAL_EVENT* dst,
                                         const PELORIX_SPECIAL_EVENT* src);

/* PELORIX_RECIPIENT */
PLX_EXPORT BOOLEAN PelorixInitRecipientDevice(PELORIX_RECIPIENT* rec,
                                              const PELORIX_OBJECT_ID* device);
/* Selects the address form, as the other Init selects the device form. No routine here changes the
   tag alone, so switching forms means initialising again. */
PLX_EXPORT BOOLEAN PelorixInitRecipientAddress(PELORIX_RECIPIENT* rec,
                                               const PELORIX_ADDRESS* address);
/* Decides between the device and the address pointer below; both give an address for either tag. */
PLX_EXPORT DWORD PelorixGetRecipientTag(const PELORIX_RECIPIENT* rec); /* -1 */
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetRecipientDevicePtr(PELORIX_RECIPIENT* rec);
PLX_EXPORT PELORIX_ADDRESS* PelorixGetRecipientAddressPtr(PELORIX_RECIPIENT* rec);
PLX_EXPORT BOOLEAN PelorixCopyRecipient(PELORIX_RECIPIENT* dst, const PELORIX_RECIPIENT* src);

/* PELORIX_RECIP_PROCESS */
PLX_EXPORT BOOLEAN PelorixInitRecipProcess(PELORIX_RECIP_PROCESS* rec,
                                           const PELORIX_RECIPIENT* recipient, DWORD processID);
/* Takes the recipient whole, tag included, so a device recipient can be replaced by an address
   recipient in one call. */
PLX_EXPORT BOOLEAN PelorixCopyRecipProcessRecip(PELORIX_RECIP_PROCESS* rec,
                                                const PELORIX_RECIPIENT* recipient);
/* The result is itself a choice record: pass it to PelorixGetRecipientTag before looking at device
   or address. */
PLX_EXPORT PELORIX_RECIPIENT* PelorixGetRecipProcessRecipPtr(PELORIX_RECIP_PROCESS* rec);
PLX_EXPORT BOOLEAN PelorixSetRecipProcessID(PELORIX_RECIP_PROCESS* rec, DWORD processID);
/* An identifier of 4294967295 cannot be told from the NULL result, since both are 0xFFFFFFFF. */
PLX_EXPORT DWORD PelorixGetRecipProcessID(const PELORIX_RECIP_PROCESS* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixCopyRecipProcess(PELORIX_RECIP_PROCESS* dst,
                                           const PELORIX_RECIP_PROCESS* src);

/* PELORIX_SETPOINT_REF */
PLX_EXPORT BOOLEAN PelorixInitSetpointRef(PELORIX_SETPOINT_REF* rec);
/* A NULL record counts as empty, so a caller can skip the property on TRUE without a separate NULL
   test. TRUE therefore does not prove that a record exists. */
PLX_EXPORT BOOLEAN PelorixIsSetpointRefEmpty(const PELORIX_SETPOINT_REF* rec); /* TRUE */
PLX_EXPORT BOOLEAN PelorixCopySetpointRefProperty(PELORIX_SETPOINT_REF* rec,
                                                  const PELORIX_OBJ_PROP_REFERENCE* property);
/* Ask PelorixIsSetpointRefEmpty first: the reference behind this pointer means something only when
   one is present. */
PLX_EXPORT PELORIX_OBJ_PROP_REFERENCE* PelorixGetSetpointRefPropertyPtr(PELORIX_SETPOINT_REF* rec);
PLX_EXPORT BOOLEAN PelorixCopySetpointRef(PELORIX_SETPOINT_REF* dst,
                                          const PELORIX_SETPOINT_REF* src);

/* PELORIX_DESTINATION */
PLX_EXPORT BOOLEAN PelorixInitDestination(PELORIX_DESTINATION* rec, const PELORIX_TIME* from,
                                          const PELORIX_TIME* to,
                                          const PELORIX_RECIPIENT* recipient, DWORD processID,
                                          BYTE confirmed);
/* Neither the days nor the transition bits are parameters of Init. A caller with particular days
   in mind sets them here after Init. */
PLX_EXPORT BOOLEAN PelorixCopyDestinationDays(PELORIX_DESTINATION* rec,
                                              const PELORIX_BIT_STRING* days);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetDestinationDaysPtr(PELORIX_DESTINATION* rec);
/* From and to are both PELORIX_TIME and adjacent in Init, so an exchanged pair compiles. The
   separate routines name the end they change. */
PLX_EXPORT BOOLEAN PelorixCopyDestinationFromTime(PELORIX_DESTINATION* rec,
                                                  const PELORIX_TIME* time);
PLX_EXPORT PELORIX_TIME* PelorixGetDestinationFromTimePtr(PELORIX_DESTINATION* rec);
PLX_EXPORT BOOLEAN PelorixCopyDestinationToTime(PELORIX_DESTINATION* rec, const PELORIX_TIME* time);
PLX_EXPORT PELORIX_TIME* PelorixGetDestinationToTimePtr(PELORIX_DESTINATION* rec);
/* The recipient is copied, so the one passed in may be reused for the next destination. */
PLX_EXPORT BOOLEAN PelorixCopyDestinationRecipient(PELORIX_DESTINATION* rec,
                                                   const PELORIX_RECIPIENT* recipient);
PLX_EXPORT PELORIX_RECIPIENT* PelorixGetDestinationRecipientPtr(PELORIX_DESTINATION* rec);
PLX_EXPORT BOOLEAN PelorixSetDestinationProcessID(PELORIX_DESTINATION* rec, DWORD processID);
PLX_EXPORT DWORD PelorixGetDestinationProcessID(const PELORIX_DESTINATION* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetDestinationConfFlag(PELORIX_DESTINATION* rec, BYTE confirmed);
/* A NULL record gives 0, the same as a cleared flag, so the caller sees it as not confirmed. */
PLX_EXPORT BYTE PelorixGetDestinationConfFlag(const PELORIX_DESTINATION* rec); /* 0 */
/* The second bit string of the record. It has the same type as the days, so take care to pass each
   to its own routine. */
PLX_EXPORT BOOLEAN PelorixCopyDestinationTransBits(PELORIX_DESTINATION* rec,
                                                   const PELORIX_BIT_STRING* transitions);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetDestinationTransBitsPtr(PELORIX_DESTINATION* rec);
/* The one duplicating routine for destinations is a Copy, not a Clone: days, times, recipient,
   identifier, flag and transition bits go over together. */
PLX_EXPORT BOOLEAN PelorixCopyDestination(PELORIX_DESTINATION* dst, const PELORIX_DESTINATION* src);

/* PELORIX_DAILY_SCHEDULE: the entry array is the caller's and is shared. */
PLX_EXPORT BOOLEAN PelorixInitDailySchedule(PELORIX_DAILY_SCHEDULE* rec);
/* Init takes no entries, so this call attaches the array. It has to stay alive and in place while
   the schedule is used; if it is reallocated, call this again with the new address. */
PLX_EXPORT BOOLEAN PelorixSetDailyScheduleEntries(PELORIX_DAILY_SCHEDULE* rec,
                                                  PELORIX_TIME_VALUE* entries, WORD count);
/* The record is const but the entry is writable, because the entries lie in the caller's array and
   not in the record. */
PLX_EXPORT PELORIX_TIME_VALUE* PelorixGetDailyScheduleEntryPtr(const PELORIX_DAILY_SCHEDULE* rec,
                                                               WORD index);
/* NULL gives 0, so a loop over the count simply does nothing for a missing schedule. */
PLX_EXPORT WORD PelorixGetDailyScheduleCount(const PELORIX_DAILY_SCHEDULE* rec); /* 0 */
/* Copies the reference to the entries, not the entries. Two schedules that must differ need two
   arrays. */
PLX_EXPORT BOOLEAN PelorixCloneDailySchedule(PELORIX_DAILY_SCHEDULE* dst,
                                             const PELORIX_DAILY_SCHEDULE* src);

/* PELORIX_PROPERTY_VALUE: the value descriptor is cloned, its buffer shared. */
PLX_EXPORT BOOLEAN PelorixInitPropValue(PELORIX_PROPERTY_VALUE* rec, DWORD property,
                                        const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT BOOLEAN PelorixSetPropValuePropID(PELORIX_PROPERTY_VALUE* rec, DWORD property);
PLX_EXPORT DWORD PelorixGetPropValuePropID(const PELORIX_PROPERTY_VALUE* rec); /* -1 */
/* Neither index nor priority is an Init parameter; both are set by their own calls when the value
   needs them. */
PLX_EXPORT BOOLEAN PelorixSetPropValueIndex(PELORIX_PROPERTY_VALUE* rec, int32_t index);
/* NULL gives -1 here, while the index getters of the reference records give 0. Code shared between
   them must not assume one sentinel. */
PLX_EXPORT int32_t PelorixGetPropValueIndex(const PELORIX_PROPERTY_VALUE* rec); /* -1 */
/* Shares the octets with the caller's descriptor, so the buffer behind value has to live as long
   as this record uses it. */
PLX_EXPORT BOOLEAN PelorixClonePropValueValue(PELORIX_PROPERTY_VALUE* rec,
                                              const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT PELORIX_PROPERTY_CONTENTS* PelorixGetPropValueValuePtr(PELORIX_PROPERTY_VALUE* rec);
PLX_EXPORT BOOLEAN PelorixSetPropValuePriority(PELORIX_PROPERTY_VALUE* rec, int32_t priority);
/* The parameter and the result are int32_t, unlike the BYTE priority of a special event. NULL
   gives 0. */
PLX_EXPORT int32_t PelorixGetPropValuePriority(const PELORIX_PROPERTY_VALUE* rec); /* 0 */
/* Property, index and priority become independent of the source, but the value octets stay common
   to both. */
PLX_EXPORT BOOLEAN PelorixClonePropValue(PELORIX_PROPERTY_VALUE* dst,
                                         const PELORIX_PROPERTY_VALUE* src);

/* PELORIX_TIME_STAMP */
PLX_EXPORT BOOLEAN PelorixInitTimeStampTime(PELORIX_TIME_STAMP* rec, const PELORIX_TIME* time);
/* The sequence number is passed by value, whereas the time and date-time forms take pointers to
   records. */
PLX_EXPORT BOOLEAN PelorixInitTimeStampSeqNumber(PELORIX_TIME_STAMP* rec, DWORD seqNumber);
PLX_EXPORT BOOLEAN PelorixInitTimeStampDateTime(PELORIX_TIME_STAMP* rec,
                                                const PELORIX_DATE_TIME* dateTime);
/* Read this before choosing among the time, date-time and sequence number getters below. */
PLX_EXPORT DWORD PelorixGetTimeStampTag(const PELORIX_TIME_STAMP* rec); /* -1 */
PLX_EXPORT PELORIX_TIME* PelorixGetTimeStampTimePtr(PELORIX_TIME_STAMP* rec);
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetTimeStampDateTimePtr(PELORIX_TIME_STAMP* rec);
/* The one variant returned by value. A result of -1, 0xFFFFFFFF as DWORD, stands for a NULL record
   but is also a possible stored number. */
PLX_EXPORT DWORD PelorixGetTimeStampSeqNumber(const PELORIX_TIME_STAMP* rec); /* -1 */
/* Copies whichever of the three forms the source holds, with its tag, so the caller need not
   branch on it. */
PLX_EXPORT BOOLEAN PelorixCopyTimeStamp(PELORIX_TIME_STAMP* dst, const PELORIX_TIME_STAMP* src);

/* PELORIX_PROP_REFERENCE */
PLX_EXPORT BOOLEAN PelorixInitPropReference(PELORIX_PROP_REFERENCE* rec, DWORD property);
/* This reference has no object part; the object has to come from the context in which it is used,
   as in a read access specification that pairs one object with a list of these. */
PLX_EXPORT BOOLEAN PelorixSetPropReferencePropID(PELORIX_PROP_REFERENCE* rec, DWORD property);
PLX_EXPORT DWORD PelorixGetPropReferencePropID(const PELORIX_PROP_REFERENCE* rec); /* -1 */
/* Needed only after Init when one element of an array property is meant, as Init takes just the
   property. */
PLX_EXPORT BOOLEAN PelorixSetPropReferenceIndex(PELORIX_PROP_REFERENCE* rec, int32_t index);
PLX_EXPORT int32_t PelorixGetPropReferenceIndex(const PELORIX_PROP_REFERENCE* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixCopyPropReference(PELORIX_PROP_REFERENCE* dst,
                                            const PELORIX_PROP_REFERENCE* src);

PLX_END_C

#endif
