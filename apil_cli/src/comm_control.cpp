// The library's own communication control value. Applications written for
// versions before 4.1 know no disable-initiation: their 2 means disable.
#include "core_state.h"

namespace {

constexpr uint32_t kFirstVersionWithInitiation = 0x401;

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixSetClientCommControl(DWORD value) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (value > 2)
        return PELORIX_STATUS_INVALID_PARAMETER;
    const ApilCoreState& core = ApilCore();
    if (value == 2 && core.version_major * 256u + core.version_minor < kFirstVersionWithInitiation)
        value = 1;
    return RVRecode(TlSetDCCValue(value));
}

} // extern "C"
