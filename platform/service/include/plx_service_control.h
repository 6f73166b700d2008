// Service control for the tools: query, start, stop, pause and continue the
// pelorix service of one run directory.
#pragma once

#include <chrono>
#include <string>

#include "plx_service.h"

namespace plxsvc {

struct ControlOptions {
    // Empty: RunDirectory().
    std::string rundir;
    // Absolute path of the pelorix program, started directly when systemd
    // does not manage it. Never looked up through PATH.
    std::string program;
    // The started program's standard output and error; empty: /dev/null.
    std::string log_file;
    // Under systemd (systemd_dir exists and the unit is known) the unit is
    // started with systemctl instead.
    std::string unit = "pelorix.service";
    std::string systemd_dir = "/run/systemd/system";
    std::string systemctl = "/usr/bin/systemctl";
    // The waits for a state poll every step and give up after limit.
    std::chrono::milliseconds step{100};
    std::chrono::milliseconds limit{10000};
};

// The service as the tools see it. A service that is not running is stopped,
// with the exit code and pid of its last report when there was one; one that
// runs but has not reported yet is start pending.
struct ServiceInfo {
    bool running = false;
    Status status;
};

// False when the service runs but its state cannot be read.
bool QueryService(const ControlOptions& options, ServiceInfo& info);

// Each is true only when it changed the state: stop a running or paused
// service and see it stopped; pause a running one and see it paused; continue
// a paused one and see it running; start one that is not running and see it
// running.
bool StopService(const ControlOptions& options);
bool PauseService(const ControlOptions& options);
bool ContinueService(const ControlOptions& options);
bool StartService(const ControlOptions& options);

} // namespace plxsvc
