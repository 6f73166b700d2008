// The handlers of incoming services of the libraries that hold local
// devices (server and gateway), by service choice.
#pragma once

#include "indication_dispatch.h"

extern const ApilUnconfHandler kApilLocalDeviceUnconfHandlers[kApilUnconfChoices];
extern const ApilConfHandler kApilLocalDeviceConfHandlers[kApilConfChoices];
