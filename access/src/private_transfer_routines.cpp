// Private-transfer parameters: an optional block of encoded octets in a caller
// buffer, with the buffer's size and the length of what it holds.
#include "plxaccess.h"

namespace {

void store_parameters(PELORIX_PT_INFO* rec, BYTE* parameters, DWORD size) {
    rec->ParametersPresent = 1;
    rec->Parameters = parameters;
    rec->ParametersSize = size;
    rec->ParametersLength = size;
}

} // namespace

extern "C" {

// The vendor and service stay set when the parameters are refused.
PLX_EXPORT BOOLEAN PelorixInitPTInfo(PELORIX_PT_INFO* rec, DWORD vendorID, DWORD serviceNumber,
                                     BYTE* parameters, DWORD size) {
    if (rec == nullptr)
        return FALSE;
    rec->VendorID = vendorID;
    rec->ServiceNumber = serviceNumber;
    if (size == 0) {
        rec->ParametersPresent = 0;
        rec->Parameters = nullptr;
        rec->ParametersSize = 0;
        rec->ParametersLength = 0;
        return TRUE;
    }
    if (parameters == nullptr)
        return FALSE;
    store_parameters(rec, parameters, size);
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixSetPTInfoParameters(PELORIX_PT_INFO* rec, BYTE* parameters, DWORD size) {
    if (rec == nullptr || parameters == nullptr)
        return FALSE;
    store_parameters(rec, parameters, size);
    return TRUE;
}

PLX_EXPORT DWORD PelorixGetPTInfoParametersSize(const PELORIX_PT_INFO* rec,
                                                PELORIX_COUNT_KIND kind) {
    if (rec == nullptr || rec->ParametersPresent == 0)
        return 0;
    switch (kind) {
    case PELORIX_COUNT_CAPACITY:
        return rec->ParametersSize;
    case PELORIX_COUNT_ACTUAL:
        return rec->ParametersLength;
    case PELORIX_COUNT_HELD:
        return rec->ParametersSize < rec->ParametersLength ? rec->ParametersSize
                                                           : rec->ParametersLength;
    default:
        return 0;
    }
}

} // extern "C"
