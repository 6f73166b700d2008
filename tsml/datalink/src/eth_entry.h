// The built-in Ethernet and ARCNET data link as the frame finds it.
#pragma once

#include "dl_subdl.h"

namespace eth {

SubDlEntry* entry();

} // namespace eth
