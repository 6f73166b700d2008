// The frame of the start and close exports of the API libraries.
#include "library_frame.h"

#include "apil_rv.h"
#include "core_state.h"
#include "settings.h"

PELORIX_STATUS ApilRunStart(const std::function<APIL_RV()>& start) {
    if (!OSAInit())
        return RVRecode(APIL_RV_NO_RESOURCES);
    APIL_RV rv = ApilTakeInitGuard();
    if (rv == APIL_RV_OK) {
        rv = ApilCore().initialised.load() != 0 ? APIL_RV_INIT_BUSY : start();
        if (rv == APIL_RV_OK) {
            ApilCore().starts.fetch_add(1);
            ApilCore().initialised = 1;
        }
        ApilReleaseInitGuard(rv);
    }
    if (rv != APIL_RV_OK)
        OSAClose();
    return RVRecode(rv);
}

APIL_RV ApilCreateDataMutex() {
    ApilCoreState& core = ApilCore();
    core.data_mutex = OSACreateMutex();
    if (core.data_mutex == nullptr || core.data_mutex == OSA_INVALID_HANDLE) {
        core.data_mutex = nullptr;
        return APIL_RV_NO_RESOURCES;
    }
    OSAWaitForMutex(core.data_mutex, OSA_INFINITE);
    return APIL_RV_OK;
}

void ApilDropDataMutex() {
    ApilCoreState& core = ApilCore();
    OSAReleaseMutex(core.data_mutex);
    OSADeleteMutex(core.data_mutex);
    core.data_mutex = nullptr;
}

int ApilRunClose(const std::function<void()>& free_devices) {
    if (ApilTakeInitGuard() != APIL_RV_OK)
        return APIL_RV_INIT_BUSY;
    ApilCoreState& core = ApilCore();
    if (core.initialised.exchange(0) == 0)
        return ApilReleaseInitGuard(APIL_RV_OK);
    // The link goes first, so that requests waiting for answers end; the
    // hooks and the core's locks only once no export can use them.
    ApilTransportDisconnect();
    ApilWaitForExports();
    ApilTransportRelease();
    OSAWaitForMutex(core.data_mutex, OSA_INFINITE);
    free_devices();
    ApilDropDataMutex();
    ApilReleaseInitGuard(APIL_RV_OK);
    OSAClose();
    return 1;
}
