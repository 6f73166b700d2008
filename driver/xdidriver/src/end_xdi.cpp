// The driver's end. Only the context that holds the single-instance lock
// touches the plug-in-wide state: the end of a context whose start was
// refused releases only what that context holds, so the running driver goes
// on.
#include "BacGeneral.h"
#include "DmqManager.h"
#include "DriverJobs.h"
#include "TagList.h"
#include "driver_state.h"
#include "driver_threads.h"
#include "operations.h"
#include "shared_client.h"
#include "single_instance.h"

namespace xdi {

namespace {

constexpr uint32_t kManagerStopMs = 5000;
constexpr uint32_t kMessageThreadStopMs = 5000;
constexpr uint32_t kDiscoveryStopMs = 5000;
constexpr uint32_t kMonitorStopMs = 20000;

void StopThread(std::unique_ptr<DriverThread>& thread, uint32_t timeoutMs) {
    if (thread == nullptr)
        return;
    thread->Stop(timeoutMs);
    thread.reset();
}

// What a context holds of its own: its client hold, host client and tags.
void ReleaseContext(XDI_DRIVER_CONTEXT* context) {
    if (auto* client = static_cast<CBacGeneral*>(context->client)) {
        client->CloseInstance();
        DropClient(client);
        context->client = nullptr;
    }
    if (context->hostClientId != BRX_NO_CLIENT) {
        BrxRmClient(context->hostClientId);
        context->hostClientId = BRX_NO_CLIENT;
    }
    if (auto* tags = static_cast<CTagList*>(context->tags)) {
        delete tags;
        context->tags = nullptr;
    }
}

} // namespace

int EndXdi(XDI_CALL* call) {
    LogDebugInfo("BACnet: Info, XDIDRIVER, EndXdi enter");
    XDI_DRIVER_CONTEXT* context = call->context;
    if (context == nullptr)
        return 0;
    if (State().owner.load() != context) {
        ReleaseContext(context);
        return 0;
    }
    MarkStarted(context, false);
    SignalShutdown(static_cast<CBacGeneral*>(context->client));
    DmqManager.Stop(kManagerStopMs);
    LogDebugInfo("BACnet: Info, XDIDRIVER, EndXdi DmqManager stopped");
    // Whatever the console did not end in time ends before the client closes.
    DmqEndDriverJobs();
    PluginThreads& threads = Threads();
    StopThread(threads.message, kMessageThreadStopMs);
    LogDebugInfo("BACnet: Info, XDIDRIVER, EndXdi XDIThread stopped");
    StopThread(threads.discovery, kDiscoveryStopMs);
    LogDebugInfo("BACnet: Info, XDIDRIVER, EndXdi DiscoverDevice stopped");
    StopThread(threads.monitor, kMonitorStopMs);
    LogDebugInfo("BACnet: Info, XDIDRIVER, EndXdi CommMonitor stopped");
    State().tags = nullptr;
    State().hostClient = BRX_NO_CLIENT;
    ReleaseContext(context);
    State().owner = nullptr;
    ReleaseInstanceLock();
    return 0;
}

} // namespace xdi
