// Initialisers of notification parameters. Most check every part before they
// write; the buffer-ready and unsigned-range forms copy their parts in order
// after setting the tag and stop at the first part they cannot copy.
#include "plxaccess.h"

namespace {

using NP = PELORIX_NOTIFICATION_PARAMETER;

} // namespace

extern "C" {

// Both bit strings are copied into the record by assignment. The tag and the variant filled must
// match, since status_flags_at finds the flags by the tag alone.
PLX_EXPORT BOOLEAN PelorixInitNPCOBitString(NP* rec, const PELORIX_BIT_STRING* referenced,
                                            const PELORIX_BIT_STRING* statusFlags) {
    if (rec == nullptr || referenced == nullptr || statusFlags == nullptr)
        return FALSE;
    rec->Tag = PELORIX_EVENT_CHANGE_OF_BITSTRING;
    rec->COBitString.RefBitString = *referenced;
    rec->COBitString.StatusFlags = *statusFlags;
    return TRUE;
}

// The new state is copied whole, so the caller's structure is not needed after the call.
PLX_EXPORT BOOLEAN PelorixInitNPCOState(NP* rec, const PELORIX_PROP_STATES* newState,
                                        const PELORIX_BIT_STRING* statusFlags) {
    if (rec == nullptr || newState == nullptr || statusFlags == nullptr)
        return FALSE;
    rec->Tag = PELORIX_EVENT_CHANGE_OF_STATE;
    rec->COState.NewState = *newState;
    rec->COState.StatusFlags = *statusFlags;
    return TRUE;
}

// Change of value has two forms under one tag, and COVType tells a reader which of them is held.
// This one carries the changed bits.
PLX_EXPORT BOOLEAN PelorixInitNPCOVBitString(NP* rec, const PELORIX_BIT_STRING* changedBits,
                                             const PELORIX_BIT_STRING* statusFlags) {
    if (rec == nullptr || changedBits == nullptr || statusFlags == nullptr)
        return FALSE;
    rec->Tag = PELORIX_EVENT_CHANGE_OF_VALUE;
    rec->COV.COVType = PELORIX_COV_BITMASK;
    rec->COV.ChangedBits = *changedBits;
    rec->COV.StatusFlags = *statusFlags;
    return TRUE;
}

// The numeric form of a change of value: changedValue is stored in PropIncrement. The status flags
// lie in the same field as in the bit-string form, so one offset serves both.
PLX_EXPORT BOOLEAN PelorixInitNPCOVIncrement(NP* rec, double changedValue,
                                             const PELORIX_BIT_STRING* statusFlags) {
    if (rec == nullptr || statusFlags == nullptr)
        return FALSE;
    rec->Tag = PELORIX_EVENT_CHANGE_OF_VALUE;
    rec->COV.COVType = PELORIX_COV_INCREMENT;
    rec->COV.PropIncrement = changedValue;
    rec->COV.StatusFlags = *statusFlags;
    return TRUE;
}

// Assigning the two value descriptors copies the descriptors, not the buffers they point to. Those
// buffers must therefore stay valid while the record is in use.
PLX_EXPORT BOOLEAN PelorixInitNPCmdFailure(NP* rec, const PELORIX_PROPERTY_CONTENTS* commandValue,
                                           const PELORIX_BIT_STRING* statusFlags,
                                           const PELORIX_PROPERTY_CONTENTS* feedbackValue) {
    if (rec == nullptr || commandValue == nullptr || statusFlags == nullptr ||
        feedbackValue == nullptr)
        return FALSE;
    rec->Tag = PELORIX_EVENT_COMMAND_FAILURE;
    rec->CmdFailure.CmdValue = *commandValue;
    rec->CmdFailure.StatusFlags = *statusFlags;
    rec->CmdFailure.FeedbackValue = *feedbackValue;
    return TRUE;
}

// Only the pointers are checked; the three numbers are stored as given.
PLX_EXPORT BOOLEAN PelorixInitNPFloatingLimit(NP* rec, double referenceValue,
                                              const PELORIX_BIT_STRING* statusFlags,
                                              double setpointValue, double errorLimit) {
    if (rec == nullptr || statusFlags == nullptr)
        return FALSE;
    rec->Tag = PELORIX_EVENT_FLOATING_LIMIT;
    rec->FloatingLimit.RefValue = referenceValue;
    rec->FloatingLimit.StatusFlags = *statusFlags;
    rec->FloatingLimit.SetpointValue = setpointValue;
    rec->FloatingLimit.ErrorLimit = errorLimit;
    return TRUE;
}

// The order of the doubles matters to callers: deadband comes before the exceeded limit, and
// swapping them would compile unnoticed.
PLX_EXPORT BOOLEAN PelorixInitNPOutOfRange(NP* rec, double exceedingValue,
                                           const PELORIX_BIT_STRING* statusFlags, double deadband,
                                           double exceededLimit) {
    if (rec == nullptr || statusFlags == nullptr)
        return FALSE;
    rec->Tag = PELORIX_EVENT_OUT_OF_RANGE;
    rec->OutOfRange.ExceedingValue = exceedingValue;
    rec->OutOfRange.StatusFlags = *statusFlags;
    rec->OutOfRange.Deadband = deadband;
    rec->OutOfRange.ExceededLimit = exceededLimit;
    return TRUE;
}

// Only the record is checked here; the other pointers go to the copy routines as they are.
PLX_EXPORT BOOLEAN PelorixInitNPBufferReady(NP* rec, const PELORIX_OBJECT_ID* bufferDevice,
                                            const PELORIX_OBJECT_ID* bufferObject,
                                            const PELORIX_DATE_TIME* previous,
                                            const PELORIX_DATE_TIME* current) {
    if (rec == nullptr)
        return FALSE;
    rec->Tag = PELORIX_EVENT_BUFFER_READY_OLD;
    // The chain stops at the first copy that fails. If the third one does, the device and object
    // are already in the record, the current stamp is not attempted and the result is FALSE, so a
    // refused record is partly written.
    return PelorixCopyNPBufferDev(rec, bufferDevice) && PelorixCopyNPBufferObj(rec, bufferObject) &&
           PelorixCopyBufferObjNPPrevNotif(rec, previous) && PelorixCopyNPCurrNotif(rec, current);
}

// State, mode and expected operation are plain numbers stored unchecked; a null status-flags
// pointer is what can refuse a valid record.
PLX_EXPORT BOOLEAN PelorixInitNPCOLifeSafety(NP* rec, DWORD newState, DWORD newMode,
                                             const PELORIX_BIT_STRING* statusFlags,
                                             DWORD operationExpected) {
    if (rec == nullptr || statusFlags == nullptr)
        return FALSE;
    rec->Tag = PELORIX_EVENT_CHANGE_OF_LIFE_SAFETY;
    rec->COLifeSafety.NewState = newState;
    rec->COLifeSafety.NewMode = newMode;
    rec->COLifeSafety.StatusFlags = *statusFlags;
    rec->COLifeSafety.OperationExpected = operationExpected;
    return TRUE;
}

// The parameter list is kept by pointer, so it must outlive the record. An empty list is refused,
// and as count is a WORD, at most 65535 parameters fit. status_flags_at has no case for this tag,
// so PelorixCopyNPStatusFlags refuses such a record.
PLX_EXPORT BOOLEAN PelorixInitNPExtended(NP* rec, DWORD vendorID, DWORD eventType,
                                         PELORIX_NP_EXT_PARAM* list, WORD count) {
    if (rec == nullptr || list == nullptr || count == 0)
        return FALSE;
    rec->Tag = PELORIX_EVENT_EXTENDED;
    rec->Extended.VendorID = vendorID;
    rec->Extended.ExtendedEventType = eventType;
    rec->Extended.ExtParameters = list;
    rec->Extended.ExtParamCount = count;
    return TRUE;
}

// Here the two notification marks are DWORD numbers, while PelorixInitNPBufferReady takes
// date-times and sets a different tag.
PLX_EXPORT BOOLEAN PelorixInitNPBufferReady2(NP* rec,
                                             const PELORIX_DEV_OBJ_PROP_REFERENCE* bufferProperty,
                                             DWORD previous, DWORD current) {
    if (rec == nullptr)
        return FALSE;
    rec->Tag = PELORIX_EVENT_BUFFER_READY;
    // A failed copy leaves the new tag in place and both notification numbers unwritten.
    if (!PelorixCopyNPBufferProp(rec, bufferProperty))
        return FALSE;
    rec->BufferReady.PrevNotif = previous;
    rec->BufferReady.CurrNotif = current;
    return TRUE;
}

// The unsigned counterpart of the out-of-range form: DWORD values and no deadband.
PLX_EXPORT BOOLEAN PelorixInitNPUnsignedRange(NP* rec, DWORD exceedingValue,
                                              const PELORIX_BIT_STRING* statusFlags,
                                              DWORD exceededLimit) {
    if (rec == nullptr)
        return FALSE;
    // The tag has to be set before PelorixCopyNPStatusFlags runs, because that routine picks the
    // target offset from it. With an earlier tag still in place, the flags would go to another
    // variant's offset or be refused.
    rec->Tag = PELORIX_EVENT_UNSIGNED_RANGE;
    rec->UnsignedRange.UrangeExceedingValue = exceedingValue;
    // Null status flags are caught here rather than at the top, so FALSE comes back with the tag
    // and the exceeding value written and the limit not.
    if (!PelorixCopyNPStatusFlags(rec, statusFlags))
        return FALSE;
    rec->UnsignedRange.UrangeExceededLimit = exceededLimit;
    return TRUE;
}

// The tag is the caller's: complex event types are numbered by the vendor.
PLX_EXPORT BOOLEAN PelorixInitNPComplexEventType(NP* rec, DWORD tag, PELORIX_PROPERTY_VALUE* list,
                                                 WORD count) {
    // An empty list is refused, as in the extended form, and nothing is written in that case.
    if (rec == nullptr || list == nullptr || count == 0)
        return FALSE;
    rec->Tag = tag;
    // Only the pointer is stored, so the caller's array must outlive the record.
    rec->Complex.ComplexValues = list;
    rec->Complex.ComplexValueCount = count;
    return TRUE;
}

} // extern "C"
