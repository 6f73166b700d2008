// A device of the server library with a schedule: the template
// schedule_device.tpi (device 1101, schedule 1 with a writable weekly
// schedule) served until SIGTERM.
#include "osa.h"
#include "plxserver.h"
#include "test_device_support.h"

extern "C" TEMPLATE_DEVICE ScheduleDevice;

namespace {
constexpr DWORD kInstance = 1101;
constexpr WORD kObjectCapacity = 4;
} // namespace

int main() {
    SetReadHookLog("Schedule device", 0);
    BlockStopSignal();
    if (!OSAInit())
        return 1;
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, &ScheduleDevice, kInstance);
    PelorixSetSrvInitMaxObjects(&init, kObjectCapacity);
    const PELORIX_STATUS status = PelorixServerInit(&init, nullptr);
    if (status != PELORIX_STATUS_OK) {
        OSALogMessage(OSA_LOG_ERROR, "Schedule device: PelorixServerInit status %u", status);
        OSAClose();
        return 2;
    }
    PelorixUnlockData();
    OSALogMessage(OSA_LOG_INFO, "Schedule device: serves");
    WaitForStopSignal();
    PelorixClose();
    OSAClose();
    return 0;
}
