// The frame of the pelorix service: it reports the service's states, starts
// the transaction layer with its one worker thread, and stops, pauses and
// continues that worker on request. All protocol work runs on the worker.
#pragma once

#include <cstdint>

#include "osa.h"
#include "plx_service.h"

struct SERVICE_FRAME {
    plxsvc::Runtime runtime;
    plxsvc::PauseGate gate; // the worker waits here while the service is paused
    OSA_HANDLE worker = OSA_INVALID_HANDLE;
};

// The wait the service announces while it starts and while it stops.
constexpr uint32_t kServiceWaitHintMs = 3000;

// Runs the service from start pending to stopped; the exit code it reported.
uint32_t ServiceMain(SERVICE_FRAME* frame);

// The runtime's control handler (context: the frame).
void ServiceCtrlHandler(plxsvc::Control control, void* context);
