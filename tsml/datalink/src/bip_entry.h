// The built-in B/IP data link as the frame finds it.
#pragma once

#include "dl_subdl.h"

namespace bip {

SubDlEntry* entry();

} // namespace bip
