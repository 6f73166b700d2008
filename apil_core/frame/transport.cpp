// Start and stop of the link under the core: the settings go to TlInit, the
// core's four handlers to the link's receive threads.
#include "apil_rv.h"
#include "core_state.h"
#include "indication_dispatch.h"
#include "request_frame.h"
#include "settings.h"

namespace {

// Skips slots that are null or invalid and nulls each one it has handled, so it can run after a
// partial create_locks and again later without deleting a mutex twice.
void delete_locks() {
    ApilCoreState& core = ApilCore();
    for (OSA_PRIVATE_MUTEX* m : {&core.srv_tsm_lock, &core.cli_tsm_lock, &core.hook_lock}) {
        if (*m != nullptr && *m != OSA_INVALID_HANDLE)
            OSADeletePrivateMutex(*m);
        *m = nullptr;
    }
}

bool create_locks() {
    ApilCoreState& core = ApilCore();
    for (OSA_PRIVATE_MUTEX* m : {&core.hook_lock, &core.cli_tsm_lock, &core.srv_tsm_lock}) {
        *m = OSACreatePrivateMutex();
        if (*m == nullptr || *m == OSA_INVALID_HANDLE) {
            *m = nullptr;
            // The failed slot is already null here, so if cli_tsm_lock fails, hook_lock is deleted
            // and cli_tsm_lock is skipped.
            delete_locks();
            return false;
        }
    }
    return true;
}

} // namespace

APIL_RV ApilTransportStart(uint16_t port_id) {
    TL_INIT_DATA init = ApilBuildInitData(port_id);
    if (init.num_cli_tsm == 0 || init.num_srv_tsm == 0)
        return APIL_RV_BAD_APDU_CONFIG;
    ApilLibrary.services(init.services);
    ApilCoreState& core = ApilCore();
    core.object_db_timeout = ApilReadConfigValue(APIL_CFG_OBJECT_DB_TIMEOUT);
    core.all_process_ids = static_cast<uint8_t>(ApilReadConfigValue(APIL_CFG_ALL_PROCESS_IDS));
    if (!create_locks())
        return APIL_RV_NO_RESOURCES;
    // The locks exist before the link starts and the receive threads come last; each later failure
    // undoes the completed steps in reverse order.
    APIL_RV rv = TlInit(&init);
    if (rv != APIL_RV_OK) {
        delete_locks();
        return rv;
    }
    if (!ApReceiveThreadsInit(ApilUnconfIndicationCallback, ApilConfIndicationCallback,
                              ApilConfIndicationCallback, ApilConfirmCallback)) {
        TlClose();
        delete_locks();
        return APIL_RV_NO_RESOURCES;
    }
    return APIL_RV_OK;
}

void ApilTransportDisconnect() {
    ApReceiveThreadsClose();
    TlClose();
}

// Call after ApilTransportDisconnect, as ApilTransportStop does: the receive threads must be
// closed before the locks their handlers may use are deleted.
void ApilTransportRelease() {
    ApilResetHooks();
    delete_locks();
}

void ApilTransportStop() {
    ApilTransportDisconnect();
    ApilTransportRelease();
}
