// The addresses the plug-in offers the host as tags: every object of the
// object tree whose type has an abbreviation and a host type.
#pragma once

#include <cstdint>
#include <vector>

#include "brx_host.h"

class CBacGeneral;

namespace xdi {

// The host type of an object type's value; -1 when the type is not listed.
int32_t BrowseTagType(uint32_t objectType);

// "device.AB.instance" entries of every listed object, devices ascending.
std::vector<XDI_BROWSE_ENTRY> BrowseEntries(CBacGeneral& client);

} // namespace xdi
