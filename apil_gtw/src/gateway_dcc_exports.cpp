// Communication control of each virtual device: the service keeps a value
// for every device address of the library; the library keeps no copy.
#include "apil_rv.h"
#include "core_state.h"
#include "device_table.h"
#include "plxgateway.h"

namespace {

// The device's address, copied under the data mutex so that the service is
// asked without it; an invalid handle is logged with the export's name.
bool device_address(PELORIX_HDEVICE handle, const char* name, NADDRESS* out) {
    ApilDataLock lock;
    const ApilDeviceRecord* d = ApilDeviceOfHandle(handle, name);
    if (d == nullptr)
        return false;
    *out = d->address;
    return true;
}

bool converted(const PELORIX_ADDRESS* address, NADDRESS* out) {
    return address != nullptr && EncodeNetworkAddress(address, out);
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixGetDCCValue(PELORIX_HDEVICE device, DWORD* value) {
    NADDRESS a{};
    APIL_HOLD_LIBRARY(FALSE);
    if (device == nullptr || value == nullptr || !device_address(device, "PelorixGetDCCValue", &a))
        return FALSE;
    return TlGetDCCValueGtw(&a, value) == APIL_RV_OK;
}

// A library started for a version before 4.1 knows only enable and disable.
PLX_EXPORT BOOLEAN PelorixSetDCCValue(PELORIX_HDEVICE device, int32_t value) {
    NADDRESS a{};
    APIL_HOLD_LIBRARY(FALSE);
    if (device == nullptr || value > PLX_DCC_DISABLE_INITIATION ||
        !device_address(device, "PelorixSetDCCValue", &a))
        return FALSE;
    return TlSetDCCValueGtw(&a, ApilDccValueOfVersion(static_cast<uint32_t>(value))) == APIL_RV_OK;
}

PLX_EXPORT BOOLEAN PelorixGetDCCValueByAddress(const PELORIX_ADDRESS* device, DWORD* value) {
    NADDRESS a{};
    APIL_HOLD_LIBRARY(FALSE);
    if (!converted(device, &a) || value == nullptr)
        return FALSE;
    return TlGetDCCValueGtw(&a, value) == APIL_RV_OK;
}

PLX_EXPORT BOOLEAN PelorixSetDCCValueByAddress(const PELORIX_ADDRESS* device, int32_t value) {
    NADDRESS a{};
    APIL_HOLD_LIBRARY(FALSE);
    if (!converted(device, &a) || value > PLX_DCC_DISABLE_INITIATION)
        return FALSE;
    return TlSetDCCValueGtw(&a, static_cast<uint32_t>(value)) == APIL_RV_OK;
}

} // extern "C"
