// Process identifiers and the communication control value that the link
// keeps for this process.
#include "core_state.h"
#include "plxapicore.h"

extern "C" {

// The init flag is checked before any parameter, here and in the exports below, so a bad argument
// to a library that is not started gives PELORIX_STATUS_NOT_INITIALIZED.
PLX_EXPORT PELORIX_STATUS PelorixRegisterProcessID(DWORD pid) {
    if (!ApilIsInitialised())
        return PELORIX_STATUS_NOT_INITIALIZED;
    if (pid == 0)
        return PELORIX_STATUS_INVALID_PARAMETER;
    return RVRecode(TlSetProcessID(pid));
}

// The caller's identifier changes only when the service gave a new one.
PLX_EXPORT PELORIX_STATUS PelorixRegisterUniqueProcessID(DWORD* pid) {
    if (!ApilIsInitialised())
        return PELORIX_STATUS_NOT_INITIALIZED;
    if (pid == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    uint32_t fresh = 0;
    APIL_RV rv = TlSetNewProcessID(&fresh);
    if (rv == APIL_RV_OK)
        *pid = fresh;
    return RVRecode(rv);
}

// No value of pid is refused here, zero included; the link's result alone decides the status.
PLX_EXPORT PELORIX_STATUS PelorixUnregisterProcessID(DWORD pid) {
    if (!ApilIsInitialised())
        return PELORIX_STATUS_NOT_INITIALIZED;
    return RVRecode(TlResetProcessID(pid));
}

PLX_EXPORT PELORIX_STATUS PelorixGetProcessIDList(DWORD* list, DWORD capacity, DWORD* count) {
    if (!ApilIsInitialised())
        return PELORIX_STATUS_NOT_INITIALIZED;
    // List and capacity are given or left out together: a null list with capacity 0 passes, while
    // a null list with capacity 8 or a list with capacity 0 is refused. The count is needed in
    // both forms.
    if ((list == nullptr) != (capacity == 0) || count == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    return RVRecode(TlGetProcessIDList(list, capacity, count));
}

APIL_REPLACEABLE PLX_EXPORT PELORIX_STATUS PelorixSetClientCommControl(DWORD value) {
    if (!ApilIsInitialised())
        return PELORIX_STATUS_NOT_INITIALIZED;
    // 0, 1 and 2 go on to the link; 3 and above are refused here.
    if (value > 2)
        return PELORIX_STATUS_INVALID_PARAMETER;
    return RVRecode(TlSetDCCValue(value));
}

PLX_EXPORT PELORIX_STATUS PelorixGetClientCommControl(DWORD* value) {
    if (!ApilIsInitialised())
        return PELORIX_STATUS_NOT_INITIALIZED;
    if (value == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    return RVRecode(TlGetDCCValue(value));
}

} // extern "C"
