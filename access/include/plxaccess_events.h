/* Access routines of event parameters (older and newer form), notification
 * parameters and the parameter elements of the extended algorithm. The
 * conventions of plxaccess_basic.h hold.
 *
 * Each initialiser sets the algorithm tag; one that takes a list refuses a
 * count of 0 before writing anything. The time-delay, bitmask, deadband,
 * status-flags and count routines choose their field by the tag and refuse a
 * tag without that field; every other field routine works on its fixed
 * offset whatever the tag is, so the caller sets the tag first. */
#ifndef PLXACCESS_EVENTS_H
#define PLXACCESS_EVENTS_H

#include "pelorix_records_events.h"

/* Everything up to PLX_END_C lies in one C block, where names cannot be overloaded. That is why
   each routine carries its record in its name: EP for the older event parameter, EP2 for the newer
   one and NP for the notification parameter. A new routine needs a name that is unique across all
   three. */
PLX_BEGIN_C

/* Initialisers of PELORIX_EVENT_PARAMETER. */
PLX_EXPORT BOOLEAN PelorixInitEPCOBitString(PELORIX_EVENT_PARAMETER* rec, DWORD timeDelay,
                                            const PELORIX_BIT_STRING* bitMask,
                                            PELORIX_BIT_STRING* list, WORD count);
/* Gives tag 1, whose list PelorixGetEPCount and PelorixGetEPPropStatesPtr read back. A count of 0
   leaves the record as it was, including its old tag, so test the result before using the record.
   As count is a WORD, a list longer than 65535 entries cannot be expressed. */
PLX_EXPORT BOOLEAN PelorixInitEPCOState(PELORIX_EVENT_PARAMETER* rec, DWORD timeDelay,
                                        PELORIX_PROP_STATES* list, WORD count);
/* Shares tag 2 with PelorixInitEPCOVIncrement; the COV tag, 0 here, tells the two apart. For a
   record set up here PelorixGetEPTag gives 2, PelorixGetEPCOVTag gives 0, PelorixGetEPBitMaskPtr
   finds the mask and PelorixGetEPCount gives 0, because this form has no list. */
PLX_EXPORT BOOLEAN PelorixInitEPCOVBitString(PELORIX_EVENT_PARAMETER* rec, DWORD timeDelay,
                                             const PELORIX_BIT_STRING* bitMask);
/* Also tag 2, but with a COV tag other than 0, so the bitmask routines refuse the record while the
   time-delay routines still accept it. Code that branches on the algorithm tag alone cannot tell
   whether a mask or an increment is present. */
PLX_EXPORT BOOLEAN PelorixInitEPCOVIncrement(PELORIX_EVENT_PARAMETER* rec, DWORD timeDelay,
                                             double increment);
/* The feedback reference names an object and property without a device part. The newer form takes
   PELORIX_DEV_OBJ_PROP_REFERENCE instead, so a reference built for one form cannot be passed to
   the other. */
PLX_EXPORT BOOLEAN PelorixInitEPCmdFailure(PELORIX_EVENT_PARAMETER* rec, DWORD timeDelay,
                                           const PELORIX_OBJ_PROP_REFERENCE* feedback);
/* Three doubles follow each other here, and the compiler cannot notice if they are swapped: the
   low difference comes first, then the high one, then the deadband. The two differences have their
   own accessors, apart from the plain low and high limits of PelorixInitEPOutOfRange. */
PLX_EXPORT BOOLEAN PelorixInitEPFloatingLimit(PELORIX_EVENT_PARAMETER* rec, DWORD timeDelay,
                                              const PELORIX_OBJ_PROP_REFERENCE* setpoint,
                                              double lowDiffLimit, double highDiffLimit,
                                              double deadband);
/* Together with the floating limit this makes up tags 4 and 5, the two that have a deadband. The
   deadband routines therefore serve both algorithms and look up the field by the tag, whereas the
   limits are reached through separate routines for each algorithm. */
PLX_EXPORT BOOLEAN PelorixInitEPOutOfRange(PELORIX_EVENT_PARAMETER* rec, DWORD timeDelay,
                                           double lowLimit, double highLimit, double deadband);

/* Initialisers of PELORIX_EVENT_PARAMETER2. */
PLX_EXPORT BOOLEAN PelorixInitEP2COBitString(PELORIX_EVENT_PARAMETER2* rec, DWORD timeDelay,
                                             const PELORIX_BIT_STRING* bitMask,
                                             PELORIX_BIT_STRING* list, WORD count);
/* Takes the same PELORIX_PROP_STATES list type as the older form, so list elements can be prepared
   in the same way for both. The records themselves have different layouts, and the EP routines
   must not be used on a PELORIX_EVENT_PARAMETER2 through a cast. */
PLX_EXPORT BOOLEAN PelorixInitEP2COState(PELORIX_EVENT_PARAMETER2* rec, DWORD timeDelay,
                                         PELORIX_PROP_STATES* list, WORD count);
/* As in the older form, tag 2 with COV tag 0, which is the combination PelorixCopyEP2BitMask and
   PelorixGetEP2BitMaskPtr look for besides tag 0. */
PLX_EXPORT BOOLEAN PelorixInitEP2COVBitString(PELORIX_EVENT_PARAMETER2* rec, DWORD timeDelay,
                                              const PELORIX_BIT_STRING* bitMask);
PLX_EXPORT BOOLEAN PelorixInitEP2COVIncrement(PELORIX_EVENT_PARAMETER2* rec, DWORD timeDelay,
                                              double increment);
/* The reference type can also name a device, unlike the one in PelorixInitEPCmdFailure.
   PelorixCopyEP2FeedbackProp replaces it later without touching the delay or the tag. */
PLX_EXPORT BOOLEAN PelorixInitEP2CmdFailure(PELORIX_EVENT_PARAMETER2* rec, DWORD timeDelay,
                                            const PELORIX_DEV_OBJ_PROP_REFERENCE* feedback);
/* The argument order is that of the older form, with only the setpoint reference changed to the
   device-aware type. */
PLX_EXPORT BOOLEAN PelorixInitEP2FloatingLimit(PELORIX_EVENT_PARAMETER2* rec, DWORD timeDelay,
                                               const PELORIX_DEV_OBJ_PROP_REFERENCE* setpoint,
                                               double lowDiffLimit, double highDiffLimit,
                                               double deadband);
PLX_EXPORT BOOLEAN PelorixInitEP2OutOfRange(PELORIX_EVENT_PARAMETER2* rec, DWORD timeDelay,
                                            double lowLimit, double highLimit, double deadband);
/* Has no time delay, so PelorixSetEP2TimeDelay refuses such a record and PelorixGetEP2TimeDelay
   answers -1 for it. That -1 means the field does not exist, not that the delay is zero. */
PLX_EXPORT BOOLEAN PelorixInitEP2BufferReady(PELORIX_EVENT_PARAMETER2* rec, DWORD notifyThreshold,
                                             DWORD prevNotifyCount);
/* Takes the same arguments as PelorixInitEP2BufferReady, so it is the algorithm tag that separates
   the two forms. There is one pair of accessors for the threshold and the previous count; a caller
   that must know which form it holds asks PelorixGetEP2Tag. */
PLX_EXPORT BOOLEAN PelorixInitEP2BufferReady2(PELORIX_EVENT_PARAMETER2* rec, DWORD notifyThreshold,
                                              DWORD prevNotifyCount);
/* The two lists have the same element type and a count each, so keep every list next to its own
   count and do not swap the pairs. PelorixGetEP2Count does not cover them; their lengths come from
   PelorixGetEP2SafetyAlarmCount and PelorixGetEP2AlarmCount. */
PLX_EXPORT BOOLEAN PelorixInitEP2COLifeSafety(PELORIX_EVENT_PARAMETER2* rec, DWORD timeDelay,
                                              DWORD* safetyAlarms, WORD safetyAlarmCount,
                                              DWORD* alarms, WORD alarmCount,
                                              const PELORIX_DEV_OBJ_PROP_REFERENCE* mode);
/* The elements must be filled first, each with one of the PelorixInitEP2ExtParam routines, because
   this call sees only the finished list. The algorithm has no delay argument, and the time-delay
   routines refuse its tag. eventType is a field of its own and is not the algorithm tag. */
PLX_EXPORT BOOLEAN PelorixInitEP2Extended(PELORIX_EVENT_PARAMETER2* rec, DWORD vendorID,
                                          DWORD eventType, PELORIX_EP2_EXT_PARAM* list, WORD count);
/* The limits are whole numbers with their own Urange accessors; PelorixGetEP2LowLimit and
   PelorixGetEP2HighLimit work on the double limits of the out-of-range algorithm. There is no
   deadband here, so PelorixSetEP2Deadband returns FALSE and PelorixGetEP2Deadband returns 0.0. */
PLX_EXPORT BOOLEAN PelorixInitEP2UnsignedRange(PELORIX_EVENT_PARAMETER2* rec, DWORD timeDelay,
                                               DWORD lowLimit, DWORD highLimit);

/* Initialisers of PELORIX_NOTIFICATION_PARAMETER. */
PLX_EXPORT BOOLEAN PelorixInitNPCOBitString(PELORIX_NOTIFICATION_PARAMETER* rec,
                                            const PELORIX_BIT_STRING* referenced,
                                            const PELORIX_BIT_STRING* statusFlags);
/* newState is a whole PELORIX_PROP_STATES, read back with PelorixGetNPNewStatePtr.
   PelorixGetNPNewState without the Ptr belongs to the life-safety notification and reads a plain
   DWORD. */
PLX_EXPORT BOOLEAN PelorixInitNPCOState(PELORIX_NOTIFICATION_PARAMETER* rec,
                                        const PELORIX_PROP_STATES* newState,
                                        const PELORIX_BIT_STRING* statusFlags);
/* This and PelorixInitNPCOVIncrement are the two change-of-value forms. A receiver calls
   PelorixGetCOVType to learn which one it holds before it reads the changed bits or the changed
   value. */
PLX_EXPORT BOOLEAN PelorixInitNPCOVBitString(PELORIX_NOTIFICATION_PARAMETER* rec,
                                             const PELORIX_BIT_STRING* changedBits,
                                             const PELORIX_BIT_STRING* statusFlags);
/* The changed value given here is the field that PelorixSetNPPropIncrement and
   PelorixGetNPPropIncrement work on. Despite their names they handle the new value of the
   property, not the increment that was configured in the event parameter. */
PLX_EXPORT BOOLEAN PelorixInitNPCOVIncrement(PELORIX_NOTIFICATION_PARAMETER* rec,
                                             double changedValue,
                                             const PELORIX_BIT_STRING* statusFlags);
/* The command and feedback values have the same type and stand on either side of the status flags,
   so a swap compiles without a warning. Both can be replaced later through the Clone routines, one
   for each value. */
PLX_EXPORT BOOLEAN PelorixInitNPCmdFailure(PELORIX_NOTIFICATION_PARAMETER* rec,
                                           const PELORIX_PROPERTY_CONTENTS* commandValue,
                                           const PELORIX_BIT_STRING* statusFlags,
                                           const PELORIX_PROPERTY_CONTENTS* feedbackValue);
/* The status flags sit between the reference value and the two remaining doubles, which keeps the
   first value apart from the setpoint and the error limit. Those last two can still be swapped
   unnoticed. */
PLX_EXPORT BOOLEAN PelorixInitNPFloatingLimit(PELORIX_NOTIFICATION_PARAMETER* rec,
                                              double referenceValue,
                                              const PELORIX_BIT_STRING* statusFlags,
                                              double setpointValue, double errorLimit);
/* The deadband comes before the exceeded limit, the reverse of PelorixInitEPOutOfRange, where the
   limits come first and the deadband last. Watch this when values are carried over from the event
   parameter to the notification. */
PLX_EXPORT BOOLEAN PelorixInitNPOutOfRange(PELORIX_NOTIFICATION_PARAMETER* rec,
                                           double exceedingValue,
                                           const PELORIX_BIT_STRING* statusFlags, double deadband,
                                           double exceededLimit);
/* Copies its four parts in order and stops at the first it cannot copy. */
PLX_EXPORT BOOLEAN PelorixInitNPBufferReady(PELORIX_NOTIFICATION_PARAMETER* rec,
                                            const PELORIX_OBJECT_ID* bufferDevice,
                                            const PELORIX_OBJECT_ID* bufferObject,
                                            const PELORIX_DATE_TIME* previous,
                                            const PELORIX_DATE_TIME* current);
/* Four arguments of which three are DWORDs: state, mode and, after the flags, the expected
   operation. This is one of the two notifications beyond tags 0 to 5 that carry status flags; the
   other is the unsigned range. */
PLX_EXPORT BOOLEAN PelorixInitNPCOLifeSafety(PELORIX_NOTIFICATION_PARAMETER* rec, DWORD newState,
                                             DWORD newMode, const PELORIX_BIT_STRING* statusFlags,
                                             DWORD operationExpected);
/* Carries no status flags, so PelorixCopyNPStatusFlags refuses the record. The list elements are
   PELORIX_NP_EXT_PARAM, not the element type of the event parameter, and must be filled by the
   PelorixInitNPExtParam routines beforehand. */
PLX_EXPORT BOOLEAN PelorixInitNPExtended(PELORIX_NOTIFICATION_PARAMETER* rec, DWORD vendorID,
                                         DWORD eventType, PELORIX_NP_EXT_PARAM* list, WORD count);
/* Describes the buffer by one property reference and two numbers, where PelorixInitNPBufferReady
   uses two object identifiers and two points in time. The accessors are separate too:
   PelorixGetNPPrevNotif and PelorixGetNPCurrNotif read the numbers, while the same names ending in
   Ptr give the dates of the other form. */
PLX_EXPORT BOOLEAN PelorixInitNPBufferReady2(PELORIX_NOTIFICATION_PARAMETER* rec,
                                             const PELORIX_DEV_OBJ_PROP_REFERENCE* bufferProperty,
                                             DWORD previous, DWORD current);
PLX_EXPORT BOOLEAN PelorixInitNPUnsignedRange(PELORIX_NOTIFICATION_PARAMETER* rec,
                                              DWORD exceedingValue,
                                              const PELORIX_BIT_STRING* statusFlags,
                                              DWORD exceededLimit);
/* The one initialiser here that gets its algorithm tag from the caller. The tag must not be one
   that another algorithm uses: with tag 0, for example, the status-flags routines would treat the
   record as a bit-string notification and look for flags that were not set. */
PLX_EXPORT BOOLEAN PelorixInitNPComplexEventType(PELORIX_NOTIFICATION_PARAMETER* rec, DWORD tag,
                                                 PELORIX_PROPERTY_VALUE* list, WORD count);

/* PELORIX_EP2_EXT_PARAM; the readers read the value whatever the tag is. */
PLX_EXPORT BOOLEAN PelorixInitEP2ExtParamNull(PELORIX_EP2_EXT_PARAM* rec);
/* PelorixInitEP2ExtParamReal and PelorixInitEP2ExtParamDouble both accept a double, so the choice
   of routine, not the argument type, decides how the element is tagged. Read it back with the
   getter of the same kind. */
PLX_EXPORT BOOLEAN PelorixInitEP2ExtParamReal(PELORIX_EP2_EXT_PARAM* rec, double value);
PLX_EXPORT BOOLEAN PelorixInitEP2ExtParamUnsigned(PELORIX_EP2_EXT_PARAM* rec, DWORD value);
PLX_EXPORT BOOLEAN PelorixInitEP2ExtParamBoolean(PELORIX_EP2_EXT_PARAM* rec, BOOLEAN value);
PLX_EXPORT BOOLEAN PelorixInitEP2ExtParamDouble(PELORIX_EP2_EXT_PARAM* rec, double value);
PLX_EXPORT BOOLEAN PelorixInitEP2ExtParamOctetString(PELORIX_EP2_EXT_PARAM* rec,
                                                     const PELORIX_OCTET_STRING* value);
PLX_EXPORT BOOLEAN PelorixInitEP2ExtParamBitString(PELORIX_EP2_EXT_PARAM* rec,
                                                   const PELORIX_BIT_STRING* value);
PLX_EXPORT BOOLEAN PelorixInitEP2ExtParamEnumerated(PELORIX_EP2_EXT_PARAM* rec, DWORD value);
/* The reference is the kind of element that the notification list lacks; its counterpart there is
   the full property value of PelorixInitNPExtParamValue. */
PLX_EXPORT BOOLEAN PelorixInitEP2ExtParamReference(PELORIX_EP2_EXT_PARAM* rec,
                                                   const PELORIX_DEV_OBJ_PROP_REFERENCE* value);
/* Ask for the tag before calling a reader, as it is the only sign of which value the element
   holds. It is also the only way to recognise a null element, which has no reader of its own. */
PLX_EXPORT DWORD PelorixGetEP2ExtParamTag(const PELORIX_EP2_EXT_PARAM* rec);        /* -1 */
PLX_EXPORT double PelorixGetEP2ExtParamReal(const PELORIX_EP2_EXT_PARAM* rec);      /* 0.0 */
PLX_EXPORT double PelorixGetEP2ExtParamDouble(const PELORIX_EP2_EXT_PARAM* rec);    /* 0.0 */
/* The fallback 0 is also a valid value, as are 0.0 and FALSE in the neighbouring getters, so the
   result alone does not show that nothing was read. */
PLX_EXPORT DWORD PelorixGetEP2ExtParamUnsigned(const PELORIX_EP2_EXT_PARAM* rec);   /* 0 */
PLX_EXPORT BOOLEAN PelorixGetEP2ExtParamBoolean(const PELORIX_EP2_EXT_PARAM* rec);  /* 0 */
PLX_EXPORT DWORD PelorixGetEP2ExtParamEnumerated(const PELORIX_EP2_EXT_PARAM* rec); /* -1 */
/* The three Ptr readers give write access to the value inside the element and therefore need a
   non-const element. They do not check the tag, so writing through a pointer of the wrong kind
   damages the value that is really there. */
PLX_EXPORT PELORIX_OCTET_STRING* PelorixGetEP2ExtParamOctetStringPtr(PELORIX_EP2_EXT_PARAM* rec);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetEP2ExtParamBitStringPtr(PELORIX_EP2_EXT_PARAM* rec);
PLX_EXPORT PELORIX_DEV_OBJ_PROP_REFERENCE*
PelorixGetEP2ExtParamReferencePtr(PELORIX_EP2_EXT_PARAM* rec);

/* PELORIX_NP_EXT_PARAM; the value variant is cloned and tagged 0x121. */
PLX_EXPORT BOOLEAN PelorixInitNPExtParamNull(PELORIX_NP_EXT_PARAM* rec);
PLX_EXPORT BOOLEAN PelorixInitNPExtParamReal(PELORIX_NP_EXT_PARAM* rec, double value);
PLX_EXPORT BOOLEAN PelorixInitNPExtParamUnsigned(PELORIX_NP_EXT_PARAM* rec, DWORD value);
PLX_EXPORT BOOLEAN PelorixInitNPExtParamBoolean(PELORIX_NP_EXT_PARAM* rec, BOOLEAN value);
PLX_EXPORT BOOLEAN PelorixInitNPExtParamDouble(PELORIX_NP_EXT_PARAM* rec, double value);
PLX_EXPORT BOOLEAN PelorixInitNPExtParamOctetString(PELORIX_NP_EXT_PARAM* rec,
                                                    const PELORIX_OCTET_STRING* value);
PLX_EXPORT BOOLEAN PelorixInitNPExtParamBitString(PELORIX_NP_EXT_PARAM* rec,
                                                  const PELORIX_BIT_STRING* value);
PLX_EXPORT BOOLEAN PelorixInitNPExtParamEnumerated(PELORIX_NP_EXT_PARAM* rec, DWORD value);
/* Takes a complete device, object, property and value record. An element made here is recognised
   by tag 0x121, which is 289 in decimal, so a tag variable of one byte would be too small for it. */
PLX_EXPORT BOOLEAN PelorixInitNPExtParamValue(PELORIX_NP_EXT_PARAM* rec,
                                              const PELORIX_DEV_OBJ_PROP_VALUE* value);
/* Returns a DWORD, so the fallback -1 arrives as the largest unsigned value. Compare with
   (DWORD)-1; a test for less than zero is never true. */
PLX_EXPORT DWORD PelorixGetNPExtParamTag(const PELORIX_NP_EXT_PARAM* rec);        /* -1 */
PLX_EXPORT double PelorixGetNPExtParamReal(const PELORIX_NP_EXT_PARAM* rec);      /* 0.0 */
PLX_EXPORT DWORD PelorixGetNPExtParamUnsigned(const PELORIX_NP_EXT_PARAM* rec);   /* 0 */
PLX_EXPORT BOOLEAN PelorixGetNPExtParamBoolean(const PELORIX_NP_EXT_PARAM* rec);  /* 0 */
PLX_EXPORT double PelorixGetNPExtParamDouble(const PELORIX_NP_EXT_PARAM* rec);    /* 0.0 */
PLX_EXPORT DWORD PelorixGetNPExtParamEnumerated(const PELORIX_NP_EXT_PARAM* rec); /* -1 */
PLX_EXPORT PELORIX_OCTET_STRING* PelorixGetNPExtParamOctetStringPtr(PELORIX_NP_EXT_PARAM* rec);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetNPExtParamBitStringPtr(PELORIX_NP_EXT_PARAM* rec);
PLX_EXPORT PELORIX_DEV_OBJ_PROP_VALUE* PelorixGetNPExtParamValuePtr(PELORIX_NP_EXT_PARAM* rec);

/* Fields of PELORIX_EVENT_PARAMETER. Time delay: tags 0 to 5 (Get: -1 for
 * another tag, 0 for NULL). Bitmask: tag 0, or tag 2 with COV tag 0. Count:
 * the list of tag 0 or 1, else 0. Deadband: tags 4 and 5 (else FALSE / 0.0). */
PLX_EXPORT DWORD PelorixGetEPTag(const PELORIX_EVENT_PARAMETER* rec); /* -1 */
/* Accepts every record that the PelorixInitEP routines can make, since these cover exactly tags 0
   to 5. The delay is stored per algorithm, and a new algorithm with a delay must be added to this
   routine and its getter or both will turn it away. */
PLX_EXPORT BOOLEAN PelorixSetEPTimeDelay(PELORIX_EVENT_PARAMETER* rec, DWORD timeDelay);
/* The two failure results differ: 0 for a NULL record looks like a real delay of zero, while -1
   marks a tag without a delay. A caller that needs to tell a missing record from a zero delay must
   test the pointer itself. */
PLX_EXPORT DWORD PelorixGetEPTimeDelay(const PELORIX_EVENT_PARAMETER* rec);
/* The tag and, for tag 2, the COV tag must be in place before the call, because they decide where
   the mask goes. Use an initialiser to switch a record to another algorithm; this routine only
   changes the mask of the present one. */
PLX_EXPORT BOOLEAN PelorixCopyEPBitMask(PELORIX_EVENT_PARAMETER* rec,
                                        const PELORIX_BIT_STRING* bitMask);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetEPBitMaskPtr(PELORIX_EVENT_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetEPBitStrings(PELORIX_EVENT_PARAMETER* rec, PELORIX_BIT_STRING* list,
                                          WORD count);
/* The record is const but the returned element is not, so a const record does not protect its list
   from changes. The routine does not look at the tag: on a record with tag 1 it would treat a list
   of property states as bit strings. */
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetEPBitStrPtr(const PELORIX_EVENT_PARAMETER* rec,
                                                     WORD index);
PLX_EXPORT BOOLEAN PelorixSetEPPropStates(PELORIX_EVENT_PARAMETER* rec, PELORIX_PROP_STATES* list,
                                          WORD count);
PLX_EXPORT PELORIX_PROP_STATES* PelorixGetEPPropStatesPtr(const PELORIX_EVENT_PARAMETER* rec,
                                                          WORD index);
/* A count above 0 shows that a list exists but not its type, since tags 0 and 1 both provide one.
   Check PelorixGetEPTag to choose between PelorixGetEPBitStrPtr and PelorixGetEPPropStatesPtr, and
   use the count as the bound for their index. */
PLX_EXPORT WORD PelorixGetEPCount(const PELORIX_EVENT_PARAMETER* rec);
/* Means something only when the algorithm tag is 2; for another tag it still reads its fixed
   position and can return a number that looks valid. */
PLX_EXPORT DWORD PelorixGetEPCOVTag(const PELORIX_EVENT_PARAMETER* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetEPPropIncrement(PELORIX_EVENT_PARAMETER* rec, double increment);
PLX_EXPORT double PelorixGetEPPropIncrement(const PELORIX_EVENT_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixCopyEPFeedbackProp(PELORIX_EVENT_PARAMETER* rec,
                                             const PELORIX_OBJ_PROP_REFERENCE* feedback);
PLX_EXPORT PELORIX_OBJ_PROP_REFERENCE* PelorixGetEPFeedbackPropPtr(PELORIX_EVENT_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixCopyEPSetpoint(PELORIX_EVENT_PARAMETER* rec,
                                         const PELORIX_OBJ_PROP_REFERENCE* setpoint);
PLX_EXPORT PELORIX_OBJ_PROP_REFERENCE* PelorixGetEPSetpointPtr(PELORIX_EVENT_PARAMETER* rec);
/* Belongs to the floating limit, while PelorixSetEPLowLimit further down belongs to the
   out-of-range algorithm. Neither checks the tag, so calling the wrong one reports no mismatch. */
PLX_EXPORT BOOLEAN PelorixSetEPLowDiffLimit(PELORIX_EVENT_PARAMETER* rec, double limit);
PLX_EXPORT double PelorixGetEPLowDiffLimit(const PELORIX_EVENT_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetEPHighDiffLimit(PELORIX_EVENT_PARAMETER* rec, double limit);
PLX_EXPORT double PelorixGetEPHighDiffLimit(const PELORIX_EVENT_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetEPLowLimit(PELORIX_EVENT_PARAMETER* rec, double limit);
PLX_EXPORT double PelorixGetEPLowLimit(const PELORIX_EVENT_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetEPHighLimit(PELORIX_EVENT_PARAMETER* rec, double limit);
PLX_EXPORT double PelorixGetEPHighLimit(const PELORIX_EVENT_PARAMETER* rec);
/* For a tag other than 4 or 5 nothing is stored and the result is FALSE, so this return value is
   worth testing, unlike a successful limit setter, which says nothing about the tag. */
PLX_EXPORT BOOLEAN PelorixSetEPDeadband(PELORIX_EVENT_PARAMETER* rec, double deadband);
PLX_EXPORT double PelorixGetEPDeadband(const PELORIX_EVENT_PARAMETER* rec);
/* The destination comes first, as in memcpy. Both sides are the older type; no routine here
   converts between the older and the newer form, whose references also differ in type. */
PLX_EXPORT BOOLEAN PelorixCopyEP(PELORIX_EVENT_PARAMETER* dst, const PELORIX_EVENT_PARAMETER* src);

/* Fields of PELORIX_EVENT_PARAMETER2: as the older form on the newer
 * offsets; time delay also for tags 8 and 11. */
PLX_EXPORT DWORD PelorixGetEP2Tag(const PELORIX_EVENT_PARAMETER2* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetEP2TimeDelay(PELORIX_EVENT_PARAMETER2* rec, DWORD timeDelay);
/* Tags 8 and 11 are the life-safety and unsigned-range algorithms, the two additions whose
   initialisers take a delay. Buffer-ready and extended records get -1. */
PLX_EXPORT DWORD PelorixGetEP2TimeDelay(const PELORIX_EVENT_PARAMETER2* rec);
PLX_EXPORT BOOLEAN PelorixCopyEP2BitMask(PELORIX_EVENT_PARAMETER2* rec,
                                         const PELORIX_BIT_STRING* bitMask);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetEP2BitMaskPtr(PELORIX_EVENT_PARAMETER2* rec);
PLX_EXPORT BOOLEAN PelorixSetEP2BitStrings(PELORIX_EVENT_PARAMETER2* rec, PELORIX_BIT_STRING* list,
                                           WORD count);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetEP2BitStrPtr(const PELORIX_EVENT_PARAMETER2* rec,
                                                      WORD index);
PLX_EXPORT BOOLEAN PelorixSetEP2PropStates(PELORIX_EVENT_PARAMETER2* rec, PELORIX_PROP_STATES* list,
                                           WORD count);
PLX_EXPORT PELORIX_PROP_STATES* PelorixGetEP2PropStatesPtr(const PELORIX_EVENT_PARAMETER2* rec,
                                                           WORD index);
PLX_EXPORT WORD PelorixGetEP2Count(const PELORIX_EVENT_PARAMETER2* rec);
PLX_EXPORT DWORD PelorixGetEP2COVTag(const PELORIX_EVENT_PARAMETER2* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetEP2PropIncrement(PELORIX_EVENT_PARAMETER2* rec, double increment);
PLX_EXPORT double PelorixGetEP2PropIncrement(const PELORIX_EVENT_PARAMETER2* rec);
PLX_EXPORT BOOLEAN PelorixCopyEP2FeedbackProp(PELORIX_EVENT_PARAMETER2* rec,
                                              const PELORIX_DEV_OBJ_PROP_REFERENCE* feedback);
PLX_EXPORT PELORIX_DEV_OBJ_PROP_REFERENCE*
PelorixGetEP2FeedbackPropPtr(PELORIX_EVENT_PARAMETER2* rec);
PLX_EXPORT BOOLEAN PelorixCopyEP2Setpoint(PELORIX_EVENT_PARAMETER2* rec,
                                          const PELORIX_DEV_OBJ_PROP_REFERENCE* setpoint);
PLX_EXPORT PELORIX_DEV_OBJ_PROP_REFERENCE* PelorixGetEP2SetpointPtr(PELORIX_EVENT_PARAMETER2* rec);
PLX_EXPORT BOOLEAN PelorixSetEP2LowDiffLimit(PELORIX_EVENT_PARAMETER2* rec, double limit);
PLX_EXPORT double PelorixGetEP2LowDiffLimit(const PELORIX_EVENT_PARAMETER2* rec);
PLX_EXPORT BOOLEAN PelorixSetEP2HighDiffLimit(PELORIX_EVENT_PARAMETER2* rec, double limit);
PLX_EXPORT double PelorixGetEP2HighDiffLimit(const PELORIX_EVENT_PARAMETER2* rec);
PLX_EXPORT BOOLEAN PelorixSetEP2LowLimit(PELORIX_EVENT_PARAMETER2* rec, double limit);
PLX_EXPORT double PelorixGetEP2LowLimit(const PELORIX_EVENT_PARAMETER2* rec);
PLX_EXPORT BOOLEAN PelorixSetEP2HighLimit(PELORIX_EVENT_PARAMETER2* rec, double limit);
PLX_EXPORT double PelorixGetEP2HighLimit(const PELORIX_EVENT_PARAMETER2* rec);
PLX_EXPORT BOOLEAN PelorixSetEP2Deadband(PELORIX_EVENT_PARAMETER2* rec, double deadband);
PLX_EXPORT double PelorixGetEP2Deadband(const PELORIX_EVENT_PARAMETER2* rec);
PLX_EXPORT BOOLEAN PelorixCopyEP2(PELORIX_EVENT_PARAMETER2* dst,
                                  const PELORIX_EVENT_PARAMETER2* src);
PLX_EXPORT BOOLEAN PelorixSetEP2NotifyThreshold(PELORIX_EVENT_PARAMETER2* rec, DWORD threshold);
PLX_EXPORT DWORD PelorixGetEP2NotifyThreshold(const PELORIX_EVENT_PARAMETER2* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetEP2PrevNotifyCount(PELORIX_EVENT_PARAMETER2* rec, DWORD count);
PLX_EXPORT DWORD PelorixGetEP2PrevNotifyCount(const PELORIX_EVENT_PARAMETER2* rec); /* 0 */
/* Replaces one of the two life-safety lists together with its count and leaves the ordinary alarm
   list alone. The elements are plain DWORDs, so the compiler accepts either list in either setter. */
PLX_EXPORT BOOLEAN PelorixSetEP2SafetyAlarm(PELORIX_EVENT_PARAMETER2* rec, DWORD* list, WORD count);
PLX_EXPORT DWORD* PelorixGetEP2SafetyAlarmPtr(const PELORIX_EVENT_PARAMETER2* rec, WORD index);
PLX_EXPORT WORD PelorixGetEP2SafetyAlarmCount(const PELORIX_EVENT_PARAMETER2* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetEP2Alarm(PELORIX_EVENT_PARAMETER2* rec, DWORD* list, WORD count);
PLX_EXPORT DWORD* PelorixGetEP2AlarmPtr(const PELORIX_EVENT_PARAMETER2* rec, WORD index);
PLX_EXPORT WORD PelorixGetEP2AlarmCount(const PELORIX_EVENT_PARAMETER2* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixCopyEP2ModePropRef(PELORIX_EVENT_PARAMETER2* rec,
                                             const PELORIX_DEV_OBJ_PROP_REFERENCE* mode);
PLX_EXPORT PELORIX_DEV_OBJ_PROP_REFERENCE*
PelorixGetEP2ModePropRefPtr(PELORIX_EVENT_PARAMETER2* rec);
PLX_EXPORT BOOLEAN PelorixSetEP2ExtVendorID(PELORIX_EVENT_PARAMETER2* rec, DWORD vendorID);
PLX_EXPORT DWORD PelorixGetEP2ExtVendorID(const PELORIX_EVENT_PARAMETER2* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetEP2ExtEventType(PELORIX_EVENT_PARAMETER2* rec, DWORD eventType);
PLX_EXPORT DWORD PelorixGetEP2ExtEventType(const PELORIX_EVENT_PARAMETER2* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetEP2ExtParameters(PELORIX_EVENT_PARAMETER2* rec,
                                              PELORIX_EP2_EXT_PARAM* list, WORD count);
/* Returns a single element chosen by index, to be kept below PelorixGetEP2ExtParamCount. The
   notification counterpart, PelorixGetNPExtParametersPtr, has no index. */
PLX_EXPORT PELORIX_EP2_EXT_PARAM* PelorixGetEP2ExtParameters(const PELORIX_EVENT_PARAMETER2* rec,
                                                             WORD index);
PLX_EXPORT WORD PelorixGetEP2ExtParamCount(const PELORIX_EVENT_PARAMETER2* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetEP2UrangeLowLimit(PELORIX_EVENT_PARAMETER2* rec, DWORD limit);
PLX_EXPORT DWORD PelorixGetEP2UrangeLowLimit(const PELORIX_EVENT_PARAMETER2* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetEP2UrangeHighLimit(PELORIX_EVENT_PARAMETER2* rec, DWORD limit);
/* A limit of 4294967295 cannot be told from the fallback -1, as both have the same bits in a DWORD
   of 32 bits. This matters most for the high limit, where the largest value is a plausible
   setting. */
PLX_EXPORT DWORD PelorixGetEP2UrangeHighLimit(const PELORIX_EVENT_PARAMETER2* rec); /* -1 */

/* Fields of PELORIX_NOTIFICATION_PARAMETER. The status flags lie by the
 * tag (0 to 5, 8 and 11); another tag has none. */
PLX_EXPORT DWORD PelorixGetNPTag(const PELORIX_NOTIFICATION_PARAMETER* rec); /* -1 */
/* Finds the flags by the tag because their place depends on the algorithm. An algorithm added with
   flags of its own has to be made known here and in PelorixGetNPStatusFlagsPtr. */
PLX_EXPORT BOOLEAN PelorixCopyNPStatusFlags(PELORIX_NOTIFICATION_PARAMETER* rec,
                                            const PELORIX_BIT_STRING* statusFlags);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetNPStatusFlagsPtr(PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixCopyNPRefBitString(PELORIX_NOTIFICATION_PARAMETER* rec,
                                             const PELORIX_BIT_STRING* referenced);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetNPRefBitStringPtr(PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixCopyNPNewState(PELORIX_NOTIFICATION_PARAMETER* rec,
                                         const PELORIX_PROP_STATES* newState);
PLX_EXPORT PELORIX_PROP_STATES* PelorixGetNPNewStatePtr(PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT DWORD PelorixGetCOVType(const PELORIX_NOTIFICATION_PARAMETER* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixCopyNPChangedBits(PELORIX_NOTIFICATION_PARAMETER* rec,
                                            const PELORIX_BIT_STRING* changedBits);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetNPChangedBitsPtr(PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetNPPropIncrement(PELORIX_NOTIFICATION_PARAMETER* rec, double value);
PLX_EXPORT double PelorixGetNPPropIncrement(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixCloneNPCmdValue(PELORIX_NOTIFICATION_PARAMETER* rec,
                                          const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT PELORIX_PROPERTY_CONTENTS* PelorixGetNPCmdValuePtr(PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixCloneNPFeedbackValue(PELORIX_NOTIFICATION_PARAMETER* rec,
                                               const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT PELORIX_PROPERTY_CONTENTS*
PelorixGetNPFeedbackValuePtr(PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetNPRefValue(PELORIX_NOTIFICATION_PARAMETER* rec, double value);
PLX_EXPORT double PelorixGetNPRefValue(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetNPSetpointValue(PELORIX_NOTIFICATION_PARAMETER* rec, double value);
PLX_EXPORT double PelorixGetNPSetpointValue(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetNPErrorLimit(PELORIX_NOTIFICATION_PARAMETER* rec, double value);
PLX_EXPORT double PelorixGetNPErrorLimit(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetNPExceedingValue(PELORIX_NOTIFICATION_PARAMETER* rec, double value);
PLX_EXPORT double PelorixGetNPExceedingValue(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetNPDeadband(PELORIX_NOTIFICATION_PARAMETER* rec, double value);
PLX_EXPORT double PelorixGetNPDeadband(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetNPExceededLimit(PELORIX_NOTIFICATION_PARAMETER* rec, double value);
PLX_EXPORT double PelorixGetNPExceededLimit(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixCopyNPBufferDev(PELORIX_NOTIFICATION_PARAMETER* rec,
                                          const PELORIX_OBJECT_ID* device);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetNPBufferDevPtr(PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixCopyNPBufferObj(PELORIX_NOTIFICATION_PARAMETER* rec,
                                          const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetNPBufferObjPtr(PELORIX_NOTIFICATION_PARAMETER* rec);
/* Sets the earlier date of the older buffer-ready notification, although its name begins
   differently from its neighbours. The value is read back with PelorixGetNPPrevNotifPtr, not with
   PelorixGetNPPrevNotif. */
PLX_EXPORT BOOLEAN PelorixCopyBufferObjNPPrevNotif(PELORIX_NOTIFICATION_PARAMETER* rec,
                                                   const PELORIX_DATE_TIME* previous);
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetNPPrevNotifPtr(PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixCopyNPCurrNotif(PELORIX_NOTIFICATION_PARAMETER* rec,
                                          const PELORIX_DATE_TIME* current);
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetNPCurrNotifPtr(PELORIX_NOTIFICATION_PARAMETER* rec);
/* Stores the life-safety state as a number. PelorixCopyNPNewState stores the PELORIX_PROP_STATES
   of a change-of-state notification, so the two are not interchangeable. */
PLX_EXPORT BOOLEAN PelorixSetNPNewState(PELORIX_NOTIFICATION_PARAMETER* rec, DWORD state);
PLX_EXPORT DWORD PelorixGetNPNewState(const PELORIX_NOTIFICATION_PARAMETER* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetNPNewMode(PELORIX_NOTIFICATION_PARAMETER* rec, DWORD mode);
PLX_EXPORT DWORD PelorixGetNPNewMode(const PELORIX_NOTIFICATION_PARAMETER* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetNPOperationExpected(PELORIX_NOTIFICATION_PARAMETER* rec,
                                                 DWORD operation);
PLX_EXPORT DWORD PelorixGetNPOperationExpected(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetNPVendorID(PELORIX_NOTIFICATION_PARAMETER* rec, DWORD vendorID);
PLX_EXPORT DWORD PelorixGetNPVendorID(const PELORIX_NOTIFICATION_PARAMETER* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetNPExtendedEventType(PELORIX_NOTIFICATION_PARAMETER* rec,
                                                 DWORD eventType);
PLX_EXPORT DWORD PelorixGetNPExtendedEventType(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetNPExtParameters(PELORIX_NOTIFICATION_PARAMETER* rec,
                                             PELORIX_NP_EXT_PARAM* list, WORD count);
/* Takes no index, so the caller steps through the list itself and stops at
   PelorixGetNPExtParametersCount. */
PLX_EXPORT PELORIX_NP_EXT_PARAM*
PelorixGetNPExtParametersPtr(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT WORD PelorixGetNPExtParametersCount(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixCopyNPBufferProp(PELORIX_NOTIFICATION_PARAMETER* rec,
                                           const PELORIX_DEV_OBJ_PROP_REFERENCE* property);
PLX_EXPORT PELORIX_DEV_OBJ_PROP_REFERENCE*
PelorixGetNPBufferPropPtr(PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetNPPrevNotif(PELORIX_NOTIFICATION_PARAMETER* rec, DWORD previous);
PLX_EXPORT DWORD PelorixGetNPPrevNotif(const PELORIX_NOTIFICATION_PARAMETER* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetNPCurrNotif(PELORIX_NOTIFICATION_PARAMETER* rec, DWORD current);
PLX_EXPORT DWORD PelorixGetNPCurrNotif(const PELORIX_NOTIFICATION_PARAMETER* rec); /* -1 */
/* Works on the DWORD of the unsigned-range notification; PelorixSetNPExceedingValue writes the
   double of the out-of-range one. A plain number converts silently to either type, so choose by
   the tag. */
PLX_EXPORT BOOLEAN PelorixSetNPUrangeExceedingValue(PELORIX_NOTIFICATION_PARAMETER* rec,
                                                    DWORD value);
PLX_EXPORT DWORD PelorixGetNPUrangeExceedingValue(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixSetNPUrangeExceededLimit(PELORIX_NOTIFICATION_PARAMETER* rec,
                                                   DWORD limit);
PLX_EXPORT DWORD PelorixGetNPUrangeExceededLimit(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT BOOLEAN PelorixCloneNPComplexValues(PELORIX_NOTIFICATION_PARAMETER* rec,
                                               PELORIX_PROPERTY_VALUE* list, WORD count);
/* Again the list as a whole without an index, bounded by PelorixGetNPComplexValuesCount. As the
   tag of a complex event comes from the caller, the reader has to know which tags stand for this
   form. */
PLX_EXPORT PELORIX_PROPERTY_VALUE*
PelorixGetNPComplexValuesPtr(const PELORIX_NOTIFICATION_PARAMETER* rec);
PLX_EXPORT WORD PelorixGetNPComplexValuesCount(const PELORIX_NOTIFICATION_PARAMETER* rec);
/* Handles the whole notification, with the destination first. Unlike PelorixCopyEP and
   PelorixCopyEP2 it is a Clone routine, in line with the command, feedback and complex values
   inside the record, which are set by Clone routines as well. */
PLX_EXPORT BOOLEAN PelorixCloneNP(PELORIX_NOTIFICATION_PARAMETER* dst,
                                  const PELORIX_NOTIFICATION_PARAMETER* src);

PLX_END_C

#endif
