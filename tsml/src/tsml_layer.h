// The transaction layer of the service: its start and end, its main loop and
// the state they share. Everything runs on the protocol worker except
// TsmlWake and TsmlRequestStop, which any thread may call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "plx_thread_owner.h"
#include "srv_pipe.h"
#include "tsml_user.h"
#include "util_timer.h"

// The PDUs of the pool are all of this size.
constexpr uint32_t kTsmlPduSize = 1600;

// Touched only on the protocol worker while the main loop runs (stop and
// fatal excepted: any thread may set them), and by the thread that starts or
// ends the layer before and after; `worker` checks it (every build but Release).
struct TSML_LAYER {
    PlxThreadOwner worker;
    SRV_PIPE* pipe = nullptr;
    UTIL_TIMER_QUEUE timers = nullptr; // every transaction timer
    std::vector<TSML_USER*> users;     // Max_Processes entries
    uint32_t apdu_max_segs_present = 0;
    uint32_t vendor_id = 0;   // the stack's own, answered in management blocks
    uint32_t header_room = 0; // in front of an outgoing APDU: network layer + 6
    uint32_t start_time = 0;  // seconds since 1970
    std::string pipe_name;
    std::atomic<bool> stop{false};
    std::atomic<bool> fatal{false};
    uint32_t registrations = 0;
    uint32_t connections_gone = 0;
    uint32_t pid_counter = 0; // last identifier handed out by 0x0804
};

extern TSML_LAYER g_tsml;

// Starts the layer: 0, or 9 bad configuration, 6 no resources, or the network
// layer's status. Nothing stays allocated after a failure.
uint32_t TsmlInit(void);
// 0, or 2 when the server pipe could not be closed.
uint32_t TsmlClose(void);

// Called at the top of each round of the main loop and before each event is
// handled; false ends the loop. The service frame pauses the worker here.
using TsmlGateFunc = bool (*)(void* context);
void TsmlMainLoop(TsmlGateFunc gate, void* context);

// Wakes the worker; false only when an open pipe's signal failed.
bool TsmlWake(void);
// Asks the main loop to end and wakes it.
void TsmlRequestStop(void);

// Seconds since 1970.
uint32_t TsmlNow(void);
