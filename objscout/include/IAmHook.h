// The I-Am hook of the browser and the window it hands devices to.
#pragma once

#include "plxapicore.h"

namespace objscout {

class CBrowserDlg;

// Runs on a receive thread of the client library: makes a device record of
// the I-Am's instance and source address and posts it to the window thread
// by a queued call; returns 0. On the window thread the record goes to the
// window registered then, or is freed when there is none (also when the
// application ends before the call runs).
DWORD IAmHook(DWORD handle, const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* own, void* info);

// The window the hook's records go to; null before the window stops the
// client, so that no record reaches a window being destroyed. Window thread.
void SetHookWindow(CBrowserDlg* window);

} // namespace objscout
