// Initialisers of event parameters, older and newer form. Each checks every
// part and list it takes before it writes; a list must hold elements.
#include "plxaccess.h"

namespace {

using EP = PELORIX_EVENT_PARAMETER;
using EP2 = PELORIX_EVENT_PARAMETER2;

// Both forms keep the tag at 0 and, where the algorithm has one, the time
// delay at 4.
static_assert(offsetof(EP, TimeDelay) == offsetof(EP2, COBitString.TimeDelay));

// Used by the variants that have a time delay. Those without one, buffer ready and extended, write
// Tag themselves, so that no delay lands on their own fields.
void set_head(EP* rec, DWORD tag, DWORD timeDelay) {
    rec->Tag = tag;
    rec->TimeDelay = timeDelay;
}

void set_head(EP2* rec, DWORD tag, DWORD timeDelay) {
    rec->Tag = tag;
    // Goes through COBitString whichever variant is being built. This works because the delay has
    // the same place in each variant that has one, and the accessors of the delay use the same
    // offset.
    rec->COBitString.TimeDelay = timeDelay;
}

// The variants that the newer form shares with the older one.
PELORIX_EP_CO_BITSTRING& co_bitstring(EP* rec) {
    return rec->COBitString;
}
// In the newer form the older parameter struct sits in Params, next to the delay. The overloads
// return a reference to that struct in either form, so the templates below fill both with the same
// lines.
PELORIX_EP_CO_BITSTRING& co_bitstring(EP2* rec) {
    return rec->COBitString.Params;
}
PELORIX_EP_CO_STATE& co_state(EP* rec) {
    return rec->COState;
}
PELORIX_EP_CO_STATE& co_state(EP2* rec) {
    return rec->COState.Params;
}
PELORIX_EP_COV& cov(EP* rec) {
    return rec->COV;
}
PELORIX_EP_COV& cov(EP2* rec) {
    return rec->COV.Params;
}
PELORIX_EP_OUT_OF_RANGE& out_of_range(EP* rec) {
    return rec->OutOfRange;
}
PELORIX_EP_OUT_OF_RANGE& out_of_range(EP2* rec) {
    return rec->OutOfRange.Params;
}

// Written once for both forms: the type of rec selects the overloads of set_head and co_bitstring.
// A refused call leaves the record as it was.
template <typename Rec>
BOOLEAN init_co_bitstring(Rec* rec, DWORD timeDelay, const PELORIX_BIT_STRING* bitMask,
                          PELORIX_BIT_STRING* list, WORD count) {
    if (rec == nullptr || bitMask == nullptr || list == nullptr || count == 0)
        return FALSE;
    set_head(rec, PELORIX_EVENT_CHANGE_OF_BITSTRING, timeDelay);
    PELORIX_EP_CO_BITSTRING& params = co_bitstring(rec);
    // The mask is copied, but the list is kept as a pointer. The caller's array must therefore
    // stay alive and in place as long as the record is used, while the mask may go at once.
    params.BitMask = *bitMask;
    params.BitStrings = list;
    // Count is taken on trust: nothing here can tell whether the array really holds that many
    // elements. As a WORD it can't exceed 65535.
    params.Count = count;
    return TRUE;
}

template <typename Rec>
BOOLEAN init_co_state(Rec* rec, DWORD timeDelay, PELORIX_PROP_STATES* list, WORD count) {
    if (rec == nullptr || list == nullptr || count == 0)
        return FALSE;
    set_head(rec, PELORIX_EVENT_CHANGE_OF_STATE, timeDelay);
    // The array of states is referenced and not copied, with the same lifetime rule as the list of
    // bit strings.
    co_state(rec).PropStates = list;
    co_state(rec).Count = count;
    return TRUE;
}

template <typename Rec>
BOOLEAN init_cov_bit_string(Rec* rec, DWORD timeDelay, const PELORIX_BIT_STRING* bitMask) {
    if (rec == nullptr || bitMask == nullptr)
        return FALSE;
    set_head(rec, PELORIX_EVENT_CHANGE_OF_VALUE, timeDelay);
    // Change of value has two criteria under one event tag, and COVTag says which is present.
    // Without it the mask could not be found again: bit_mask_at checks the event tag and then
    // COVTag before it gives an offset.
    cov(rec).COVTag = PELORIX_COV_BITMASK;
    cov(rec).BitMask = *bitMask;
    return TRUE;
}

// The increment is stored without a check, so zero, a negative number or a NaN is accepted and
// returns TRUE.
template <typename Rec> BOOLEAN init_cov_increment(Rec* rec, DWORD timeDelay, double increment) {
    if (rec == nullptr)
        return FALSE;
    set_head(rec, PELORIX_EVENT_CHANGE_OF_VALUE, timeDelay);
    cov(rec).COVTag = PELORIX_COV_INCREMENT;
    cov(rec).PropIncrement = increment;
    return TRUE;
}

// Ref is a parameter because the two forms refer to a property by different types: the older takes
// PELORIX_OBJ_PROP_REFERENCE and the newer PELORIX_DEV_OBJ_PROP_REFERENCE. Pairing a record with a
// type its field can't be assigned from fails to compile.
template <typename Rec, typename Ref>
BOOLEAN init_cmd_failure(Rec* rec, DWORD timeDelay, const Ref* feedback) {
    if (rec == nullptr || feedback == nullptr)
        return FALSE;
    set_head(rec, PELORIX_EVENT_COMMAND_FAILURE, timeDelay);
    rec->CmdFailure.FeedbackProp = *feedback;
    return TRUE;
}

template <typename Rec, typename Ref>
BOOLEAN init_floating_limit(Rec* rec, DWORD timeDelay, const Ref* setpoint, double low, double high,
                            double deadband) {
    if (rec == nullptr || setpoint == nullptr)
        return FALSE;
    set_head(rec, PELORIX_EVENT_FLOATING_LIMIT, timeDelay);
    // The reference is copied whole, so the caller's struct is not needed afterwards. No accessor
    // is used, since FloatingLimit has its fields directly in both forms.
    rec->FloatingLimit.Setpoint = *setpoint;
    rec->FloatingLimit.LowDiffLimit = low;
    rec->FloatingLimit.HighDiffLimit = high;
    rec->FloatingLimit.Deadband = deadband;
    return TRUE;
}

// Needs the out_of_range accessor, unlike the floating limit, because the newer form nests these
// fields in Params. The limits are not compared: low 10 with high 5 is stored and returns TRUE.
template <typename Rec>
BOOLEAN init_out_of_range(Rec* rec, DWORD timeDelay, double low, double high, double deadband) {
    if (rec == nullptr)
        return FALSE;
    set_head(rec, PELORIX_EVENT_OUT_OF_RANGE, timeDelay);
    out_of_range(rec).LowLimit = low;
    out_of_range(rec).HighLimit = high;
    out_of_range(rec).Deadband = deadband;
    return TRUE;
}

// Exists for the newer form alone and takes no delay, hence the direct write of Tag. The tag is a
// parameter because two event tags share the same pair of fields.
BOOLEAN init_buffer_ready(EP2* rec, DWORD tag, DWORD notifyThreshold, DWORD prevNotifyCount) {
    if (rec == nullptr)
        return FALSE;
    rec->Tag = tag;
    rec->BufferReady.NotifyThreshold = notifyThreshold;
    rec->BufferReady.PrevNotifyCount = prevNotifyCount;
    return TRUE;
}

} // namespace

extern "C" {

// Templates can't have C linkage, so each exported name is a plain function that fixes the record
// type and hands its arguments on unchanged.
PLX_EXPORT BOOLEAN PelorixInitEPCOBitString(EP* rec, DWORD timeDelay,
                                            const PELORIX_BIT_STRING* bitMask,
                                            PELORIX_BIT_STRING* list, WORD count) {
    return init_co_bitstring(rec, timeDelay, bitMask, list, count);
}

// The list must stay valid after the call, because the record holds its address.
PLX_EXPORT BOOLEAN PelorixInitEPCOState(EP* rec, DWORD timeDelay, PELORIX_PROP_STATES* list,
                                        WORD count) {
    return init_co_state(rec, timeDelay, list, count);
}

PLX_EXPORT BOOLEAN PelorixInitEPCOVBitString(EP* rec, DWORD timeDelay,
                                             const PELORIX_BIT_STRING* bitMask) {
    return init_cov_bit_string(rec, timeDelay, bitMask);
}

// An increment needs no pointer from the caller, so a null record is the one reason for FALSE.
PLX_EXPORT BOOLEAN PelorixInitEPCOVIncrement(EP* rec, DWORD timeDelay, double increment) {
    return init_cov_increment(rec, timeDelay, increment);
}

PLX_EXPORT BOOLEAN PelorixInitEPCmdFailure(EP* rec, DWORD timeDelay,
                                           const PELORIX_OBJ_PROP_REFERENCE* feedback) {
    return init_cmd_failure(rec, timeDelay, feedback);
}

// The two difference limits are passed on in low, high order; being plain doubles, swapped
// arguments would compile and go unnoticed.
PLX_EXPORT BOOLEAN PelorixInitEPFloatingLimit(EP* rec, DWORD timeDelay,
                                              const PELORIX_OBJ_PROP_REFERENCE* setpoint,
                                              double lowDiffLimit, double highDiffLimit,
                                              double deadband) {
    return init_floating_limit(rec, timeDelay, setpoint, lowDiffLimit, highDiffLimit, deadband);
}

PLX_EXPORT BOOLEAN PelorixInitEPOutOfRange(EP* rec, DWORD timeDelay, double lowLimit,
                                           double highLimit, double deadband) {
    return init_out_of_range(rec, timeDelay, lowLimit, highLimit, deadband);
}

PLX_EXPORT BOOLEAN PelorixInitEP2COBitString(EP2* rec, DWORD timeDelay,
                                             const PELORIX_BIT_STRING* bitMask,
                                             PELORIX_BIT_STRING* list, WORD count) {
    return init_co_bitstring(rec, timeDelay, bitMask, list, count);
}

PLX_EXPORT BOOLEAN PelorixInitEP2COState(EP2* rec, DWORD timeDelay, PELORIX_PROP_STATES* list,
                                         WORD count) {
    return init_co_state(rec, timeDelay, list, count);
}

PLX_EXPORT BOOLEAN PelorixInitEP2COVBitString(EP2* rec, DWORD timeDelay,
                                              const PELORIX_BIT_STRING* bitMask) {
    return init_cov_bit_string(rec, timeDelay, bitMask);
}

PLX_EXPORT BOOLEAN PelorixInitEP2COVIncrement(EP2* rec, DWORD timeDelay, double increment) {
    return init_cov_increment(rec, timeDelay, increment);
}

// Takes the newer form's reference type, so a caller moving from the older routine has to change
// the argument as well as the record.
PLX_EXPORT BOOLEAN PelorixInitEP2CmdFailure(EP2* rec, DWORD timeDelay,
                                            const PELORIX_DEV_OBJ_PROP_REFERENCE* feedback) {
    return init_cmd_failure(rec, timeDelay, feedback);
}

PLX_EXPORT BOOLEAN PelorixInitEP2FloatingLimit(EP2* rec, DWORD timeDelay,
                                               const PELORIX_DEV_OBJ_PROP_REFERENCE* setpoint,
                                               double lowDiffLimit, double highDiffLimit,
                                               double deadband) {
    return init_floating_limit(rec, timeDelay, setpoint, lowDiffLimit, highDiffLimit, deadband);
}

PLX_EXPORT BOOLEAN PelorixInitEP2OutOfRange(EP2* rec, DWORD timeDelay, double lowLimit,
                                            double highLimit, double deadband) {
    return init_out_of_range(rec, timeDelay, lowLimit, highLimit, deadband);
}

PLX_EXPORT BOOLEAN PelorixInitEP2BufferReady(EP2* rec, DWORD notifyThreshold,
                                             DWORD prevNotifyCount) {
    // Differs from PelorixInitEP2BufferReady2 in the tag alone; the threshold and count go to the
    // same fields.
    return init_buffer_ready(rec, PELORIX_EVENT_BUFFER_READY_OLD, notifyThreshold, prevNotifyCount);
}

PLX_EXPORT BOOLEAN PelorixInitEP2BufferReady2(EP2* rec, DWORD notifyThreshold,
                                              DWORD prevNotifyCount) {
    return init_buffer_ready(rec, PELORIX_EVENT_BUFFER_READY, notifyThreshold, prevNotifyCount);
}

PLX_EXPORT BOOLEAN PelorixInitEP2COLifeSafety(EP2* rec, DWORD timeDelay, DWORD* safetyAlarms,
                                              WORD safetyAlarmCount, DWORD* alarms, WORD alarmCount,
                                              const PELORIX_DEV_OBJ_PROP_REFERENCE* mode) {
    // Both alarm lists are required. With two safety alarms and an alarmCount of 0 the call
    // returns FALSE and writes nothing.
    if (rec == nullptr || safetyAlarms == nullptr || safetyAlarmCount == 0 || alarms == nullptr ||
        alarmCount == 0 || mode == nullptr)
        return FALSE;
    set_head(rec, PELORIX_EVENT_CHANGE_OF_LIFE_SAFETY, timeDelay);
    // The fields are assigned one by one and not as a whole struct, because set_head has already
    // put the delay into this same variant.
    PELORIX_EP2_CO_LIFE_SAFETY& params = rec->COLifeSafety;
    params.SafetyAlarm = safetyAlarms;
    params.SafetyAlarmCount = safetyAlarmCount;
    params.Alarm = alarms;
    params.AlarmCount = alarmCount;
    // The mode reference is copied, whereas both alarm arrays remain the caller's and must outlive
    // the record.
    params.ModePropRef = *mode;
    return TRUE;
}

// An empty parameter list is refused, so this routine can't build an extended event without
// parameters. The vendor and event type are stored unchecked, and there is no time delay to pass.
PLX_EXPORT BOOLEAN PelorixInitEP2Extended(EP2* rec, DWORD vendorID, DWORD eventType,
                                          PELORIX_EP2_EXT_PARAM* list, WORD count) {
    if (rec == nullptr || list == nullptr || count == 0)
        return FALSE;
    rec->Tag = PELORIX_EVENT_EXTENDED;
    rec->Extended.ExtVendorID = vendorID;
    rec->Extended.ExtEventType = eventType;
    rec->Extended.ExtParameters = list;
    rec->Extended.ExtParamCount = count;
    return TRUE;
}

// The limits are whole unsigned numbers: a negative argument is converted to a large DWORD before
// it gets here. Their order is not checked.
PLX_EXPORT BOOLEAN PelorixInitEP2UnsignedRange(EP2* rec, DWORD timeDelay, DWORD lowLimit,
                                               DWORD highLimit) {
    if (rec == nullptr)
        return FALSE;
    set_head(rec, PELORIX_EVENT_UNSIGNED_RANGE, timeDelay);
    rec->UnsignedRange.UrangeLowLimit = lowLimit;
    rec->UnsignedRange.UrangeHighLimit = highLimit;
    return TRUE;
}

} // extern "C"
