// What a client form needs of the images before it sends: the address of
// the device and, for an object handle, the object's identifier, copied
// under the data mutex. An invalid handle is logged with the export's name.
#pragma once

#include <cstdint>

#include "device_table.h"
#include "plxclient.h"

struct ApilObjectTarget {
    NADDRESS address{};
    PELORIX_OBJECT_ID object{};
};

// 0, or 16 for a handle that names no image or an image without address.
PELORIX_STATUS ApilCliDeviceTarget(const char* name, PELORIX_HDEVICE handle, NADDRESS* address);
PELORIX_STATUS ApilCliObjectTarget(const char* name, PELORIX_HOBJECT handle, ApilObjectTarget* t);

// The same with the address in the form the address-based exports take.
PELORIX_STATUS ApilCliDeviceAddress(const char* name, PELORIX_HDEVICE handle,
                                    PELORIX_ADDRESS* address);
PELORIX_STATUS ApilCliObjectAddress(const char* name, PELORIX_HOBJECT handle,
                                    PELORIX_ADDRESS* address, PELORIX_OBJECT_ID* object);
