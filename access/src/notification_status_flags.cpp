// The status flags of notification parameters lie where the algorithm's
// variant puts them; some algorithms report none.
#include <cstdint>
#include <cstring>

#include "field_offset.h"
#include "plxaccess.h"

namespace {

// Maps the event tag to the byte offset of the flags within the whole parameter record, so one
// copy routine and one getter serve these variants. A new variant with status flags needs its case
// here.
size_t status_flags_at(DWORD tag) {
    using NP = PELORIX_NOTIFICATION_PARAMETER;
    switch (tag) {
    case PELORIX_EVENT_CHANGE_OF_BITSTRING:
        return offsetof(NP, COBitString.StatusFlags);
    case PELORIX_EVENT_CHANGE_OF_STATE:
        return offsetof(NP, COState.StatusFlags);
    case PELORIX_EVENT_CHANGE_OF_VALUE:
        return offsetof(NP, COV.StatusFlags);
    case PELORIX_EVENT_COMMAND_FAILURE:
        return offsetof(NP, CmdFailure.StatusFlags);
    case PELORIX_EVENT_FLOATING_LIMIT:
        return offsetof(NP, FloatingLimit.StatusFlags);
    case PELORIX_EVENT_OUT_OF_RANGE:
        return offsetof(NP, OutOfRange.StatusFlags);
    case PELORIX_EVENT_CHANGE_OF_LIFE_SAFETY:
        return offsetof(NP, COLifeSafety.StatusFlags);
    case PELORIX_EVENT_UNSIGNED_RANGE:
        return offsetof(NP, UnsignedRange.StatusFlags);
    // Tags without a case, such as the extended and both buffer-ready ones, end here, and both
    // callers then refuse.
    default:
        return kNoField;
    }
}

} // namespace

extern "C" {

// The tag must already be set. memmove allows the source to overlap the target, as when it points
// into the same record.
PLX_EXPORT BOOLEAN PelorixCopyNPStatusFlags(PELORIX_NOTIFICATION_PARAMETER* rec,
                                            const PELORIX_BIT_STRING* statusFlags) {
    if (rec == nullptr || statusFlags == nullptr || status_flags_at(rec->Tag) == kNoField)
        return FALSE;
    std::memmove(reinterpret_cast<BYTE*>(rec) + status_flags_at(rec->Tag), statusFlags,
                 sizeof(*statusFlags));
    return TRUE;
}

// The pointer leads into the record itself, so it lives only as long as the record and fits only
// the current tag; fetch it again after a tag change.
PLX_EXPORT PELORIX_BIT_STRING* PelorixGetNPStatusFlagsPtr(PELORIX_NOTIFICATION_PARAMETER* rec) {
    if (rec == nullptr || status_flags_at(rec->Tag) == kNoField)
        return nullptr;
    return reinterpret_cast<PELORIX_BIT_STRING*>(reinterpret_cast<BYTE*>(rec) +
                                                 status_flags_at(rec->Tag));
}

} // extern "C"
