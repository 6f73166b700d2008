// The network address of a device image, the first step of every request.
#pragma once

#include "plxclient.h"

namespace brxlink {

// False for a null or invalid handle and for an image without a usable
// address; such a request is never sent.
bool DeviceAddress(PELORIX_HDEVICE device, PELORIX_ADDRESS& address);

} // namespace brxlink
