// Start: through systemd when it manages the service, else the program is
// started directly; then a wait until the service runs.
#include <cerrno>

#include <signal.h>
#include <sys/stat.h>

#include "plx_service_control.h"
#include "service_wait.h"
#include "spawn.h"

namespace plxsvc {

namespace {

bool systemd_manages(const ControlOptions& options) {
    struct stat st;
    if (stat(options.systemd_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return detail::RunCommand({options.systemctl, "--no-pager", "cat", "--", options.unit},
                              options.limit) == 0;
}

// systemctl returns once the unit reported ready (or failed).
bool start_unit(const ControlOptions& options, const detail::QueryFn& query,
                const detail::WaitTiming& timing) {
    return detail::RunCommand({options.systemctl, "start", "--", options.unit}, options.limit) ==
               0 &&
           detail::WaitForState(State::Running, State::StartPending, query, timing);
}

// The started program first has to take the instance lock; it is given up
// on when it ends before that.
bool start_program(const ControlOptions& options, const detail::QueryFn& query,
                   const detail::WaitTiming& timing) {
    pid_t pid;
    if (!detail::SpawnDetached(options.program, options.log_file, pid))
        return false;
    auto gone = [pid](const ServiceInfo&) { return kill(pid, 0) != 0 && errno == ESRCH; };
    return detail::PollService(
               query, [](const ServiceInfo& now) { return now.running; }, gone, timing) &&
           detail::WaitForState(State::Running, State::StartPending, query, timing);
}

} // namespace

bool StartService(const ControlOptions& options) {
    ServiceInfo info;
    if (!QueryService(options, info) || info.running)
        return false;
    detail::WaitTiming timing{options.step, options.limit, std::chrono::steady_clock::now()};
    detail::QueryFn query = [&options](ServiceInfo& now) { return QueryService(options, now); };
    if (systemd_manages(options))
        return start_unit(options, query, timing);
    return start_program(options, query, timing);
}

} // namespace plxsvc
