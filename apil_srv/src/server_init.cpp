// Start and stop of the server library: the start record and template
// checks, the data lock (still held by the caller when the start returns),
// the link with its receive threads and the local device.
#include <cstring>

#include "apil_rv.h"
#include "core_state.h"
#include "device_table.h"
#include "plxserver.h"
#include "settings.h"
#include "template_builder.h"

namespace {

constexpr uint32_t kMaxInstance = 0x3FFFFF;
constexpr uint16_t kDefaultMaxObjects = 32;

APIL_RV check_start_record(const SrvInit* init, void* reserved) {
    if (init == nullptr || reserved != nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    if (!ApilCheckVersion(init->versionMajor, init->versionMinor))
        return APIL_RV_INVALID_ARGUMENT;
    const TEMPLATE_DEVICE* tpl = init->device;
    if (tpl == nullptr || init->instanceNumber > kMaxInstance || init->maxObjects < 1)
        return APIL_RV_INVALID_ARGUMENT;
    if (tpl->pelorixVersionMajor != init->versionMajor ||
        tpl->pelorixVersionMinor != init->versionMinor)
        return APIL_RV_INVALID_ARGUMENT;
    return APIL_RV_OK;
}

void drop_data_mutex() {
    ApilCoreState& core = ApilCore();
    OSAReleaseMutex(core.data_mutex);
    OSADeleteMutex(core.data_mutex);
    core.data_mutex = nullptr;
}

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
    std::memset(table, 0, sizeof *table);
    core.devices = table;
    core.device_count = 1;
    return APIL_RV_OK;
}

// Link, local address and device; every step undone on failure.
APIL_RV start_device(const SrvInit* init) {
    if (APIL_RV rv = ApilTransportStart(0))
        return rv;
    NADDRESS local{};
    APIL_RV rv = TlGetLocalAddress(&local);
    if (rv == APIL_RV_OK)
        rv = ApilBuildTemplateDevice(ApilCore().devices, init->device, init->instanceNumber,
                                     init->maxObjects, APIL_DEVICE_LOCAL, &local);
    if (rv != APIL_RV_OK)
        ApilTransportStop();
    return rv;
}

APIL_RV start(const SrvInit* init, void* reserved) {
    ApilCoreState& core = ApilCore();
    if (core.initialised.load() != 0)
        return APIL_RV_INIT_BUSY;
    if (APIL_RV rv = check_start_record(init, reserved))
        return rv;
    core.data_mutex = OSACreateMutex();
    if (core.data_mutex == nullptr || core.data_mutex == OSA_INVALID_HANDLE) {
        core.data_mutex = nullptr;
        return APIL_RV_NO_RESOURCES;
    }
    OSAWaitForMutex(core.data_mutex, OSA_INFINITE);
    APIL_RV rv = create_device_table();
    if (rv == APIL_RV_OK) {
        rv = start_device(init);
        if (rv != APIL_RV_OK)
            drop_device_table();
    }
    if (rv != APIL_RV_OK)
        drop_data_mutex();
    return rv;
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixServerInit(const SrvInit* init, void* reserved) {
    if (!OSAInit())
        return RVRecode(APIL_RV_NO_RESOURCES);
    APIL_RV rv = ApilTakeInitGuard();
    if (rv == APIL_RV_OK) {
        rv = start(init, reserved);
        if (rv == APIL_RV_OK)
            ApilCore().initialised = 1;
        ApilReleaseInitGuard(rv);
    }
    if (rv != APIL_RV_OK)
        OSAClose();
    return RVRecode(rv);
}

PLX_EXPORT int PelorixClose(void) {
    if (ApilTakeInitGuard() != APIL_RV_OK)
        return APIL_RV_INIT_BUSY;
    ApilCoreState& core = ApilCore();
    if (core.initialised.exchange(0) == 0)
        return ApilReleaseInitGuard(APIL_RV_OK);
    ApilTransportStop();
    OSAWaitForMutex(core.data_mutex, OSA_INFINITE);
    ApilFreeDevice(core.devices);
    drop_device_table();
    drop_data_mutex();
    ApilReleaseInitGuard(APIL_RV_OK);
    OSAClose();
    return 1;
}

PLX_EXPORT BOOLEAN PelorixInitSrvInit(SrvInit* init, BYTE major, BYTE minor,
                                      TEMPLATE_DEVICE* device, DWORD instance) {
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
    init->maxObjects = maxObjects;
    return TRUE;
}

PLX_EXPORT WORD PelorixGetSrvInitMaxObjects(SrvInit* init) {
    return init->maxObjects;
}

} // extern "C"
