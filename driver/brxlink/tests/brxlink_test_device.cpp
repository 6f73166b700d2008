// A device of the server library for the client layer's tests, served until
// SIGTERM with the logging ReadProperty and WriteProperty hooks; the first
// argument is the read hook's delay in milliseconds. Built twice: with the
// template brxlink_device.tpi (device 1001, analog-output 1 commandable, 25
// objects in all), and with brxlink_schedule_device.tpi (the same instance
// with commandable objects, a calendar and a schedule) as
// brxlink_test_tag_device.
#include <cstdlib>

#include "osa.h"
#include "plxserver.h"
#include "test_device_support.h"

extern "C" TEMPLATE_DEVICE BrxlinkDevice;

namespace {
constexpr DWORD kInstance = 1001;
constexpr WORD kObjectCapacity = 32;
} // namespace

int main(int argc, char** argv) {
    SetReadHookLog("Device", argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0);
    BlockStopSignal();
    if (!OSAInit())
        return 1;
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, &BrxlinkDevice, kInstance);
    PelorixSetSrvInitMaxObjects(&init, kObjectCapacity);
    const PELORIX_STATUS s = PelorixServerInit(&init, nullptr);
    if (s != PELORIX_STATUS_OK) {
        OSALogMessage(OSA_LOG_ERROR, "Device: PelorixServerInit status %u", s);
        OSAClose();
        return 2;
    }
    PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, ReadHook);
    PelorixSetHook(PELORIX_HOOK_WRITE_PROPERTY, WriteHook);
    PelorixUnlockData();
    OSALogMessage(OSA_LOG_INFO, "Device: serves");
    WaitForStopSignal();
    PelorixClose();
    OSAClose();
    return 0;
}
