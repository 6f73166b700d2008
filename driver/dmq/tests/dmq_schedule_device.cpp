// A device of the server library with a schedule: the template
// schedule_device.tpi (device 1101, schedule 1 with a writable weekly
// schedule) served until SIGTERM.
#include "template_device_main.h"

extern "C" TEMPLATE_DEVICE ScheduleDevice;

namespace {
constexpr DWORD kInstance = 1101;
constexpr WORD kObjectCapacity = 4;
} // namespace

int main() {
    return ServeTemplateDevice("Schedule device", ScheduleDevice, kInstance, kObjectCapacity,
                               nullptr);
}
