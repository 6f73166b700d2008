// Start and stop of the gateway library: the start record, the data lock
// (still held by the caller when the start returns), the device table with
// no device, and the link on a port whose own address has no MAC.
#include "apil_rv.h"
#include "core_state.h"
#include "library_frame.h"
#include "plxgateway.h"
#include "settings.h"
#include "virtual_devices.h"

namespace {

constexpr DWORD kDefaultMaxDevices = 32;

// The link on the record's port; a port with a MAC of its own (a physical
// network) cannot carry virtual devices. The link and its receive threads
// are stopped again on failure, before anything they use is freed.
APIL_RV start_link(uint16_t port_id) {
    if (APIL_RV rv = ApilTransportStart(port_id))
        return rv;
    NADDRESS local{};
    if (TlGetLocalAddress(&local) == APIL_RV_OK && local.mac_len == 0)
        return APIL_RV_OK;
    ApilTransportStop();
    return APIL_RV_INVALID_ARGUMENT;
}

APIL_RV start(const GtwInit* init) {
    if (init == nullptr || !ApilCheckVersion(init->versionMajor, init->versionMinor) ||
        init->maxDevices == 0)
        return APIL_RV_INVALID_ARGUMENT;
    if (APIL_RV rv = ApilCreateDataMutex())
        return rv;
    APIL_RV rv = ApilGtwCreateTable(init->maxDevices);
    if (rv == APIL_RV_OK) {
        rv = start_link(init->portID);
        if (rv != APIL_RV_OK)
            ApilGtwFreeTable();
    }
    if (rv != APIL_RV_OK)
        ApilDropDataMutex();
    return rv;
}

} // namespace

extern "C" {

// Returns holding the data lock for the application to create its devices.
PLX_EXPORT PELORIX_STATUS PelorixGatewayInit(const GtwInit* init) {
    const PELORIX_STATUS status = ApilRunStart([init] { return start(init); });
    if (status == PELORIX_STATUS_OK)
        ApilNoteApplicationLock();
    return status;
}

PLX_EXPORT int PelorixClose(void) {
    return ApilRunClose(ApilGtwFreeTable);
}

PLX_EXPORT BOOLEAN PelorixInitGtwInit(GtwInit* init, BYTE major, BYTE minor, WORD portID) {
    init->versionMajor = major;
    init->versionMinor = minor;
    init->portID = portID;
    init->maxDevices = kDefaultMaxDevices;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixSetGtwInitPortID(GtwInit* init, WORD portID) {
    init->portID = portID;
    return TRUE;
}

PLX_EXPORT WORD PelorixGetGtwInitPortID(GtwInit* init) {
    return init->portID;
}

PLX_EXPORT BOOLEAN PelorixSetGtwInitMaxDevices(GtwInit* init, DWORD maxDevices) {
    init->maxDevices = maxDevices;
    return TRUE;
}

PLX_EXPORT DWORD PelorixGetGtwInitMaxDevices(GtwInit* init) {
    return init->maxDevices;
}

} // extern "C"
