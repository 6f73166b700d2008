// Stop, pause and continue: a signal to the live instance, then a wait until
// it has taken the control and reached the state it leads to.
#include <signal.h>

#include "plx_service_control.h"
#include "service_wait.h"

namespace plxsvc {

namespace {

struct ControlStep {
    int signo;
    State pending;
    State wanted;
};

// The state changes first from the one the control was sent in (the service
// takes the signal), then goes through the pending state to the wanted one.
bool send_control(const ControlOptions& options, const ServiceInfo& info, const ControlStep& step) {
    detail::WaitTiming timing{options.step, options.limit, std::chrono::steady_clock::now()};
    if (info.status.pid <= 0 || kill(info.status.pid, step.signo) != 0)
        return false;
    detail::QueryFn query = [&options](ServiceInfo& now) { return QueryService(options, now); };
    State before = info.status.state;
    return detail::PollService(
               query, [before](const ServiceInfo& now) { return now.status.state != before; },
               [](const ServiceInfo&) { return false; }, timing) &&
           detail::WaitForState(step.wanted, step.pending, query, timing);
}

bool live_in(const ControlOptions& options, ServiceInfo& info, State a, State b) {
    return QueryService(options, info) && info.running &&
           (info.status.state == a || info.status.state == b);
}

} // namespace

bool StopService(const ControlOptions& options) {
    ServiceInfo info;
    return live_in(options, info, State::Running, State::Paused) &&
           send_control(options, info, {SIGTERM, State::StopPending, State::Stopped});
}

bool PauseService(const ControlOptions& options) {
    ServiceInfo info;
    return live_in(options, info, State::Running, State::Running) &&
           send_control(options, info, {SIGUSR1, State::PausePending, State::Paused});
}

bool ContinueService(const ControlOptions& options) {
    ServiceInfo info;
    return live_in(options, info, State::Paused, State::Paused) &&
           send_control(options, info, {SIGUSR2, State::ContinuePending, State::Running});
}

} // namespace plxsvc
