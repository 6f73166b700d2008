/*
 * Gives a test server its stop handling and its request hooks, which log what arrives.
 * BlockStopSignal has to run before WaitForStopSignal, and before other threads start, since they
 * inherit the signal mask. The three hooks share the name set by SetReadHookLog. A hook returns
 * kHandBack when it leaves the request unanswered, and kKept once it has answered through the
 * handle itself.
 */
#include "test_device_support.h"

#include <chrono>
#include <csignal>
#include <thread>

#include "osa.h"
#include "plxenums.h"

namespace {

constexpr DWORD kAnalogValue = 2;
constexpr DWORD kSlowInstance = 1;
constexpr DWORD kHandBack = 1;
constexpr DWORD kKept = 0;
constexpr DWORD kRejectedInstance = 20;
constexpr DWORD kRejectedProperty = PLX_PROP_PROFILE_NAME;

// Only the pointer is kept, so the string given to SetReadHookLog must live as long as the hooks
// run.
const char* g_who = "Device";
long g_delayMs = 0;

} // namespace

namespace {
sigset_t StopSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    return stops;
}
} // namespace

void BlockStopSignal() {
    const sigset_t stops = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

void WaitForStopSignal() {
    const sigset_t stops = StopSignals();
    int signal = 0;
    // This returns only for SIGTERM, which must be blocked by then; otherwise its default action
    // could end the process before the server is closed.
    sigwait(&stops, &signal);
}

void SetReadHookLog(const char* who, long delay_ms) {
    g_who = who;
    g_delayMs = delay_ms;
}

DWORD ReadHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* read = static_cast<const PELORIX_READ_INFO*>(info);
    if (read->Index == -1)
        OSALogMessage(OSA_LOG_INFO, "%s: read %u:%u property %u without index", g_who,
                      read->ObjectID.Type, read->ObjectID.InstNum, read->PropID);
    else
        OSALogMessage(OSA_LOG_INFO, "%s: read %u:%u property %u index %d", g_who,
                      read->ObjectID.Type, read->ObjectID.InstNum, read->PropID, read->Index);
    // One property of one object is refused on purpose, so that a client meets a reject among
    // normal answers. It returns before the delay.
    if (read->ObjectID.Type == kAnalogValue && read->ObjectID.InstNum == kRejectedInstance &&
        read->PropID == kRejectedProperty) {
        PelorixSrvcReject(handle, PLX_REJECT_PARAMETER_OUT_OF_RANGE);
        return kKept;
    }
    // Only analog value 1 is slowed, and the sleep holds up the thread that runs the hook.
    if (g_delayMs > 0 && read->ObjectID.Type == kAnalogValue &&
        read->ObjectID.InstNum == kSlowInstance)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_delayMs));
    return kHandBack;
}

DWORD WriteHook(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* write = static_cast<const PELORIX_WRITE_INFO*>(info);
    // A write without a value is logged as type -1.
    const int type = write->Value != nullptr ? static_cast<int>(write->Value->Type) : -1;
    OSALogMessage(OSA_LOG_INFO, "%s: write %u:%u property %u priority %d type %d", g_who,
                  write->ObjectID.Type, write->ObjectID.InstNum, write->PropID, write->Priority,
                  type);
    return kHandBack;
}

DWORD SubscribeCovHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* r = static_cast<const PELORIX_COV_CONTEXT*>(info);
    if (r->Subscription)
        OSALogMessage(OSA_LOG_INFO, "%s: SubscribeCOV %u:%u process %u confirmed %u lifetime %u",
                      g_who, r->ObjectID.Type, r->ObjectID.InstNum, r->ProcessID, r->NotifType,
                      r->Lifetime);
    else
        OSALogMessage(OSA_LOG_INFO, "%s: SubscribeCOV %u:%u process %u cancel", g_who,
                      r->ObjectID.Type, r->ObjectID.InstNum, r->ProcessID);
    // Both a subscription and a cancellation are acknowledged here, hence kKept.
    PelorixSrvcResponse(handle);
    return kKept;
}
