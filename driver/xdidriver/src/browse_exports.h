// The host's list of offered addresses and the list of the host tags the
// console uses as control tags.
#pragma once

#include <cstdint>

#include "brx_host.h"

namespace xdi {

int BrowseEx(XDI_BROWSE* browse);
int BrowseFree(XDI_BROWSE* browse);
uint16_t XRefGet(XDI_XREF_ENTRY** entries, uint16_t* count);
uint16_t XRefRelease(XDI_XREF_ENTRY* entries);

} // namespace xdi
