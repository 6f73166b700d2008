// The start, service and end of a test device of the server library.
#include "osa.h"
#include "plxserver.h"
#include "test_device_support.h"

// Returns 1 if the platform layer does not start, 2 if the server does not, and 0 after a stop
// signal. OSAClose runs only after a successful OSAInit.
int ServeTemplateDevice(const char* who, TEMPLATE_DEVICE& device, DWORD instance, WORD capacity,
                        void (*setHooks)()) {
    if (!OSAInit())
        return 1;
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, &device, instance);
    PelorixSetSrvInitMaxObjects(&init, capacity);
    const PELORIX_STATUS status = PelorixServerInit(&init, nullptr);
    if (status != PELORIX_STATUS_OK) {
        OSALogMessage(OSA_LOG_ERROR, "%s: PelorixServerInit status %u", who, status);
        OSAClose();
        return 2;
    }
    // Hooks are optional and are set before the data is unlocked.
    if (setHooks != nullptr)
        setHooks();
    PelorixUnlockData();
    OSALogMessage(OSA_LOG_INFO, "%s: serves", who);
    WaitForStopSignal();
    PelorixClose();
    OSAClose();
    return 0;
}
