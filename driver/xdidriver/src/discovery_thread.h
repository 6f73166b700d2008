// DiscoverDevice: the periodic device discovery and renewal of change-of-value
// subscriptions.
#pragma once

#include <functional>

class CBacGeneral;

namespace xdi {

class PeriodClock;

// The counting of both periods, in seconds of clock: the first discovery
// runs broadcast - 1 seconds after the start, then every broadcast seconds;
// renewal likewise with resubscribe (0: never). Ends on the shutdown.
void RunPeriods(int broadcast, int resubscribe, PeriodClock& clock,
                const std::function<void()>& discover, const std::function<void()>& renew);

void DiscoverDevice(CBacGeneral& client);

} // namespace xdi
