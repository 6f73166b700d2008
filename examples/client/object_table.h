// The table of a device's objects with their names and present values.
#pragma once

#include <cstdio>

#include "plxclient.h"

namespace browse {

// Reads the device's object-list, then each object's object-name and
// present-value, and prints "objects N", a header and a row per object
// (a "-" where a property gave no value). False when the object-list could
// not be read.
bool PrintObjectTable(PELORIX_HDEVICE device, std::FILE* out);

} // namespace browse
