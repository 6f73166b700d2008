// The server library's one local device: its handle, the device list, and
// the communication-control value the library registers with the service.
#include "apil_rv.h"
#include "core_state.h"
#include "device_table.h"
#include "plxserver.h"

extern "C" {

PLX_EXPORT PELORIX_HDEVICE PelorixGetLocalDeviceHandle(void) {
    return ApilIsInitialised() ? ApilCore().devices : nullptr;
}

PLX_EXPORT BOOLEAN PelorixGetDeviceList(PELORIX_HDEVICE* handles, DWORD capacity, DWORD* count) {
    APIL_HOLD_LIBRARY(FALSE);
    if ((handles == nullptr) != (capacity == 0) || count == nullptr)
        return FALSE;
    ApilDataLock lock;
    *count = 1;
    if (capacity > 0)
        handles[0] = ApilCore().devices;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixSetDCCValue(PELORIX_HDEVICE, int32_t value) {
    APIL_HOLD_LIBRARY(FALSE);
    if (value > 2)
        return FALSE;
    return TlSetDCCValue(ApilDccValueOfVersion(static_cast<uint32_t>(value))) == APIL_RV_OK;
}

PLX_EXPORT BOOLEAN PelorixGetDCCValue(PELORIX_HDEVICE, DWORD* value) {
    APIL_HOLD_LIBRARY(FALSE);
    if (value == nullptr)
        return FALSE;
    return TlGetDCCValue(value) == APIL_RV_OK;
}

} // extern "C"
