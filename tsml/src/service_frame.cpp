// The service frame: start, the wait for the worker, and the controls.
#include "service_frame.h"

#include <cstring>

#include <sys/utsname.h>

#include "tsml_layer.h"

namespace {

bool platform_is_linux() {
    struct utsname name;
    return uname(&name) == 0 && std::strcmp(name.sysname, "Linux") == 0;
}

bool pass_gate(void* context) {
    return static_cast<SERVICE_FRAME*>(context)->gate.Pass();
}

void TsmlWorkerThread(void* context) {
    TsmlMainLoop(pass_gate, context);
    TsmlClose();
}

// Starts the transaction layer and its worker, reports running and waits for
// the worker to end: the exit code.
uint32_t run_worker(SERVICE_FRAME* frame) {
    if (TsmlInit() != 0)
        return plxsvc::kErrorNoSystemResources;
    frame->worker = OSACreateThread(TsmlWorkerThread, frame);
    if (frame->worker == OSA_INVALID_HANDLE) {
        TsmlClose();
        return plxsvc::kErrorNoSystemResources;
    }
    frame->runtime.Report(plxsvc::State::Running, 0, 0);
    OSAWaitForThread(frame->worker, OSA_INFINITE);
    OSATerminateThread(frame->worker);
    frame->worker = OSA_INVALID_HANDLE;
    // A fatal error ends the service with a code of its own, so that a
    // supervisor starts it again.
    return g_tsml.fatal ? plxsvc::kErrorFatalProtocol : plxsvc::kExitOk;
}

} // namespace

uint32_t ServiceMain(SERVICE_FRAME* frame) {
    frame->runtime.Report(plxsvc::State::StartPending, 0, kServiceWaitHintMs);
    uint32_t exit_code = plxsvc::kErrorNoSystemResources;
    if (OSAInit()) {
        if (platform_is_linux()) {
            OSALogMessage(OSA_LOG_INFO, "Hosting platform is Linux.");
            exit_code = run_worker(frame);
        } else {
            OSALogMessage(OSA_LOG_EMERGENCY, "Unsupported platform. Cannot run.");
            exit_code = plxsvc::kErrorOldWinVersion;
        }
        OSAClose();
    }
    frame->runtime.Report(plxsvc::State::Stopped, exit_code, 0);
    return exit_code;
}

// A stop releases the pause gate for good, so a paused worker ends as well; a
// pause wakes the worker, which then stops at the gate.
void ServiceCtrlHandler(plxsvc::Control control, void* context) {
    auto* frame = static_cast<SERVICE_FRAME*>(context);
    switch (control) {
    case plxsvc::Control::Stop:
        frame->runtime.Report(plxsvc::State::StopPending, 0, kServiceWaitHintMs);
        frame->gate.Release();
        TsmlRequestStop();
        break;
    case plxsvc::Control::Pause:
        frame->gate.Pause();
        frame->runtime.Report(plxsvc::State::Paused, 0, 0);
        TsmlWake();
        break;
    case plxsvc::Control::Continue:
        frame->gate.Resume();
        frame->runtime.Report(plxsvc::State::Running, 0, 0);
        break;
    }
}
