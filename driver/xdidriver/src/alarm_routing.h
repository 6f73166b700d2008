// Device events become host alerts, and host operators' acknowledgements go
// back to the devices.
#pragma once

#include <cstdint>

#include "BacClientTypes.h"
#include "brx_host.h"

class CBacGeneral;

namespace xdi {

// One alarm record of the notification queue: transition 1 starts a host
// alert, 2 (an acknowledgement notification) acknowledges it, 0 ends it.
// A record without its conditional part (to-state -1) changes nothing.
int StoreAlarm(CBacGeneral& client, const BACnetMessage_alarm& alarm);

// A host message of code 8 (an alert acknowledged or ended on the host) or
// 9 (an alert erased).
void HandleAlertMessage(CBacGeneral& client, const BRX_MSG& message);

// Reconciles the alerts of a device seen again: alerts of objects no longer
// off-normal are cancelled, objects off-normal without an alert raise one.
void CleanAndStartAlarms(CBacGeneral& client, uint32_t device);

} // namespace xdi
