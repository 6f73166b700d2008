// The built-in point-to-point data link as the frame finds it.
#pragma once

#include "dl_subdl.h"

namespace ptp {

SubDlEntry* entry();

} // namespace ptp
