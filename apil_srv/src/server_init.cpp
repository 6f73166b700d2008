// Start and stop of the server library: the start record and template
// checks, the data lock (still held by the caller when the start returns),
// the link with its receive threads and the local device.
#include <cstring>

#include "apil_rv.h"
#include "core_state.h"
#include "device_table.h"
#include "library_frame.h"
#include "plxserver.h"
#include "settings.h"
#include "template_builder.h"

namespace {

constexpr uint16_t kDefaultMaxObjects = 32;

APIL_RV check_start_record(const SrvInit* init, void* reserved) {
    if (init == nullptr || reserved != nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    // The version is checked before the template is looked at, and the template must then carry
    // the very same version as the start record.
    if (!ApilCheckVersion(init->versionMajor, init->versionMinor))
        return APIL_RV_INVALID_ARGUMENT;
    const TEMPLATE_DEVICE* tpl = init->device;
    if (tpl == nullptr || init->instanceNumber > PELORIX_MAX_INSTANCE || init->maxObjects < 1)
        return APIL_RV_INVALID_ARGUMENT;
    if (tpl->pelorixVersionMajor != init->versionMajor ||
        tpl->pelorixVersionMinor != init->versionMinor)
        return APIL_RV_INVALID_ARGUMENT;
    return APIL_RV_OK;
}

// The pointer and the count are cleared together, so that no count of 1 remains beside a null
// table. What the record itself holds must have been released by then, as only the table's memory
// is freed here.
void drop_device_table() {
    ApilCoreState& core = ApilCore();
    OSAFree(core.devices);
    core.devices = nullptr;
    core.device_count = 0;
}

APIL_RV create_device_table() {
    ApilCoreState& core = ApilCore();
    auto* table = static_cast<ApilDeviceRecord*>(OSAAlloc(sizeof(ApilDeviceRecord)));
    if (table == nullptr)
        return APIL_RV_NO_MEMORY;
    // The record is zeroed before it is published in the core state, so the template builder
    // starts from an empty device.
    std::memset(table, 0, sizeof *table);
    core.devices = table;
    core.device_count = 1;
    return APIL_RV_OK;
}

// Link, local address and device; every step undone on failure.
APIL_RV start_device(const SrvInit* init) {
    if (APIL_RV rv = ApilTransportStart(0))
        return rv;
    // The link is started first because the local address is asked of it, and the device is built
    // with that address. A failure in either step stops the link again.
    NADDRESS local{};
    APIL_RV rv = TlGetLocalAddress(&local);
    if (rv == APIL_RV_OK)
        rv = ApilBuildTemplateDevice(ApilCore().devices, init->device, init->instanceNumber,
                                     init->maxObjects, APIL_DEVICE_LOCAL, &local);
    if (rv != APIL_RV_OK)
        ApilTransportStop();
    return rv;
}

// The start record is checked before anything is allocated. Then come the mutex, the table and the
// device, in that order, and a failure undoes in reverse what was already set up, so a later start
// finds no table left over. The early returns rely on APIL_RV_OK being zero.
APIL_RV start(const SrvInit* init, void* reserved) {
    if (APIL_RV rv = check_start_record(init, reserved))
        return rv;
    if (APIL_RV rv = ApilCreateDataMutex())
        return rv;
    APIL_RV rv = create_device_table();
    if (rv == APIL_RV_OK) {
        rv = start_device(init);
        if (rv != APIL_RV_OK)
            drop_device_table();
    }
    if (rv != APIL_RV_OK)
        ApilDropDataMutex();
    return rv;
}

} // namespace

extern "C" {

// Returns holding the data lock for the application to fill its database.
PLX_EXPORT PELORIX_STATUS PelorixServerInit(const SrvInit* init, void* reserved) {
    const PELORIX_STATUS status = ApilRunStart([&] { return start(init, reserved); });
    // The lock is noted as the application's only on success; after a failed start the mutex has
    // already been dropped.
    if (status == PELORIX_STATUS_OK)
        ApilNoteApplicationLock();
    return status;
}

PLX_EXPORT int PelorixClose(void) {
    return ApilRunClose([] {
        // The device's contents go first, since they are reached through the table that is freed
        // next.
        ApilFreeDevice(ApilCore().devices);
        drop_device_table();
    });
}

PLX_EXPORT BOOLEAN PelorixInitSrvInit(SrvInit* init, BYTE major, BYTE minor,
                                      TEMPLATE_DEVICE* device, DWORD instance) {
    // The values are stored unjudged; check_start_record refuses bad ones when the server starts.
    // An instance above PELORIX_MAX_INSTANCE, for example, is accepted here and fails there.
    init->versionMajor = major;
    init->versionMinor = minor;
    init->device = device;
    init->instanceNumber = instance;
    init->maxObjects = kDefaultMaxObjects;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixSetSrvInitDevice(SrvInit* init, TEMPLATE_DEVICE* device) {
    init->device = device;
    return TRUE;
}

PLX_EXPORT TEMPLATE_DEVICE* PelorixGetSrvInitDevice(SrvInit* init) {
    return init->device;
}

PLX_EXPORT BOOLEAN PelorixSetSrvInitInstNumber(SrvInit* init, DWORD instance) {
    init->instanceNumber = instance;
    return TRUE;
}

PLX_EXPORT DWORD PelorixGetSrvInitInstNumber(SrvInit* init) {
    return init->instanceNumber;
}

PLX_EXPORT BOOLEAN PelorixSetSrvInitMaxObjects(SrvInit* init, WORD maxObjects) {
    // A maximum of 0 is stored as well, but the start then fails, as it wants room for at least
    // one object.
    init->maxObjects = maxObjects;
    return TRUE;
}

PLX_EXPORT WORD PelorixGetSrvInitMaxObjects(SrvInit* init) {
    return init->maxObjects;
}

} // extern "C"
