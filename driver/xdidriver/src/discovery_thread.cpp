/*
 * Runs device discovery and subscription renewal from one loop that ticks once a second until
 * shutdown. DiscoverDevice supplies the checked settings, the clock and the two jobs, while
 * RunPeriods only counts. The jobs run inside the loop, so a slow one delays the next tick and
 * with it both periods.
 */
#include "discovery_thread.h"

#include <mutex>

#include "BacGeneral.h"
#include "driver_log.h"
#include "driver_state.h"
#include "driver_threads.h"
#include "monitor_state.h"
#include "period_clock.h"

namespace xdi {

namespace {
constexpr int kDefaultBroadcast = 120;
} // namespace

void RunPeriods(int broadcast, int resubscribe, PeriodClock& clock,
                const std::function<void()>& discover, const std::function<void()>& renew) {
    // With broadcast 120 the count starts at 121 and reaches 240 after 119 ticks. It is then set
    // back to 120, so the next run comes 120 ticks later. The period must be above 0, as it is
    // used as a divisor.
    int discovery = broadcast + 1;
    int renewal = resubscribe + 1;
    while (!ShutdownRequested()) {
        if (discovery % broadcast == 0) {
            discover();
            discovery = broadcast;
        }
        // The test for 0 comes first, since the remainder by 0 is undefined.
        if (resubscribe > 0 && renewal % resubscribe == 0) {
            renew();
            renewal = resubscribe;
        }
        if (clock.WaitSecond())
            break;
        ++discovery;
        ++renewal;
    }
}

void DiscoverDevice(CBacGeneral& client) {
    const int broadcast = client.BroadcastTimeout > 0 ? client.BroadcastTimeout : kDefaultBroadcast;
    const int resubscribe = client.CovResubscribe > 0 ? client.CovResubscribe : 0;
    BrxErr(kErrCode, "BACnet: Info, Discovering service has been started");
    LogDebugInfo("BACnet: Info, XDIDRIVER, Discovering service has been started");
    LogDebugInfo("BACnet: Info, XDIDRIVER, Broadcast timeout is %d seconds", broadcast);
    if (resubscribe != 0)
        LogDebugInfo("BACnet: Info, XDIDRIVER, COV subscription timeout is %d seconds",
                     resubscribe);
    else
        LogDebugInfo("BACnet: Info, XDIDRIVER, Periodical COV subscription is disabled");
    RunPeriods(
        broadcast, resubscribe, Clock(),
        [&] {
            // Held for the whole discovery, so it excludes other holders of this lock; the renewal
            // below runs without it.
            std::lock_guard hold(DiscoveryLock());
            client.DiscoverDevices();
        },
        [&] { client.COVsubscribeForEnabledDevices(); });
    BrxErr(kErrCode, "BACnet: Info, Discovering service has been finished");
    LogDebugInfo("BACnet: Info, XDIDRIVER, Discovering service has been finished");
}

} // namespace xdi
