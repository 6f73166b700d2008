// The password that ends DeviceCommunicationControl and ReinitializeDevice
// requests, read into the password area of the hook's record.
#pragma once

#include <cstdint>

#include "plxtools.h"

// The character string that makes up the rest of the request, into `area`
// with its character set in *set; false with the reject reason in *why
// (parameter-out-of-range for a text the area cannot hold, invalid-tag for
// anything else). No octets left: no password.
bool ApilReadPassword(IO_READER& r, uint8_t* area, uint32_t size, uint32_t* set, uint8_t* why);
