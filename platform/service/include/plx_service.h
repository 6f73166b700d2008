// The service runtime of the pelorix program: it reports the service's state
// to the status file in the run directory and to systemd, turns the control
// signals into calls of the program's control handler, and maps the service's
// exit codes to process exit statuses.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <sys/types.h>

#include "plx_rundir.h"

namespace plxsvc {

// Service states, numbered as the tools and the logs have always known them.
enum class State : uint32_t {
    Stopped = 1,
    StartPending = 2,
    StopPending = 3,
    Running = 4,
    ContinuePending = 5,
    PausePending = 6,
    Paused = 7,
};

// Control requests: SIGTERM and SIGINT stop, SIGUSR1 pauses, SIGUSR2 continues.
enum class Control : uint32_t {
    Stop = 1,
    Pause = 2,
    Continue = 3,
};

// Exit codes the service reports when it stops (the status file keeps them as
// they are; ProcessExitStatus gives the program's exit status).
constexpr uint32_t kExitOk = 0;
constexpr uint32_t kErrorNoSystemResources = 1450;
constexpr uint32_t kErrorOldWinVersion = 1150;
constexpr uint32_t kErrorFatalProtocol = 1359;

// Process exit statuses, chosen outside the ranges that shells (1, 2,
// 126 and above) and systemd (3 to 7, 64 to 78, 200 and above) give meanings.
constexpr int kStatusOk = 0;
constexpr int kStatusFailure = 1;
constexpr int kStatusNoSystemResources = 10;
constexpr int kStatusUnsupportedPlatform = 11;
constexpr int kStatusFatalProtocol = 12;

// 0 stays 0, each known exit code has its own status, any other code is 1.
int ProcessExitStatus(uint32_t exit_code);

// What the status file holds.
struct Status {
    State state = State::Stopped;
    uint32_t exit_code = 0;
    uint32_t wait_hint = 0;
    pid_t pid = 0;
};

using plxrun::RunDirectory;
std::string StatusFilePath(const std::string& rundir);

// The status file's text: "state=4\nexit_code=0\nwait_hint=0\npid=1234\n".
std::string FormatStatus(const Status& status);
// Accepts exactly the four keys once each, decimal values in range, at most
// kStatusFileLimit octets; anything else is refused.
bool ParseStatus(std::string_view text, Status& status);
constexpr size_t kStatusFileLimit = 256;

// The program's control handler. It runs on the runtime's control thread,
// never inside a signal handler, one call at a time; it may call Report but
// not Close. Controls the current state cannot take are not delivered: pause
// only while running, continue only while paused, stop while running, paused
// or pending a pause or continue. A stop that arrives during start pending is
// kept and delivered once the program reports running.
using ControlHandler = void (*)(Control control, void* context);

// One per process. Open it in main before any thread is started: it blocks
// the control signals in the calling thread, so every thread started later
// leaves them to the control thread. They stay blocked after Close.
class Runtime {
public:
    Runtime() = default;
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Takes the run directory's instance lock (false when another instance
    // holds it, or another runtime of this process is open), reads
    // NOTIFY_SOCKET and starts the control thread.
    bool Open(ControlHandler handler, void* context);
    // Writes the status file atomically, then tells systemd when NOTIFY_SOCKET
    // is set; false when either failed. The state is taken even then. Once
    // Stopped is reported, other states are refused (false, nothing written).
    bool Report(State state, uint32_t exit_code, uint32_t wait_hint);
    // Ends the control thread and releases the instance lock.
    void Close();

private:
    void ControlLoop();
    void OnSignal(int signo);
    bool Accepts(Control control);
    void Deliver(Control control);

    bool opened_ = false;
    ControlHandler handler_ = nullptr;
    void* context_ = nullptr;
    std::string rundir_;
    std::string notify_socket_;
    int lock_fd_ = -1;
    int signal_fd_ = -1;
    int wake_fd_ = -1;
    std::thread control_thread_;

    std::mutex mutex_; // guards the fields below and each report
    State state_ = State::Stopped;
    bool stop_deferred_ = false;
    bool stop_due_ = false;
    bool closing_ = false;
};

// Where the worker stops while the service is paused: it passes the gate at
// the top of its loop. A stop releases the gate for good, so a paused worker
// wakes, leaves its loop and the service ends.
class PauseGate {
public:
    void Pause();
    void Resume();
    void Release();
    // Waits while paused; false once released.
    bool Pass();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool paused_ = false;
    bool released_ = false;
};

} // namespace plxsvc
