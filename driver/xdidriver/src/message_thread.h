// XdiThread: the plug-in's message thread. One loop serves the host client's
// messages (the shutdown order, control-tag changes, alert changes) and the
// notification queue (changed values and alarms).
#pragma once

#include "BacClientTypes.h"

class CBacGeneral;

namespace xdi {

void XdiThread(CBacGeneral& client);

// One record of the notification queue: a changed value goes to its tags,
// an alarm to StoreAlarm, both only while their device is in the handle
// table; anything else is dropped.
void HandleRecord(CBacGeneral& client, const BACnetMessage_common& record);

} // namespace xdi
