// The port's address and the link's APDU settings copied into a local
// device's Device object: exports of every library that holds local devices.
#include "apil_rv.h"
#include "core_state.h"
#include "device_table.h"
#include "plxserver.h"

namespace {

// One number stored as the whole property, hence index -1 and an element count of 1.
bool store_number(PELORIX_HOBJECT object, uint32_t property, PELORIX_DATA_TYPE type, DWORD value) {
    PELORIX_PROPERTY_CONTENTS contents{type, &value, sizeof value, 1};
    return PelorixStorePropertyInstance(object, property, -1, &contents) == PELORIX_STATUS_OK;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixGetLocalBACnetAddress(PELORIX_ADDRESS* out) {
    NADDRESS local{};
    APIL_HOLD_LIBRARY(FALSE);
    if (out == nullptr || TlGetLocalAddress(&local) != APIL_RV_OK)
        return FALSE;
    *out = PELORIX_ADDRESS{};
    out->Remote = 0;
    out->NetworkNumber = 0xFFFF;
    out->MACLength = local.mac_len;
    // Bounded by the address length and by the room in MAC; octets beyond the copy stay zero from
    // the reset above.
    for (uint32_t i = 0; i < local.mac_len && i < sizeof out->MAC; ++i)
        out->MAC[i] = local.mac[i];
    return TRUE;
}

// The link's settings are fetched before the lock, then stored one by one. The first required
// store that fails ends the call, and those made before it remain.
PLX_EXPORT BOOLEAN PelorixSynchDeviceTSMParams(PELORIX_HDEVICE handle) {
    PELORIX_APDU_PROP apdu{};
    apdu.Mask = 0xFFFF;
    APIL_HOLD_LIBRARY(FALSE);
    if (handle == nullptr || !TlGetAPDUProperties(&apdu))
        return FALSE;
    ApilDataLock lock;
    ApilDeviceRecord* device = ApilDeviceOfHandle(handle, "PelorixSynchDeviceTSMParams");
    if (device == nullptr)
        return FALSE;
    PELORIX_HOBJECT object = ApilGetDeviceObject(device);
    const bool v4 = ApilCore().version_major == 4;
    if (!store_number(object, PLX_PROP_NUMBER_OF_APDU_RETRIES, PELORIX_DT_UNSIGNED,
                      apdu.NumberOfRetries) ||
        !store_number(object, PLX_PROP_APDU_TIMEOUT, PELORIX_DT_UNSIGNED, apdu.APDUTimeout))
        return FALSE;
    // The store is always tried, but its failure counts only if the link segments: a device
    // without segmentation may do without the segment timeout.
    if (!store_number(object, PLX_PROP_APDU_SEGMENT_TIMEOUT, PELORIX_DT_UNSIGNED,
                      apdu.SegmentTimeout) &&
        apdu.Segmentation != PLX_SEGMENTATION_NONE)
        return FALSE;
    // The maximum of segments is stored only when the library's major version is 4; otherwise that
    // property is passed over and cannot fail the call.
    if (!store_number(object, PLX_PROP_MAX_APDU_LENGTH_ACCEPTED, PELORIX_DT_UNSIGNED,
                      apdu.MaxAPDULength) ||
        (v4 && !store_number(object, PLX_PROP_MAX_SEGMENTS_ACCEPTED, PELORIX_DT_UNSIGNED,
                             apdu.MaxSegmentsAccepted)) ||
        !store_number(object, PLX_PROP_SEGMENTATION_SUPPORTED, PELORIX_DT_ENUMERATED,
                      apdu.Segmentation))
        return FALSE;
    return TRUE;
}

} // extern "C"
