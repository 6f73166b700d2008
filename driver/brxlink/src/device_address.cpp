/*
 * Asks for an address only after the handle has passed both checks.
 */
#include "device_address.h"

namespace brxlink {

bool DeviceAddress(PELORIX_HDEVICE device, PELORIX_ADDRESS& address) {
    return device != nullptr && PelorixIsDeviceHandleValid(device) &&
           PelorixGetDeviceAddress(device, &address);
}

} // namespace brxlink
