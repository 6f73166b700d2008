// Recodings the link uses internally.
#pragma once

#include "pelorix_status.h"

namespace apil {

// The APIL_RV of a ReqACK's status word.
APIL_RV tsml_status_rv(uint32_t status);

} // namespace apil
