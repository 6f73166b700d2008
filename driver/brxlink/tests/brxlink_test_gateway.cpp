// Virtual devices of the gateway library on the service's virtual port 5 for
// the client layer's tests: the count and the first instance are the
// arguments, the MAC of device i is 0x0A + i. Served until SIGTERM, with the
// logging ReadProperty and SubscribeCOV hooks.
#include <cstdlib>

#include "osa.h"
#include "plxgateway.h"
#include "test_device_support.h"

extern "C" TEMPLATE_DEVICE BrxlinkDevice;

namespace {
constexpr WORD kVirtualPort = 5;
constexpr uint8_t kFirstMac = 0x0A;
constexpr WORD kObjectCapacity = 32;
} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 64;
    const long count = std::strtol(argv[1], nullptr, 10);
    const long first = std::strtol(argv[2], nullptr, 10);
    BlockStopSignal();
    if (!OSAInit())
        return 1;
    GtwInit init{};
    PelorixInitGtwInit(&init, 4, 2, kVirtualPort);
    PelorixSetGtwInitMaxDevices(&init, static_cast<DWORD>(count));
    if (PelorixGatewayInit(&init) != PELORIX_STATUS_OK) {
        OSAClose();
        return 2;
    }
    for (long i = 0; i < count; ++i) {
        PELORIX_ADDRESS mac{};
        mac.MACLength = 1;
        mac.MAC[0] = static_cast<BYTE>(kFirstMac + i);
        PELORIX_HDEVICE device = nullptr;
        const PELORIX_STATUS s = PelorixCreateDeviceFromTemplate(
            &BrxlinkDevice, &mac, static_cast<DWORD>(first + i), kObjectCapacity, &device);
        if (s != PELORIX_STATUS_OK)
            OSALogMessage(OSA_LOG_ERROR, "Gateway: device %ld status %u", first + i, s);
    }
    SetReadHookLog("Gateway", 0);
    PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, ReadHook);
    PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV, SubscribeCovHook);
    PelorixUnlockData();
    OSALogMessage(OSA_LOG_INFO, "Gateway: serves");
    WaitForStopSignal();
    PelorixClose();
    OSAClose();
    return 0;
}
