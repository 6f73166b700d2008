// The I-Am and I-Have hooks of the browser and the window they hand their
// records to.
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

// Runs on a receive thread of the client library: copies the reported
// object (device instance, object identifier, name) and posts it to the
// window thread by a queued call, where the window's Who-Has takes it;
// returns 0. A name in another character set than ANSI is shown empty.
DWORD IHaveHook(DWORD handle, const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* own,
                void* info);

// The window the hooks' records go to; null before the window stops the
// client, so that no record reaches a window being destroyed. Window thread.
void SetHookWindow(CBrowserDlg* window);

} // namespace objscout
