// The device pcnode serves: one device object of 22 read-only properties,
// each an application-encoded value in an area of fixed size, in the stored
// form of the server library's templates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plxtemplate.h"

namespace pcnode {

// Room for a character string: the tag, its length octet, the character
// set and 100 characters.
constexpr size_t kStringArea = 103;
// The default object-name and the vendor name the template carries until
// the start replaces them.
constexpr char kDefaultDeviceName[] = "Brelixpcnode";
constexpr char kDefaultVendorName[] = "Pelorix";
// The vendor identifier the template carries; its area holds at most 65535.
constexpr uint32_t kDefaultVendorId = 65535;
constexpr uint32_t kMaxVendorId = 65535;
constexpr uint32_t kTemplateInstance = 6969;
constexpr uint32_t kDefaultInstance = 696969;
constexpr uint32_t kMaxInstance = 4194303;
// The longest object-name the device object stores.
constexpr int kMaxNameLength = 101;

// The template: the library reads it while it starts the device.
TEMPLATE_DEVICE* DeviceTemplate();

} // namespace pcnode
