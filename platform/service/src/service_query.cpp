// What the tools see of the service: the instance lock says whether it
// runs, the status file what it last reported.
#include "plx_service_control.h"
#include "service_files.h"

namespace plxsvc {

namespace {

std::string rundir_of(const ControlOptions& options) {
    return options.rundir.empty() ? RunDirectory() : options.rundir;
}

} // namespace

bool QueryService(const ControlOptions& options, ServiceInfo& info) {
    std::string rundir = rundir_of(options);
    detail::InstanceProbe probe = detail::ProbeInstance(rundir);
    if (probe.failed)
        return false;
    std::string text;
    detail::ReadResult read = detail::ReadSmallFile(StatusFilePath(rundir), kStatusFileLimit, text);
    Status reported;
    bool parsed = read == detail::ReadResult::Ok && ParseStatus(text, reported);
    info = ServiceInfo{};
    if (!probe.running) {
        if (parsed)
            info.status = reported;
        info.status.state = State::Stopped;
        return true;
    }
    info.running = true;
    if (parsed && (probe.holder == 0 || reported.pid == probe.holder)) {
        info.status = reported;
        return true;
    }
    // A status file of an earlier instance, or none yet: the live one has
    // not reported.
    if (read == detail::ReadResult::Missing || parsed) {
        info.status.state = State::StartPending;
        info.status.pid = probe.holder;
        return true;
    }
    return false;
}

} // namespace plxsvc
