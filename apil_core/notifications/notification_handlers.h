// The core's own handlers of incoming services: the COV and event
// notifications for the application's hooks.
#pragma once

#include "indication_dispatch.h"

// The core's handler of a service; NULL where the library's handles it.
ApilConfHandler ApilCoreConfHandler(uint8_t choice);
ApilUnconfHandler ApilCoreUnconfHandler(uint8_t choice);
