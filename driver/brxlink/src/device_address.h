// The network address of a device image, the first step of every request,
// and the read of one property by it, which needs no client object.
#pragma once

#include "plxclient.h"

namespace brxlink {

// False for a null or invalid handle and for an image without a usable
// address; such a request is never sent.
bool DeviceAddress(PELORIX_HDEVICE device, PELORIX_ADDRESS& address);

// ReadProperty with the library's APDU defaults; an invalid handle gives 16.
PELORIX_STATUS ReadDeviceProperty(PELORIX_HDEVICE device, PELORIX_OBJECT_ID object,
                                  PELORIX_PROPERTY_ID property, int32_t index,
                                  PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error);

} // namespace brxlink
