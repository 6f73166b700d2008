// The library's own communication control value, as the started library's
// version knows it.
#include "core_state.h"

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixSetClientCommControl(DWORD value) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (value > 2)
        return PELORIX_STATUS_INVALID_PARAMETER;
    return RVRecode(TlSetDCCValue(ApilDccValueOfVersion(value)));
}

} // extern "C"
