// GetEventInformation summaries: the time stamps and priorities are indexed
// by transition, and an index beyond the three transitions is refused.
#include "plxaccess.h"

namespace {

// DWORD is unsigned, so one comparison covers both ends: 0, 1 and 2 pass, and a -1 from the caller
// arrives as 4294967295 and is refused.
bool is_transition(DWORD transition) {
    return transition < PELORIX_TRANSITIONS;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitEventSumm(PELORIX_EVENT_SUMM* rec, const PELORIX_OBJECT_ID* object,
                                        DWORD state, const PELORIX_BIT_STRING* ackedTransitions,
                                        const PELORIX_TIME_STAMP* stamps, DWORD notifyType,
                                        const PELORIX_BIT_STRING* eventEnable,
                                        const DWORD* priorities) {
    // Null pointers are all that can be caught here. Both arrays must hold PELORIX_TRANSITIONS
    // elements, because the loop below reads that many from each.
    if (rec == nullptr || object == nullptr || ackedTransitions == nullptr || stamps == nullptr ||
        eventEnable == nullptr || priorities == nullptr)
        return FALSE;
    // Each part is assigned by value, so the record keeps none of the pointers passed in.
    rec->ObjectID = *object;
    rec->State = state;
    rec->AckedTrans = *ackedTransitions;
    rec->NotifyType = notifyType;
    rec->Enable = *eventEnable;
    for (DWORD t = 0; t < PELORIX_TRANSITIONS; ++t) {
        rec->Stamp[t] = stamps[t];
        rec->Priority[t] = priorities[t];
    }
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixTestEventSummAckedTransBit(const PELORIX_EVENT_SUMM* rec, DWORD bit) {
    // The null test must come first, since the address of a member is formed from rec. The bit
    // number goes on to the bit string routine without a check by is_transition. FALSE can mean a
    // null record as well as a clear bit.
    return rec != nullptr && PelorixTestBitStringBit(&rec->AckedTrans, bit);
}

PLX_EXPORT BOOLEAN PelorixSetEventSummAckedTransBit(PELORIX_EVENT_SUMM* rec, DWORD bit,
                                                    BOOLEAN value) {
    return rec != nullptr && PelorixSetBitStringBit(&rec->AckedTrans, bit, value);
}

PLX_EXPORT BOOLEAN PelorixTestEventSummEnableBit(const PELORIX_EVENT_SUMM* rec, DWORD bit) {
    return rec != nullptr && PelorixTestBitStringBit(&rec->Enable, bit);
}

PLX_EXPORT BOOLEAN PelorixSetEventSummEnableBit(PELORIX_EVENT_SUMM* rec, DWORD bit, BOOLEAN value) {
    return rec != nullptr && PelorixSetBitStringBit(&rec->Enable, bit, value);
}

PLX_EXPORT PELORIX_TIME_STAMP* PelorixGetEventSummStampPtr(PELORIX_EVENT_SUMM* rec,
                                                           DWORD transition) {
    if (rec == nullptr || !is_transition(transition))
        return nullptr;
    // Points into the record, so the stamp can be changed in place and the pointer lasts no longer
    // than the record.
    return &rec->Stamp[transition];
}

PLX_EXPORT BOOLEAN PelorixCopyEventSummStamp(PELORIX_EVENT_SUMM* rec, DWORD transition,
                                             const PELORIX_TIME_STAMP* stamp) {
    if (rec == nullptr || stamp == nullptr || !is_transition(transition))
        return FALSE;
    rec->Stamp[transition] = *stamp;
    return TRUE;
}

PLX_EXPORT DWORD PelorixGetEventSummPriority(const PELORIX_EVENT_SUMM* rec, DWORD transition) {
    // The value for a refused call is not reserved: PelorixSetEventSummPriority stores any DWORD,
    // so a stored 0xFFFFFFFF reads the same.
    if (rec == nullptr || !is_transition(transition))
        return 0xFFFFFFFFu;
    return rec->Priority[transition];
}

PLX_EXPORT BOOLEAN PelorixSetEventSummPriority(PELORIX_EVENT_SUMM* rec, DWORD transition,
                                               DWORD priority) {
    if (rec == nullptr || !is_transition(transition))
        return FALSE;
    rec->Priority[transition] = priority;
    return TRUE;
}

} // extern "C"
