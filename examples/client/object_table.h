// The table of a device's objects with their names and present values.
#pragma once

#include <cstdio>

#include "device_access.h"
#include "plxclient.h"

namespace browse {

// Reads the device's object-list, then each object's object-name and
// present-value, and prints "objects N", a header and a row per object
// (a "-" where a property gave no value). A device that cannot send its
// object-list whole is asked for its length and then each element. The
// outcome of reading the object-list.
Outcome PrintObjectTable(PELORIX_HDEVICE device, DWORD instance, std::FILE* out);

} // namespace browse
