// Initialisers of the alarm, event and COV service records. Each checks the
// parts it copies before it writes anything.
#include "plxaccess.h"

namespace {

// Fills the part that COV subscription and cancellation contexts share. The template accepts a
// record type with Subscription, ProcessID and ObjectID; the callers pass 1 to subscribe and 0 to
// cancel. Both pointers are tested before the first write, so a refused call leaves the record as
// it was.
template <typename Rec>
BOOLEAN set_cov_context(Rec* rec, BYTE subscription, DWORD processID,
                        const PELORIX_OBJECT_ID* object) {
    if (rec == nullptr || object == nullptr)
        return FALSE;
    rec->Subscription = subscription;
    rec->ProcessID = processID;
    // The identifier is copied by value, so the caller's object need not outlive the call.
    rec->ObjectID = *object;
    return TRUE;
}

// Common body of the COVP subscription and cancellation initialisers. The mask comes from the
// caller and alone tells the two apart afterwards; this helper does not derive it from confirmed
// or lifetime.
BOOLEAN set_covp(PELORIX_COVP_INFO* rec, DWORD mask, DWORD processID,
                 const PELORIX_OBJECT_ID* object, BYTE confirmed, DWORD lifetime,
                 const PELORIX_PROP_REFERENCE* monitored) {
    if (rec == nullptr || object == nullptr || monitored == nullptr)
        return FALSE;
    rec->Mask = mask;
    rec->ProcessID = processID;
    rec->ObjectID = *object;
    rec->ConfFlag = confirmed;
    rec->Lifetime = lifetime;
    rec->MonitoredProp = *monitored;
    // No parameter supplies an increment and neither caller's mask has a bit beyond the flag and
    // the lifetime, so the field just gets a defined value.
    rec->Increment = 0.0;
    return TRUE;
}

} // namespace

extern "C" {

// Copies the recipient and the monitored property into the record, so neither argument has to stay
// alive. All three pointers are required, and a NULL one is refused before anything is written.
PLX_EXPORT BOOLEAN PelorixInitCOVSubs(PELORIX_COV_SUBS* rec, const PELORIX_RECIP_PROCESS* recipient,
                                      const PELORIX_OBJ_PROP_REFERENCE* monitored, BYTE confirmed,
                                      DWORD timeRemaining) {
    if (rec == nullptr || recipient == nullptr || monitored == nullptr)
        return FALSE;
    // Starts with no mask bit set, in step with the zero Increment below: the call takes no
    // increment from its caller.
    rec->Mask = 0;
    rec->Recipient = *recipient;
    rec->MonitoredProp = *monitored;
    rec->ConfFlag = confirmed;
    rec->TimeRemaining = timeRemaining;
    rec->Increment = 0.0;
    return TRUE;
}

// Sets both mask bits whatever the values are. With confirmed 0 and lifetime 0 the mask still
// holds both bits, so PelorixIsCOVPInfoSubscription returns TRUE for the record.
PLX_EXPORT BOOLEAN PelorixInitCOVPSubscription(PELORIX_COVP_INFO* rec, DWORD processID,
                                               const PELORIX_OBJECT_ID* object, BYTE confirmed,
                                               DWORD lifetime,
                                               const PELORIX_PROP_REFERENCE* monitored) {
    return set_covp(rec, PELORIX_COVP_CONF_FLAG | PELORIX_COVP_LIFETIME, processID, object,
                    confirmed, lifetime, monitored);
}

// Passes mask 0, which is what makes the record a cancellation to PelorixIsCOVPInfoSubscription.
// The flag and the lifetime are zeroed too, so a reused record keeps no old subscription values.
PLX_EXPORT BOOLEAN PelorixInitCOVPCancellation(PELORIX_COVP_INFO* rec, DWORD processID,
                                               const PELORIX_OBJECT_ID* object,
                                               const PELORIX_PROP_REFERENCE* monitored) {
    return set_covp(rec, 0, processID, object, 0, 0, monitored);
}

// A request is a subscription when it carries the flag or the lifetime.
PLX_EXPORT BOOLEAN PelorixIsCOVPInfoSubscription(const PELORIX_COVP_INFO* rec) {
    // Either bit alone is enough, and the values in ConfFlag and Lifetime are not consulted. A
    // NULL record gives FALSE, the same answer as a cancellation.
    return rec != nullptr && (rec->Mask & (PELORIX_COVP_CONF_FLAG | PELORIX_COVP_LIFETIME)) != 0;
}

// The helper runs first because it holds the NULL checks; NotifType and Lifetime are written only
// once it has succeeded.
PLX_EXPORT BOOLEAN PelorixInitCOVSubscription(PELORIX_COV_CONTEXT* rec, DWORD processID,
                                              const PELORIX_OBJECT_ID* object, BYTE confirmed,
                                              DWORD lifetime) {
    if (!set_cov_context(rec, 1, processID, object))
        return FALSE;
    rec->NotifType = confirmed;
    rec->Lifetime = lifetime;
    return TRUE;
}

// Writes only the three shared fields. NotifType and Lifetime are left alone, so a record reused
// from a subscription still holds its old values there, and Subscription 0 is what marks the
// cancellation.
PLX_EXPORT BOOLEAN PelorixInitCOVCancellation(PELORIX_COV_CONTEXT* rec, DWORD processID,
                                              const PELORIX_OBJECT_ID* object) {
    return set_cov_context(rec, 0, processID, object);
}

// The two identifiers are copied, but the values array is kept by pointer: it must stay alive and
// in place for as long as the record is used.
PLX_EXPORT BOOLEAN PelorixInitCOVNotification(PELORIX_COV_NOTIF* rec, DWORD processID,
                                              const PELORIX_OBJECT_ID* device,
                                              const PELORIX_OBJECT_ID* object, DWORD timeRemaining,
                                              PELORIX_PROPERTY_VALUE* values, DWORD count) {
    if (rec == nullptr || device == nullptr || object == nullptr)
        return FALSE;
    rec->ProcessID = processID;
    rec->DeviceID = *device;
    rec->ObjectID = *object;
    rec->Time = timeRemaining;
    // The pointer and the count are stored as given. A NULL array is accepted here, which lets a
    // caller attach the values later.
    rec->Values = values;
    rec->ValuesCount = count;
    return TRUE;
}

// Attaches a caller-owned array of summaries, which the record refers to and does not copy. Only
// the record itself must be non-NULL.
PLX_EXPORT BOOLEAN PelorixInitEventInfoAck(PELORIX_EVENT_INFO_ACK* rec,
                                           PELORIX_EVENT_SUMM* summaries, WORD count) {
    if (rec == nullptr)
        return FALSE;
    rec->Summary = summaries;
    rec->Count = count;
    // Both counts start equal: an array of 5 gives Count 5 and ActualCount 5, with MoreFlag 0.
    rec->ActualCount = count;
    rec->MoreFlag = 0;
    return TRUE;
}

// Yields a record with a NULL Summary and both counts at 0; the NULL check on the record is the
// one in PelorixInitEventInfoAck.
PLX_EXPORT BOOLEAN PelorixInitEventInfoAckNoBuffer(PELORIX_EVENT_INFO_ACK* rec) {
    return PelorixInitEventInfoAck(rec, nullptr, 0);
}

// The object identifier and the bit string are copied into the record, so both are required. The
// state is stored without a range check.
PLX_EXPORT BOOLEAN PelorixInitAlarmSummary(PELORIX_ALARM_SUMMARY* rec,
                                           const PELORIX_OBJECT_ID* object, DWORD state,
                                           const PELORIX_BIT_STRING* ackedTransitions) {
    if (rec == nullptr || object == nullptr || ackedTransitions == nullptr)
        return FALSE;
    rec->ObjectID = *object;
    rec->State = state;
    rec->Acked = *ackedTransitions;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitEnrlSummary(PELORIX_ENRL_SUMMARY* rec,
                                          const PELORIX_OBJECT_ID* object, DWORD eventType,
                                          DWORD eventState, BYTE priority) {
    if (rec == nullptr || object == nullptr)
        return FALSE;
    // No parameter supplies a class, so the record starts out marked as having none.
    rec->ContainsNotClass = 0;
    rec->ObjectID = *object;
    rec->EventType = eventType;
    rec->EventState = eventState;
    rec->Priority = priority;
    return TRUE;
}

// The time stamp is the only part passed by pointer, hence the only argument tested besides the
// record. The numbers are stored without a check against each other.
PLX_EXPORT BOOLEAN PelorixInitENMandatory(PELORIX_EN_MANDATORY* rec, DWORD processID,
                                          const PELORIX_TIME_STAMP* stamp, DWORD notClass,
                                          BYTE priority, DWORD eventType, DWORD notifyType) {
    if (rec == nullptr || stamp == nullptr)
        return FALSE;
    rec->ProcessID = processID;
    rec->Stamp = *stamp;
    rec->NotClass = notClass;
    rec->Priority = priority;
    rec->EventType = eventType;
    rec->NotifyType = notifyType;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitENCond(PELORIX_EN_COND* rec, BYTE ackRequired, DWORD fromState,
                                     DWORD toState, const PELORIX_NOTIFICATION_PARAMETER* values) {
    // The clone goes first because it can fail: on failure the function returns before
    // AckRequired, FromState and ToState are touched.
    if (!PelorixCloneENCondValues(rec, values))
        return FALSE;
    rec->AckRequired = ackRequired;
    rec->FromState = fromState;
    rec->ToState = toState;
    return TRUE;
}

// No message text and no conditional part until the caller adds them.
PLX_EXPORT BOOLEAN PelorixInitEventInfo(PELORIX_EVENT_INFO* rec, const PELORIX_OBJECT_ID* device,
                                        const PELORIX_OBJECT_ID* object,
                                        PELORIX_EN_MANDATORY* mandatory) {
    if (rec == nullptr || device == nullptr || object == nullptr || mandatory == nullptr)
        return FALSE;
    rec->InitDevice = *device;
    rec->InitObject = *object;
    rec->MessageTextType = PELORIX_NO_MESSAGE_TEXT;
    rec->MessageText = nullptr;
    // Unlike the two identifiers, the mandatory part is kept by pointer. It must outlive the
    // record's use, and later changes to it show through the record.
    rec->MandParams = mandatory;
    rec->CondParams = nullptr;
    return TRUE;
}

// Copies the object identifier and both time stamps, and requires all three. The source is not
// among the tested arguments, so NULL is accepted and stored.
PLX_EXPORT BOOLEAN PelorixInitAckAlarm(PELORIX_ACK_ALARM* rec, DWORD processID,
                                       const PELORIX_OBJECT_ID* object, DWORD eventState,
                                       const PELORIX_TIME_STAMP* stamp, const char* source,
                                       const PELORIX_TIME_STAMP* ackTime) {
    if (rec == nullptr || object == nullptr || stamp == nullptr || ackTime == nullptr)
        return FALSE;
    rec->ProcessID = processID;
    rec->ObjectID = *object;
    rec->EventState = eventState;
    rec->TimeStamp = *stamp;
    rec->ParamNameType = PELORIX_CHARSET_ANSI;
    // Only the pointer is kept, so the text must stay valid while the record is in use.
    // ParamNameType is fixed to ANSI to match a plain char string.
    rec->AckSource = source;
    rec->AckTime = *ackTime;
    return TRUE;
}

// Here the source text is required and the object is optional, the reverse of PelorixInitAckAlarm.
// The text is kept by pointer, the object identifier by value.
PLX_EXPORT BOOLEAN PelorixInitLSI(PELORIX_LSI* rec, DWORD processID, const char* source,
                                  DWORD request, const PELORIX_OBJECT_ID* object) {
    if (rec == nullptr || source == nullptr)
        return FALSE;
    rec->ProcessID = processID;
    rec->CharacterSet = PELORIX_CHARSET_ANSI;
    rec->ReqSource = source;
    rec->Request = request;
    // The flag tells readers whether ObjectID counts. Without an object the flag is 0 and ObjectID
    // keeps whatever it held, so test the flag before reading it.
    rec->ObjectIDPresent = object != nullptr ? 1 : 0;
    if (object != nullptr)
        rec->ObjectID = *object;
    return TRUE;
}

} // extern "C"
