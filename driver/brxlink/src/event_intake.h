// Event notifications into the notification queue. The hooks answer and
// trace at once; the alarm records wait for the event object's name and
// description on the intake thread, which reads them from the device, so a
// slow device never holds up the library's receive threads.
#pragma once

#include "plxapicore.h"

namespace brxlink {

// Starts the intake thread when it is not running.
void StartEventIntake();
// Wakes and joins the intake thread. A name read in progress ends first
// (bounded by the APDU time-out); records still waiting are queued without
// their texts. Records that arrive later are queued without them too.
void StopEventIntake();

DWORD ConfirmedEventHook(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                         void* info);
DWORD UnconfirmedEventHook(DWORD handle, const PELORIX_ADDRESS* requester,
                           const PELORIX_ADDRESS* own, void* info);

} // namespace brxlink
