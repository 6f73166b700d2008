// The GetEnrollmentSummary filter: its optional parts are marked in the mask,
// and a copy leaves an absent recipient's octets of the destination alone.
#include <cstring>

#include "plxaccess.h"

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitEnrlFilter(PELORIX_ENRL_FILTER* rec, DWORD ackFilter) {
    if (rec == nullptr)
        return FALSE;
    rec->Mask = 0;
    rec->Ack = ackFilter;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixSetEnrlFilterPriority(PELORIX_ENRL_FILTER* rec, BYTE minPriority,
                                                BYTE maxPriority) {
    if (rec == nullptr)
        return FALSE;
    rec->MinPriority = minPriority;
    rec->MaxPriority = maxPriority;
    rec->Mask |= PELORIX_ENRL_PRIORITY;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixCopyEnrlFilter(PELORIX_ENRL_FILTER* dst, const PELORIX_ENRL_FILTER* src) {
    if (dst == nullptr || src == nullptr)
        return FALSE;
    const PELORIX_RECIP_PROCESS recipient = dst->Recipient;
    std::memmove(dst, src, sizeof(*dst));
    if ((src->Mask & PELORIX_ENRL_RECIPIENT) == 0)
        dst->Recipient = recipient;
    return TRUE;
}

} // extern "C"
