// The tools' wait for a state: a poll every step, a limit from the moment the
// control was sent, and no waiting on once the service went elsewhere.
#include <thread>

#include "service_wait.h"

namespace plxsvc::detail {

bool PollService(const QueryFn& query, const InfoTest& done, const InfoTest& gives_up,
                 const WaitTiming& timing) {
    for (;;) {
        ServiceInfo info;
        if (!query(info))
            return false;
        if (done(info))
            return true;
        if (gives_up(info))
            return false;
        std::this_thread::sleep_for(timing.step);
        if (std::chrono::steady_clock::now() - timing.start > timing.limit)
            return false;
    }
}

bool WaitForState(State wanted, State from, const QueryFn& query, const WaitTiming& timing) {
    return PollService(
        query, [wanted](const ServiceInfo& info) { return info.status.state == wanted; },
        [from](const ServiceInfo& info) { return info.status.state != from; }, timing);
}

} // namespace plxsvc::detail
