// What the test device programs share: the wait for SIGTERM, and the
// ReadProperty hook, which logs every read with its
// array index ("<who>: read <type>:<instance> property <id> without index" or
// "... index <n>"), holds reads of analog-value 1 for the set delay before
// the library answers them, and rejects reads of profile-name of analog-value 20
// (parameter out of range).
#pragma once

#include "plxapicore.h"

// Blocks SIGTERM for every thread; call first in main.
void BlockStopSignal();
// Waits for SIGTERM.
void WaitForStopSignal();

// Logs every write ("<who>: write <type>:<instance> property <id> priority
// <n> type <data type>", priority -1 without one) and hands it back.
DWORD WriteHook(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                void* info);

// Logs a SubscribeCOV ("<who>: SubscribeCOV 2:1 process 2 confirmed 0
// lifetime 0", a cancellation as "... process 2 cancel") and accepts it.
DWORD SubscribeCovHook(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                       void* info);

void SetReadHookLog(const char* who, long delay_ms);
DWORD ReadHook(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
               void* info);

struct TEMPLATE_DEVICE;
// A test device's whole life: OSA and the server library started with the
// template device (its instance, room for capacity objects), setHooks (may
// be null) called to set its hooks, "<who>: serves" logged, then served
// until SIGTERM. Returns the exit code: 0, or 1 and 2 when OSA or the
// library did not start. Call BlockStopSignal first.
int ServeTemplateDevice(const char* who, TEMPLATE_DEVICE& device, DWORD instance, WORD capacity,
                        void (*setHooks)());
