// The completion of asynchronous remote executions, called by the link on its
// confirmation thread for client transactions of the management library.
#pragma once

#include "plxcommon.h"

namespace ioctl {

void remote_confirmation(uint32_t cli_tsm, APIL_RV result);

} // namespace ioctl
