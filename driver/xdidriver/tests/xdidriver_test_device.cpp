// The plug-in tests' device of the server library (device 1, its objects in
// data/xdidriver_device.tpi), served until SIGTERM. Reads and writes are
// logged by the shared hooks ("Device: write 1:3 property 85 priority 8 type
// 4"), subscriptions as "Device: SubscribeCOV 5:2 process 1 confirmed 0".
#include "osa.h"
#include "plxaccess.h"
#include "plxenums.h"
#include "plxserver.h"
#include "test_device_support.h"

extern "C" TEMPLATE_DEVICE XdiDriverDevice;

namespace {
constexpr DWORD kInstance = 1;
constexpr WORD kObjectCapacity = 16;

DWORD SubscribeHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* r = static_cast<const PELORIX_COV_CONTEXT*>(info);
    OSALogMessage(OSA_LOG_INFO, "Device: SubscribeCOV %u:%u process %u confirmed %u",
                  r->ObjectID.Type, r->ObjectID.InstNum, r->ProcessID, r->NotifType);
    PelorixSrvcResponse(handle);
    return 0;
}
} // namespace

int main() {
    SetReadHookLog("Device", 0);
    BlockStopSignal();
    if (!OSAInit())
        return 1;
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, &XdiDriverDevice, kInstance);
    PelorixSetSrvInitMaxObjects(&init, kObjectCapacity);
    const PELORIX_STATUS s = PelorixServerInit(&init, nullptr);
    if (s != PELORIX_STATUS_OK) {
        OSALogMessage(OSA_LOG_ERROR, "Device: PelorixServerInit status %u", s);
        OSAClose();
        return 2;
    }
    PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, ReadHook);
    PelorixSetHook(PELORIX_HOOK_WRITE_PROPERTY, WriteHook);
    PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV, SubscribeHook);
    PelorixUnlockData();
    OSALogMessage(OSA_LOG_INFO, "Device: serves");
    WaitForStopSignal();
    PelorixClose();
    OSAClose();
    return 0;
}
