/* Access routines of the alarm, event and change-of-value service records.
 * The conventions of plxaccess_basic.h hold. The readers of the COV records
 * return the stored value whether or not its presence bit is set; those of
 * the enrollment filter and summary give the absent value. Text Clone
 * routines store the caller's pointer: the text must outlive the record's
 * use. */
#ifndef PLXACCESS_ALARMS_H
#define PLXACCESS_ALARMS_H

#include "pelorix_records_alarms.h"

/* The prototypes up to PLX_END_C form one block; additions belong inside it, next to the record
   they serve. */
PLX_BEGIN_C

/* PELORIX_COV_SUBS */
PLX_EXPORT BOOLEAN PelorixInitCOVSubs(PELORIX_COV_SUBS* rec, const PELORIX_RECIP_PROCESS* recipient,
                                      const PELORIX_OBJ_PROP_REFERENCE* monitored, BYTE confirmed,
                                      DWORD timeRemaining);
/* Leads to the recipient inside rec, so it can be edited in place; the pointer must not be kept
   longer than the record. */
PLX_EXPORT PELORIX_RECIP_PROCESS* PelorixGetCOVSubsRecipientPtr(PELORIX_COV_SUBS* rec);
PLX_EXPORT BOOLEAN PelorixCopyCOVSubsRecipient(PELORIX_COV_SUBS* rec,
                                               const PELORIX_RECIP_PROCESS* recipient);
PLX_EXPORT PELORIX_OBJ_PROP_REFERENCE* PelorixGetCOVSubsMonitoredPropPtr(PELORIX_COV_SUBS* rec);
PLX_EXPORT BOOLEAN PelorixCopyCOVSubsMonitoredProp(PELORIX_COV_SUBS* rec,
                                                   const PELORIX_OBJ_PROP_REFERENCE* monitored);
PLX_EXPORT BYTE PelorixGetCOVSubsConfFlag(const PELORIX_COV_SUBS* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetCOVSubsConfFlag(PELORIX_COV_SUBS* rec, BYTE confirmed);
/* Returns the number last stored. The library keeps no state and so runs no clock: the owner of
   the subscription has to count the time down. */
PLX_EXPORT DWORD PelorixGetCOVSubsTimeRemaining(const PELORIX_COV_SUBS* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetCOVSubsTimeRemaining(PELORIX_COV_SUBS* rec, DWORD timeRemaining);
/* Ask this first, since PelorixGetCOVSubsIncrement returns the stored double in either case and
   may hand out a leftover. */
PLX_EXPORT BOOLEAN PelorixIsCOVSubsIncrementPresent(const PELORIX_COV_SUBS* rec);
PLX_EXPORT double PelorixGetCOVSubsIncrement(const PELORIX_COV_SUBS* rec); /* 0.0 */
/* The initialiser has no increment argument; a subscription with its own increment gets it here,
   after PelorixInitCOVSubs. */
PLX_EXPORT BOOLEAN PelorixSetCOVSubsIncrement(PELORIX_COV_SUBS* rec, double increment);
PLX_EXPORT BOOLEAN PelorixCopyCOVSubs(PELORIX_COV_SUBS* dst, const PELORIX_COV_SUBS* src);

/* PELORIX_COVP_INFO */
PLX_EXPORT BOOLEAN PelorixInitCOVPSubscription(PELORIX_COVP_INFO* rec, DWORD processID,
                                               const PELORIX_OBJECT_ID* object, BYTE confirmed,
                                               DWORD lifetime,
                                               const PELORIX_PROP_REFERENCE* monitored);
/* Takes neither confirmed flag nor lifetime, because the absence of both is what makes the record
   a cancellation. */
PLX_EXPORT BOOLEAN PelorixInitCOVPCancellation(PELORIX_COVP_INFO* rec, DWORD processID,
                                               const PELORIX_OBJECT_ID* object,
                                               const PELORIX_PROP_REFERENCE* monitored);
/* 1 when the flag or the lifetime is present, else 0. */
PLX_EXPORT BOOLEAN PelorixIsCOVPInfoSubscription(const PELORIX_COVP_INFO* rec);
/* A process identifier of 0xFFFFFFFF cannot be told from the NULL result. */
PLX_EXPORT DWORD PelorixGetCOVPInfoProcessID(const PELORIX_COVP_INFO* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetCOVPInfoProcessID(PELORIX_COVP_INFO* rec, DWORD processID);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetCOVPInfoObjectIDPtr(PELORIX_COVP_INFO* rec);
PLX_EXPORT BOOLEAN PelorixCopyCOVPInfoObjectID(PELORIX_COVP_INFO* rec,
                                               const PELORIX_OBJECT_ID* object);
/* A cancellation can still hold an old flag value, and PelorixGetCOVPInfoConfFlag would return it.
   This test says whether the value counts. */
PLX_EXPORT BOOLEAN PelorixIsCOVPInfoConfFlagPresent(const PELORIX_COVP_INFO* rec);
PLX_EXPORT BYTE PelorixGetCOVPInfoConfFlag(const PELORIX_COVP_INFO* rec); /* 0 */
/* One of the two present parts is enough for a subscription, so do not fill in the flag or the
   lifetime on a record meant to cancel. */
PLX_EXPORT BOOLEAN PelorixSetCOVPInfoConfFlag(PELORIX_COVP_INFO* rec, BYTE confirmed);
/* Checked apart from the flag, as either of the two can be present without the other. */
PLX_EXPORT BOOLEAN PelorixIsCOVPInfoLifetimePresent(const PELORIX_COVP_INFO* rec);
PLX_EXPORT DWORD PelorixGetCOVPInfoLifetime(const PELORIX_COVP_INFO* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetCOVPInfoLifetime(PELORIX_COVP_INFO* rec, DWORD lifetime);
PLX_EXPORT PELORIX_PROP_REFERENCE* PelorixGetCOVPInfoMonitoredPropPtr(PELORIX_COVP_INFO* rec);
/* Copies the property reference into rec; the caller's reference may change or go away afterwards. */
PLX_EXPORT BOOLEAN PelorixCopyCOVPInfoMonitoredProp(PELORIX_COVP_INFO* rec,
                                                    const PELORIX_PROP_REFERENCE* monitored);
/* Independent of the test for a subscription, which looks at the flag and the lifetime but not at
   the increment. */
PLX_EXPORT BOOLEAN PelorixIsCOVPInfoIncrementPresent(const PELORIX_COVP_INFO* rec);
PLX_EXPORT double PelorixGetCOVPInfoIncrement(const PELORIX_COVP_INFO* rec); /* 0.0 */
PLX_EXPORT BOOLEAN PelorixSetCOVPInfoIncrement(PELORIX_COVP_INFO* rec, double increment);
PLX_EXPORT BOOLEAN PelorixCopyCOVPInfo(PELORIX_COVP_INFO* dst, const PELORIX_COVP_INFO* src);

/* PELORIX_COV_CONTEXT */
PLX_EXPORT BOOLEAN PelorixInitCOVSubscription(PELORIX_COV_CONTEXT* rec, DWORD processID,
                                              const PELORIX_OBJECT_ID* object, BYTE confirmed,
                                              DWORD lifetime);
/* Leaves the notification type and the lifetime as they are. */
PLX_EXPORT BOOLEAN PelorixInitCOVCancellation(PELORIX_COV_CONTEXT* rec, DWORD processID,
                                              const PELORIX_OBJECT_ID* object);
/* The deciding test for this record. After a subscription with lifetime 300 is turned into a
   cancellation, PelorixGetCOVContextLifetime still returns 300, so the lifetime proves nothing. */
PLX_EXPORT BOOLEAN PelorixIsCOVContextSubscription(const PELORIX_COV_CONTEXT* rec);
PLX_EXPORT DWORD PelorixGetCOVContextProcessID(const PELORIX_COV_CONTEXT* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetCOVContextProcessID(PELORIX_COV_CONTEXT* rec, DWORD processID);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetCOVContextObjectIDPtr(PELORIX_COV_CONTEXT* rec);
PLX_EXPORT BOOLEAN PelorixCopyCOVContextObjectID(PELORIX_COV_CONTEXT* rec,
                                                 const PELORIX_OBJECT_ID* object);
/* Has no presence test of its own; take the value as valid just when
   PelorixIsCOVContextSubscription says so. */
PLX_EXPORT BYTE PelorixGetCOVContextNotifType(const PELORIX_COV_CONTEXT* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetCOVContextNotifType(PELORIX_COV_CONTEXT* rec, BYTE confirmed);
PLX_EXPORT DWORD PelorixGetCOVContextLifetime(const PELORIX_COV_CONTEXT* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetCOVContextLifetime(PELORIX_COV_CONTEXT* rec, DWORD lifetime);
/* Carries over a cancellation's leftover notification type and lifetime as well, so test the copy
   in the same way as the source. */
PLX_EXPORT BOOLEAN PelorixCopyCOVContext(PELORIX_COV_CONTEXT* dst, const PELORIX_COV_CONTEXT* src);

/* PELORIX_COV_NOTIF: the values array is the caller's and is shared. */
PLX_EXPORT BOOLEAN PelorixInitCOVNotification(PELORIX_COV_NOTIF* rec, DWORD processID,
                                              const PELORIX_OBJECT_ID* device,
                                              const PELORIX_OBJECT_ID* object, DWORD timeRemaining,
                                              PELORIX_PROPERTY_VALUE* values, DWORD count);
/* The identifier comes from the subscriber and lets it match the notification to the subscription
   it made. */
PLX_EXPORT DWORD PelorixGetCOVNotifProcessID(const PELORIX_COV_NOTIF* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetCOVNotifProcessID(PELORIX_COV_NOTIF* rec, DWORD processID);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetCOVNotifDeviceIDPtr(PELORIX_COV_NOTIF* rec);
/* Device and object have the same type, so the compiler does not notice when they are swapped:
   this one is the device that sends the notification. */
PLX_EXPORT BOOLEAN PelorixCopyCOVNotifDeviceID(PELORIX_COV_NOTIF* rec,
                                               const PELORIX_OBJECT_ID* device);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetCOVNotifObjectIDPtr(PELORIX_COV_NOTIF* rec);
PLX_EXPORT BOOLEAN PelorixCopyCOVNotifObjectID(PELORIX_COV_NOTIF* rec,
                                               const PELORIX_OBJECT_ID* object);
PLX_EXPORT DWORD PelorixGetCOVNotifTime(const PELORIX_COV_NOTIF* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetCOVNotifTime(PELORIX_COV_NOTIF* rec, DWORD timeRemaining);
/* Accepts a const record, because the result is the caller's array and no part of rec. The device
   and object readers lead into rec and therefore want it writable. */
PLX_EXPORT PELORIX_PROPERTY_VALUE* PelorixGetCOVNotifValuesPtr(const PELORIX_COV_NOTIF* rec);
/* Use this as the bound for the array; 0 for a NULL record means there is nothing to read. */
PLX_EXPORT DWORD PelorixGetCOVNotifValuesCount(const PELORIX_COV_NOTIF* rec); /* 0 */
/* Sets pointer and count in one call, so that the count cannot belong to a previous array. The
   values themselves are not duplicated. */
PLX_EXPORT BOOLEAN PelorixCloneCOVNotifValues(PELORIX_COV_NOTIF* rec,
                                              PELORIX_PROPERTY_VALUE* values, DWORD count);
/* Despite the word Copy the values array is shared: dst stays usable only while the source's array
   lives, and changes to its items show in both. */
PLX_EXPORT BOOLEAN PelorixCopyCOVNotif(PELORIX_COV_NOTIF* dst, const PELORIX_COV_NOTIF* src);

/* PELORIX_EVENT_SUMM; a transition index is 0 to-offnormal, 1 to-fault,
 * 2 to-normal, and any other is refused (NULL, FALSE or -1). */
PLX_EXPORT BOOLEAN PelorixInitEventSumm(PELORIX_EVENT_SUMM* rec, const PELORIX_OBJECT_ID* object,
                                        DWORD state, const PELORIX_BIT_STRING* ackedTransitions,
                                        const PELORIX_TIME_STAMP* stamps, DWORD notifyType,
                                        const PELORIX_BIT_STRING* eventEnable,
                                        const DWORD* priorities);
/* The initialiser's stamps and priorities are arrays indexed by transition, so each must have
   three entries, for the indexes 0, 1 and 2. */
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetEventSummObjectIDPtr(PELORIX_EVENT_SUMM* rec);
PLX_EXPORT BOOLEAN PelorixCopyEventSummObjectID(PELORIX_EVENT_SUMM* rec,
                                                const PELORIX_OBJECT_ID* object);
PLX_EXPORT DWORD PelorixGetEventSummState(const PELORIX_EVENT_SUMM* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetEventSummState(PELORIX_EVENT_SUMM* rec, DWORD state);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetEventSummAckedTransPtr(PELORIX_EVENT_SUMM* rec);
PLX_EXPORT BOOLEAN PelorixCopyEventSummAckedTrans(PELORIX_EVENT_SUMM* rec,
                                                  const PELORIX_BIT_STRING* ackedTransitions);
/* The answer has two values only, so FALSE can mean a clear bit as well as a call that was
   refused. */
PLX_EXPORT BOOLEAN PelorixTestEventSummAckedTransBit(const PELORIX_EVENT_SUMM* rec, DWORD bit);
/* Changes one bit in place, which saves the caller from copying the whole bit string out and back. */
PLX_EXPORT BOOLEAN PelorixSetEventSummAckedTransBit(PELORIX_EVENT_SUMM* rec, DWORD bit,
                                                    BOOLEAN value);
/* Test the result before use: transition 3 gives NULL. A negative number passed by mistake becomes
   a huge DWORD and is refused as well. */
PLX_EXPORT PELORIX_TIME_STAMP* PelorixGetEventSummStampPtr(PELORIX_EVENT_SUMM* rec,
                                                           DWORD transition);
/* Replaces the time stamp of one transition; the other two stay as they are. */
PLX_EXPORT BOOLEAN PelorixCopyEventSummStamp(PELORIX_EVENT_SUMM* rec, DWORD transition,
                                             const PELORIX_TIME_STAMP* stamp);
PLX_EXPORT DWORD PelorixGetEventSummNotifyType(const PELORIX_EVENT_SUMM* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetEventSummNotifyType(PELORIX_EVENT_SUMM* rec, DWORD notifyType);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetEventSummEnablePtr(PELORIX_EVENT_SUMM* rec);
PLX_EXPORT BOOLEAN PelorixCopyEventSummEnable(PELORIX_EVENT_SUMM* rec,
                                              const PELORIX_BIT_STRING* eventEnable);
/* Says whether a transition is to be reported, while PelorixTestEventSummAckedTransBit says
   whether it has been acknowledged. Both use the same bit order, so keep the two strings apart. */
PLX_EXPORT BOOLEAN PelorixTestEventSummEnableBit(const PELORIX_EVENT_SUMM* rec, DWORD bit);
PLX_EXPORT BOOLEAN PelorixSetEventSummEnableBit(PELORIX_EVENT_SUMM* rec, DWORD bit, BOOLEAN value);
/* -1 stands for a NULL record and for a transition above 2 alike. */
PLX_EXPORT DWORD PelorixGetEventSummPriority(const PELORIX_EVENT_SUMM* rec,
                                             DWORD transition); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetEventSummPriority(PELORIX_EVENT_SUMM* rec, DWORD transition,
                                               DWORD priority);
/* Everything in a summary is held by value, including the three stamps, so the copy does not
   depend on the source. */
PLX_EXPORT BOOLEAN PelorixCopyEventSumm(PELORIX_EVENT_SUMM* dst, const PELORIX_EVENT_SUMM* src);

/* PELORIX_EVENT_INFO_ACK: the summary array is the caller's and is shared. */
PLX_EXPORT BOOLEAN PelorixInitEventInfoAck(PELORIX_EVENT_INFO_ACK* rec,
                                           PELORIX_EVENT_SUMM* summaries, WORD count);
/* For an answer without a summary array. PelorixInitEventInfoAck is the one to use when the caller
   has room to offer. */
PLX_EXPORT BOOLEAN PelorixInitEventInfoAckNoBuffer(PELORIX_EVENT_INFO_ACK* rec);
/* The record has more than one count, and kind selects the one returned. Ask for the number of
   summaries really there before walking through the array, as the room for them may be larger. */
PLX_EXPORT WORD PelorixGetEventInfoAckCount(const PELORIX_EVENT_INFO_ACK* rec,
                                            PELORIX_COUNT_KIND kind); /* 0 */
/* Changes the number of valid summaries and leaves the array alone. Call it after filling the
   array, with no more than the array can hold. */
PLX_EXPORT BOOLEAN PelorixSetEventInfoAckActualCount(PELORIX_EVENT_INFO_ACK* rec, WORD count);
/* Returns an element of the caller's array, not a copy, so the summary can be filled in place
   through the pointer. */
PLX_EXPORT PELORIX_EVENT_SUMM* PelorixGetEventInfoAckSummaryPtr(const PELORIX_EVENT_INFO_ACK* rec,
                                                                WORD index);
/* A set flag means that not all summaries fitted in this answer. The next request then names the
   last object received, which is what PelorixInitEIILastReceived is for. */
PLX_EXPORT BYTE PelorixGetEventInfoAckMoreFlag(const PELORIX_EVENT_INFO_ACK* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetEventInfoAckMoreFlag(PELORIX_EVENT_INFO_ACK* rec, BYTE more);
/* Both records point to the same summaries after this, but each has its own counts and flag, so
   later changes to these do not carry over. */
PLX_EXPORT BOOLEAN PelorixCloneEventInfoAck(PELORIX_EVENT_INFO_ACK* dst,
                                            const PELORIX_EVENT_INFO_ACK* src);

/* PELORIX_EII */
PLX_EXPORT BOOLEAN PelorixInitEII(PELORIX_EII* rec);
/* The form for a continued query; a first query has no last object and uses PelorixInitEII. */
PLX_EXPORT BOOLEAN PelorixInitEIILastReceived(PELORIX_EII* rec, const PELORIX_OBJECT_ID* object);
/* Ask this before following PelorixGetEIILastReceivedPtr, since a first query carries no valid
   identifier. */
PLX_EXPORT BOOLEAN PelorixIsEIILastReceivedPresent(const PELORIX_EII* rec);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetEIILastReceivedPtr(PELORIX_EII* rec);
PLX_EXPORT BOOLEAN PelorixCopyEII(PELORIX_EII* dst, const PELORIX_EII* src);

/* PELORIX_ALARM_SUMMARY */
PLX_EXPORT BOOLEAN PelorixInitAlarmSummary(PELORIX_ALARM_SUMMARY* rec,
                                           const PELORIX_OBJECT_ID* object, DWORD state,
                                           const PELORIX_BIT_STRING* ackedTransitions);
/* Gives access to the identifier within the summary; writing through it has the same effect as
   PelorixCopyAlarmSummaryObjectID. */
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetAlarmSummaryObjectIDPtr(PELORIX_ALARM_SUMMARY* rec);
PLX_EXPORT BOOLEAN PelorixCopyAlarmSummaryObjectID(PELORIX_ALARM_SUMMARY* rec,
                                                   const PELORIX_OBJECT_ID* object);
/* States are small numbers, so 0xFFFFFFFF stands out clearly as the result for a NULL record. */
PLX_EXPORT DWORD PelorixGetAlarmSummaryState(const PELORIX_ALARM_SUMMARY* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetAlarmSummaryState(PELORIX_ALARM_SUMMARY* rec, DWORD state);
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetAlarmSummaryAckedPtr(PELORIX_ALARM_SUMMARY* rec);
/* The bit string is copied with its contents, so the summary does not refer back to the caller's. */
PLX_EXPORT BOOLEAN PelorixCopyAlarmSummaryAcked(PELORIX_ALARM_SUMMARY* rec,
                                                const PELORIX_BIT_STRING* ackedTransitions);
PLX_EXPORT BOOLEAN PelorixCopyAlarmSummary(PELORIX_ALARM_SUMMARY* dst,
                                           const PELORIX_ALARM_SUMMARY* src);

/* PELORIX_ENRL_FILTER: an absent filter reads -1 (0 for the priorities). */
PLX_EXPORT BOOLEAN PelorixInitEnrlFilter(PELORIX_ENRL_FILTER* rec, DWORD ackFilter);
/* The mask tells which of the optional filters are in force. It settles the cases in which a
   reader's result could be either an absent filter or a stored value. */
PLX_EXPORT DWORD PelorixGetEnrlFilterMask(const PELORIX_ENRL_FILTER* rec); /* 0 */
PLX_EXPORT DWORD PelorixGetEnrlFilterAck(const PELORIX_ENRL_FILTER* rec);  /* -1 */
/* The acknowledgment filter is the one condition the initialiser demands; the others are added one
   by one with their setters. */
PLX_EXPORT BOOLEAN PelorixSetEnrlFilterAck(PELORIX_ENRL_FILTER* rec, DWORD ackFilter);
/* Check the mask before using the recipient. PelorixCopyEnrlFilter skips an absent one, so the
   destination may still hold the recipient of an earlier use. */
PLX_EXPORT PELORIX_RECIP_PROCESS* PelorixGetEnrlFilterRecipientPtr(PELORIX_ENRL_FILTER* rec);
PLX_EXPORT BOOLEAN PelorixCopyEnrlFilterRecipient(PELORIX_ENRL_FILTER* rec,
                                                  const PELORIX_RECIP_PROCESS* recipient);
/* An absent state filter gives -1 even if the field holds something else, unlike the readers of
   the COV records above. */
PLX_EXPORT DWORD PelorixGetEnrlFilterEventState(const PELORIX_ENRL_FILTER* rec);
PLX_EXPORT BOOLEAN PelorixSetEnrlFilterEventState(PELORIX_ENRL_FILTER* rec, DWORD state);
PLX_EXPORT DWORD PelorixGetEnrlFilterEventType(const PELORIX_ENRL_FILTER* rec);
PLX_EXPORT BOOLEAN PelorixSetEnrlFilterEventType(PELORIX_ENRL_FILTER* rec, DWORD type);
/* 0 is a possible priority too, so a minimum of 0 does not show whether a priority filter is set;
   the mask does. */
PLX_EXPORT BYTE PelorixGetEnrlFilterMinPriority(const PELORIX_ENRL_FILTER* rec);
PLX_EXPORT BYTE PelorixGetEnrlFilterMaxPriority(const PELORIX_ENRL_FILTER* rec);
/* Takes both limits at once, so a filter cannot end up with a lower limit and no upper one. To
   match a single priority, pass it twice. */
PLX_EXPORT BOOLEAN PelorixSetEnrlFilterPriority(PELORIX_ENRL_FILTER* rec, BYTE minPriority,
                                                BYTE maxPriority);
PLX_EXPORT DWORD PelorixGetEnrlFilterNotClass(const PELORIX_ENRL_FILTER* rec);
PLX_EXPORT BOOLEAN PelorixSetEnrlFilterNotClass(PELORIX_ENRL_FILTER* rec, DWORD notClass);
/* Copies the mask and every field; the recipient only when it is present. */
PLX_EXPORT BOOLEAN PelorixCopyEnrlFilter(PELORIX_ENRL_FILTER* dst, const PELORIX_ENRL_FILTER* src);

/* PELORIX_ENRL_SUMMARY */
PLX_EXPORT BOOLEAN PelorixInitEnrlSummary(PELORIX_ENRL_SUMMARY* rec,
                                          const PELORIX_OBJECT_ID* object, DWORD eventType,
                                          DWORD eventState, BYTE priority);
/* The notification class is optional and not an argument of the initialiser. This says whether
   PelorixSetEnrlSummaryNotClass has supplied one. */
PLX_EXPORT BOOLEAN PelorixEnrlSummaryContainsNotClass(const PELORIX_ENRL_SUMMARY* rec);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetEnrlSummaryObjectIDPtr(PELORIX_ENRL_SUMMARY* rec);
PLX_EXPORT BOOLEAN PelorixCopyEnrlSummaryObjectID(PELORIX_ENRL_SUMMARY* rec,
                                                  const PELORIX_OBJECT_ID* object);
PLX_EXPORT DWORD PelorixGetEnrlSummaryEventType(const PELORIX_ENRL_SUMMARY* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetEnrlSummaryEventType(PELORIX_ENRL_SUMMARY* rec, DWORD type);
PLX_EXPORT DWORD PelorixGetEnrlSummaryEventState(const PELORIX_ENRL_SUMMARY* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetEnrlSummaryEventState(PELORIX_ENRL_SUMMARY* rec, DWORD state);
/* 0xFF is -1 cut down to a BYTE. It is also the highest priority number a BYTE can hold, so test
   rec itself if 255 may occur. */
PLX_EXPORT BYTE PelorixGetEnrlSummaryPriority(const PELORIX_ENRL_SUMMARY* rec); /* 0xFF */
PLX_EXPORT BOOLEAN PelorixSetEnrlSummaryPriority(PELORIX_ENRL_SUMMARY* rec, BYTE priority);
/* Gives -1 for a summary without a class as well as for a NULL record, as this record's readers
   respect the presence of optional parts. */
PLX_EXPORT DWORD PelorixGetEnrlSummaryNotClass(const PELORIX_ENRL_SUMMARY* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetEnrlSummaryNotClass(PELORIX_ENRL_SUMMARY* rec, DWORD notClass);
PLX_EXPORT BOOLEAN PelorixCopyEnrlSummary(PELORIX_ENRL_SUMMARY* dst,
                                          const PELORIX_ENRL_SUMMARY* src);

/* PELORIX_EN_MANDATORY; Gets give -1 for NULL but the priority (0). */
PLX_EXPORT BOOLEAN PelorixInitENMandatory(PELORIX_EN_MANDATORY* rec, DWORD processID,
                                          const PELORIX_TIME_STAMP* stamp, DWORD notClass,
                                          BYTE priority, DWORD eventType, DWORD notifyType);
/* One record can serve several recipients in turn: change the process identifier between sends and
   leave the rest. */
PLX_EXPORT BOOLEAN PelorixSetENMandatoryProcessID(PELORIX_EN_MANDATORY* rec, DWORD processID);
PLX_EXPORT DWORD PelorixGetENMandatoryProcessID(const PELORIX_EN_MANDATORY* rec);
/* The stamp is copied into the record, so the caller can reuse its own for the next event. */
PLX_EXPORT BOOLEAN PelorixCopyENMandatoryStamp(PELORIX_EN_MANDATORY* rec,
                                               const PELORIX_TIME_STAMP* stamp);
PLX_EXPORT PELORIX_TIME_STAMP* PelorixGetENMandatoryStampPtr(PELORIX_EN_MANDATORY* rec);
PLX_EXPORT BOOLEAN PelorixSetENMandatoryNotClass(PELORIX_EN_MANDATORY* rec, DWORD notClass);
/* Event type, notify type and class are all DWORDs standing next to each other in the initialiser,
   so a wrong order compiles without notice; read them back here when in doubt. */
PLX_EXPORT DWORD PelorixGetENMandatoryNotClass(const PELORIX_EN_MANDATORY* rec);
PLX_EXPORT BOOLEAN PelorixSetENMandatoryPriority(PELORIX_EN_MANDATORY* rec, BYTE priority);
/* The exception among these readers: a BYTE of 0 for NULL, where PelorixGetEnrlSummaryPriority
   gives 0xFF. Code shared between the two records must not rely on one value. */
PLX_EXPORT BYTE PelorixGetENMandatoryPriority(const PELORIX_EN_MANDATORY* rec);
PLX_EXPORT BOOLEAN PelorixSetENMandatoryEventType(PELORIX_EN_MANDATORY* rec, DWORD type);
PLX_EXPORT DWORD PelorixGetENMandatoryEventType(const PELORIX_EN_MANDATORY* rec);
PLX_EXPORT BOOLEAN PelorixSetENMandatoryNotifyType(PELORIX_EN_MANDATORY* rec, DWORD notifyType);
PLX_EXPORT DWORD PelorixGetENMandatoryNotifyType(const PELORIX_EN_MANDATORY* rec);
PLX_EXPORT BOOLEAN PelorixCopyENMandatory(PELORIX_EN_MANDATORY* dst,
                                          const PELORIX_EN_MANDATORY* src);

/* PELORIX_EN_COND: the notification parameters are cloned. */
PLX_EXPORT BOOLEAN PelorixInitENCond(PELORIX_EN_COND* rec, BYTE ackRequired, DWORD fromState,
                                     DWORD toState, const PELORIX_NOTIFICATION_PARAMETER* values);
PLX_EXPORT BOOLEAN PelorixSetENCondAckRequired(PELORIX_EN_COND* rec, BYTE ackRequired);
/* 0 means that no acknowledgment is asked for, and is the answer for a NULL record too. */
PLX_EXPORT BYTE PelorixGetENCondAckRequired(const PELORIX_EN_COND* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetENCondFromState(PELORIX_EN_COND* rec, DWORD state);
/* The state before the transition; PelorixGetENCondToState has the state after it. Equal values
   are possible, as an event can be reported without a change of state. */
PLX_EXPORT DWORD PelorixGetENCondFromState(const PELORIX_EN_COND* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetENCondToState(PELORIX_EN_COND* rec, DWORD state);
PLX_EXPORT DWORD PelorixGetENCondToState(const PELORIX_EN_COND* rec); /* -1 */
/* Copies the parameter descriptor into rec; what its pointers refer to stays the caller's and must
   outlive the record. */
PLX_EXPORT BOOLEAN PelorixCloneENCondValues(PELORIX_EN_COND* rec,
                                            const PELORIX_NOTIFICATION_PARAMETER* values);
/* Leads to the descriptor inside rec, so changing it does not touch the one passed to
   PelorixCloneENCondValues, though both refer to the same data. */
PLX_EXPORT PELORIX_NOTIFICATION_PARAMETER* PelorixGetENCondValuesPtr(PELORIX_EN_COND* rec);
/* Copies flag and states but shares the data behind the parameters with src. */
PLX_EXPORT BOOLEAN PelorixCloneENCond(PELORIX_EN_COND* dst, const PELORIX_EN_COND* src);

/* PELORIX_EVENT_INFO: texts and parts are stored by pointer. */
PLX_EXPORT BOOLEAN PelorixInitEventInfo(PELORIX_EVENT_INFO* rec, const PELORIX_OBJECT_ID* device,
                                        const PELORIX_OBJECT_ID* object,
                                        PELORIX_EN_MANDATORY* mandatory);
/* Device and object are copied, while the two parameter blocks and the text are kept as pointers.
   Only the latter have to outlive the record. */
PLX_EXPORT BOOLEAN PelorixCopyEventInfoInitDevice(PELORIX_EVENT_INFO* rec,
                                                  const PELORIX_OBJECT_ID* device);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetEventInfoInitDevicePtr(PELORIX_EVENT_INFO* rec);
PLX_EXPORT BOOLEAN PelorixCopyEventInfoInitObject(PELORIX_EVENT_INFO* rec,
                                                  const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetEventInfoInitObjectPtr(PELORIX_EVENT_INFO* rec);
/* Tells which of the four text types the stored pointer refers to. A wrong value makes a reader
   walk the text with the wrong unit width, 1, 2 or 4 octets. */
PLX_EXPORT BOOLEAN PelorixSetEventInfoMessageTextType(PELORIX_EVENT_INFO* rec, int32_t charset);
/* Signed here, so -1 can be tested directly, whereas the other two records with a text return
   their character set as a DWORD. */
PLX_EXPORT int32_t PelorixGetEventInfoMessageTextType(const PELORIX_EVENT_INFO* rec); /* -1 */
/* Keeps the pointer and makes no copy, so a text in a local buffer is gone once the function that
   built it returns. */
PLX_EXPORT BOOLEAN PelorixCloneEventInfoMessageText(PELORIX_EVENT_INFO* rec, const char* text);
PLX_EXPORT BOOLEAN PelorixCloneEventInfoMessageTextDBCS(PELORIX_EVENT_INFO* rec,
                                                        const PELORIX_DBCS_STRING* text);
PLX_EXPORT BOOLEAN PelorixCloneEventInfoMessageTextUCS2(PELORIX_EVENT_INFO* rec,
                                                        const char16_t* text);
PLX_EXPORT BOOLEAN PelorixCloneEventInfoMessageTextUCS4(PELORIX_EVENT_INFO* rec,
                                                        const char32_t* text);
/* The four text readers differ in pointer type. Look at PelorixGetEventInfoMessageTextType first
   and call the one that matches. */
PLX_EXPORT const char* PelorixGetEventInfoMessageTextPtr(const PELORIX_EVENT_INFO* rec);
PLX_EXPORT const PELORIX_DBCS_STRING*
PelorixGetEventInfoMessageTextDBCSPtr(const PELORIX_EVENT_INFO* rec);
PLX_EXPORT const char16_t* PelorixGetEventInfoMessageTextUCS2Ptr(const PELORIX_EVENT_INFO* rec);
PLX_EXPORT const char32_t* PelorixGetEventInfoMessageTextUCS4Ptr(const PELORIX_EVENT_INFO* rec);
/* The parameter is not const because the record keeps this very pointer; later changes to the
   block show up in the event. */
PLX_EXPORT BOOLEAN PelorixCloneEventInfoMandParams(PELORIX_EVENT_INFO* rec,
                                                   PELORIX_EN_MANDATORY* mandatory);
PLX_EXPORT PELORIX_EN_MANDATORY* PelorixGetEventInfoMandParamsPtr(const PELORIX_EVENT_INFO* rec);
/* The initialiser takes no conditional parameters, so an event that has them needs this extra
   call. */
PLX_EXPORT BOOLEAN PelorixCloneEventInfoCondParams(PELORIX_EVENT_INFO* rec,
                                                   PELORIX_EN_COND* conditional);
/* Returns the block the caller attached, not a copy, which is why a const record suffices. */
PLX_EXPORT PELORIX_EN_COND* PelorixGetEventInfoCondParamsPtr(const PELORIX_EVENT_INFO* rec);
/* Text, mandatory and conditional parameters are shared between the two records. Changing the
   process identifier in the mandatory block through one of them changes it for the other. */
PLX_EXPORT BOOLEAN PelorixCloneEventInfo(PELORIX_EVENT_INFO* dst, const PELORIX_EVENT_INFO* src);

/* PELORIX_ACK_ALARM */
PLX_EXPORT BOOLEAN PelorixInitAckAlarm(PELORIX_ACK_ALARM* rec, DWORD processID,
                                       const PELORIX_OBJECT_ID* object, DWORD eventState,
                                       const PELORIX_TIME_STAMP* stamp, const char* source,
                                       const PELORIX_TIME_STAMP* ackTime);
/* In spite of its name it takes a character set, that of the acknowledgment source text. The
   initialiser has no argument for it. */
PLX_EXPORT BOOLEAN PelorixSetAckAlarmParamNameType(PELORIX_ACK_ALARM* rec, DWORD charset);
PLX_EXPORT DWORD PelorixGetAckAlarmParamNameType(const PELORIX_ACK_ALARM* rec); /* -1 */
PLX_EXPORT DWORD PelorixGetAckAlarmProcessID(const PELORIX_ACK_ALARM* rec);     /* -1 */
PLX_EXPORT BOOLEAN PelorixSetAckAlarmProcessID(PELORIX_ACK_ALARM* rec, DWORD processID);
/* Names the object whose event is acknowledged, not the operator or device that acknowledges it. */
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetAckAlarmObjectIDPtr(PELORIX_ACK_ALARM* rec);
PLX_EXPORT BOOLEAN PelorixCopyAckAlarmObjectID(PELORIX_ACK_ALARM* rec,
                                               const PELORIX_OBJECT_ID* object);
/* The state that is being acknowledged, which need not be the state the object has by now. */
PLX_EXPORT DWORD PelorixGetAckAlarmEventState(const PELORIX_ACK_ALARM* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetAckAlarmEventState(PELORIX_ACK_ALARM* rec, DWORD state);
/* The stamp of the event being acknowledged, by which the device recognises it. The time of the
   acknowledgment is a separate field of the same type, so the two are easily swapped. */
PLX_EXPORT PELORIX_TIME_STAMP* PelorixGetAckAlarmTimeStampPtr(PELORIX_ACK_ALARM* rec);
PLX_EXPORT BOOLEAN PelorixCopyAckAlarmTimeStamp(PELORIX_ACK_ALARM* rec,
                                                const PELORIX_TIME_STAMP* stamp);
/* Returns the pointer the caller stored. Choose among the four readers by
   PelorixGetAckAlarmParamNameType. */
PLX_EXPORT const char* PelorixGetAckAlarmAckSourcePtr(const PELORIX_ACK_ALARM* rec);
PLX_EXPORT const PELORIX_DBCS_STRING*
PelorixGetAckAlarmAckSourceDBCSPtr(const PELORIX_ACK_ALARM* rec);
PLX_EXPORT const char16_t* PelorixGetAckAlarmAckSourceUCS2Ptr(const PELORIX_ACK_ALARM* rec);
PLX_EXPORT const char32_t* PelorixGetAckAlarmAckSourceUCS4Ptr(const PELORIX_ACK_ALARM* rec);
/* Stores the pointer only; the character set stays. */
PLX_EXPORT BOOLEAN PelorixCloneAckAlarmAckSource(PELORIX_ACK_ALARM* rec, const char* source);
/* Takes a double-byte string with its descriptor; descriptor and text both remain the caller's. */
PLX_EXPORT BOOLEAN PelorixCloneAckAlarmAckSourceDBCS(PELORIX_ACK_ALARM* rec,
                                                     const PELORIX_DBCS_STRING* source);
/* When going back from such a text to a char one, call PelorixSetAckAlarmParamNameType too.
   PelorixCloneAckAlarmAckSource leaves the character set, and the new text would be read as 16-bit
   units. */
PLX_EXPORT BOOLEAN PelorixCloneAckAlarmAckSourceUCS2(PELORIX_ACK_ALARM* rec,
                                                     const char16_t* source);
PLX_EXPORT BOOLEAN PelorixCloneAckAlarmAckSourceUCS4(PELORIX_ACK_ALARM* rec,
                                                     const char32_t* source);
PLX_EXPORT PELORIX_TIME_STAMP* PelorixGetAckAlarmAckTimePtr(PELORIX_ACK_ALARM* rec);
/* Sets when the acknowledgment was made and leaves the stamp of the event untouched. */
PLX_EXPORT BOOLEAN PelorixCopyAckAlarmAckTime(PELORIX_ACK_ALARM* rec,
                                              const PELORIX_TIME_STAMP* ackTime);
/* Copies identifiers and both stamps, but the source text is still the caller's string, shared by
   dst and src. */
PLX_EXPORT BOOLEAN PelorixCopyAckAlarm(PELORIX_ACK_ALARM* dst, const PELORIX_ACK_ALARM* src);

/* PELORIX_LSI: the requesting source is required; the identifier is
 * optional. */
PLX_EXPORT BOOLEAN PelorixInitLSI(PELORIX_LSI* rec, DWORD processID, const char* source,
                                  DWORD request, const PELORIX_OBJECT_ID* object);
/* Describes the requesting source text and must match the routine that stored it, since the
   pointer itself does not show the unit width. */
PLX_EXPORT BOOLEAN PelorixSetLSICharacterSet(PELORIX_LSI* rec, DWORD charset);
PLX_EXPORT DWORD PelorixGetLSICharacterSet(const PELORIX_LSI* rec); /* -1 */
PLX_EXPORT DWORD PelorixGetLSIProcessID(const PELORIX_LSI* rec);    /* -1 */
PLX_EXPORT BOOLEAN PelorixSetLSIProcessID(PELORIX_LSI* rec, DWORD processID);
/* The source is required in this record, so a valid one has a text in one of the four forms; the
   character set says which reader to use. */
PLX_EXPORT const char* PelorixGetLSIReqSourcePtr(const PELORIX_LSI* rec);
PLX_EXPORT const PELORIX_DBCS_STRING* PelorixGetLSIReqSourceDBCSPtr(const PELORIX_LSI* rec);
PLX_EXPORT const char16_t* PelorixGetLSIReqSourceUCS2Ptr(const PELORIX_LSI* rec);
PLX_EXPORT const char32_t* PelorixGetLSIReqSourceUCS4Ptr(const PELORIX_LSI* rec);
/* Stores the pointer without copying, so the string must stay unchanged until the request has been
   sent. */
PLX_EXPORT BOOLEAN PelorixCloneLSIReqSource(PELORIX_LSI* rec, const char* source);
PLX_EXPORT BOOLEAN PelorixCloneLSIReqSourceDBCS(PELORIX_LSI* rec,
                                                const PELORIX_DBCS_STRING* source);
PLX_EXPORT BOOLEAN PelorixCloneLSIReqSourceUCS2(PELORIX_LSI* rec, const char16_t* source);
PLX_EXPORT BOOLEAN PelorixCloneLSIReqSourceUCS4(PELORIX_LSI* rec, const char32_t* source);
/* This reader and PelorixSetRequest belong to PELORIX_LSI although their names, unlike the others,
   do not say so; keep that in mind when adding routines for other records. */
PLX_EXPORT DWORD PelorixGetRequest(const PELORIX_LSI* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetRequest(PELORIX_LSI* rec, DWORD request);
/* The pointer does not show whether the identifier counts; ObjectIDPresent does. Pass the object
   to PelorixInitLSI when the request is meant for one, because copying it in later leaves that
   flag alone. */
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetLSIObjectIDPtr(PELORIX_LSI* rec);
/* Leaves ObjectIDPresent as it is. */
PLX_EXPORT BOOLEAN PelorixCopyLSIObjectID(PELORIX_LSI* rec, const PELORIX_OBJECT_ID* object);

PLX_END_C

#endif
