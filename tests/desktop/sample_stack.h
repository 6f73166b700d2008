// The service pelorix on the shipped configuration (a copy of
// config/pelorix.reg, its B/IP port on 127.0.0.1) and the sample server
// device plxsample (device 1234) on it, as `make run` starts them, in a
// scratch configuration store and run directory that the programs under
// test share through PELORIX_REGISTRY and PELORIX_RUNDIR. Run it inside the
// test's own network namespace: the port is fixed.
#pragma once

#include <memory>
#include <string>

#include "desktop_process.h"
#include "plx_testenv.h"

namespace desktop {

inline constexpr uint32_t kSampleDevice = 1234;

class SampleStack {
public:
    SampleStack();
    ~SampleStack();

    // Starts the service and waits until it runs; false with Failure() set.
    bool StartService();
    // SIGTERM, and waits until it has ended.
    bool StopService();
    // Starts plxsample and waits until it serves its device.
    bool StartSample();
    // SIGTERM, and waits until it has ended.
    bool StopSample();
    const std::string& Failure() const { return failure_; }
    // The service's and the device's log lines, for a failure message.
    std::string Logs() const;

    const plxtest::StackEnv& Env() const { return env_; }
    // PELORIX_REGISTRY and PELORIX_RUNDIR as NAME=VALUE, for Launch::environ.
    std::vector<std::string> Environment() const;
    // What `plxbrowse ARGUMENTS` prints through the service; the exit code
    // goes to code.
    std::string Browse(const std::string& arguments, int* code = nullptr) const;

private:
    plxtest::StackEnv env_;
    std::unique_ptr<Process> service_;
    std::unique_ptr<Process> sample_;
    std::string failure_;
};

} // namespace desktop
