// The main of a test device program of the server library: starts the
// library with a template device, lets setup set its hooks, logs
// "<who>: serves" and serves until SIGTERM. Exit codes: 0 after SIGTERM,
// 1 when the system layer cannot start, 2 when the library cannot.
#pragma once

#include "osa.h"
#include "plxserver.h"
#include "test_device_support.h"

inline int ServeTemplateDevice(const char* who, TEMPLATE_DEVICE& device, DWORD instance,
                               WORD objectCapacity, void (*setup)()) {
    SetReadHookLog(who, 0);
    BlockStopSignal();
    if (!OSAInit())
        return 1;
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, &device, instance);
    PelorixSetSrvInitMaxObjects(&init, objectCapacity);
    const PELORIX_STATUS status = PelorixServerInit(&init, nullptr);
    if (status != PELORIX_STATUS_OK) {
        OSALogMessage(OSA_LOG_ERROR, "%s: PelorixServerInit status %u", who, status);
        OSAClose();
        return 2;
    }
    if (setup != nullptr)
        setup();
    PelorixUnlockData();
    OSALogMessage(OSA_LOG_INFO, "%s: serves", who);
    WaitForStopSignal();
    PelorixClose();
    OSAClose();
    return 0;
}
