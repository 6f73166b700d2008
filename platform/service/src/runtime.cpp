// The runtime's life: open (instance lock, signals, control thread), report,
// close.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "notify.h"
#include "plx_service.h"
#include "service_files.h"

namespace plxsvc {

namespace {

sigset_t control_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGUSR2);
    return set;
}

// Signal dispositions and the instance lock belong to the whole process, so
// only one runtime may be open in it.
std::atomic<bool> g_runtime_open{false};

void close_fd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

Runtime::~Runtime() {
    Close();
}

bool Runtime::Open(ControlHandler handler, void* context) {
    if (handler == nullptr || opened_ || g_runtime_open.exchange(true))
        return false;
    opened_ = true;
    sigset_t set = control_signals();
    rundir_ = RunDirectory();
    const char* notify = std::getenv("NOTIFY_SOCKET");
    notify_socket_ = notify != nullptr ? notify : "";
    handler_ = handler;
    context_ = context;
    state_ = State::StartPending;
    stop_deferred_ = stop_due_ = closing_ = false;
    lock_fd_ = detail::TakeInstanceLock(rundir_);
    signal_fd_ = signalfd(-1, &set, SFD_CLOEXEC);
    wake_fd_ = eventfd(0, EFD_CLOEXEC);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0 && lock_fd_ >= 0 && signal_fd_ >= 0 &&
        wake_fd_ >= 0) {
        try {
            control_thread_ = std::thread(&Runtime::ControlLoop, this);
            return true;
        } catch (const std::system_error&) {
            errno = EAGAIN;
        }
    }
    int err = errno;
    Close();
    errno = err;
    return false;
}

bool Runtime::Report(State state, uint32_t exit_code, uint32_t wait_hint) {
    std::lock_guard lock(mutex_);
    if (lock_fd_ < 0)
        return false;
    // Stopped is the last word: a control handler that ran late must not
    // leave a stopped service reported as paused or stopping.
    if (state_ == State::Stopped && state != State::Stopped)
        return false;
    state_ = state;
    Status status{state, exit_code, wait_hint, getpid()};
    // The file first: when the service manager hears "ready", a tool that
    // looks finds the service running.
    bool ok = detail::WriteStatusFile(rundir_, status);
    if (!notify_socket_.empty())
        ok = detail::SendNotify(notify_socket_,
                                detail::NotifyMessage(state, exit_code, status.pid)) &&
             ok;
    if (state == State::Stopped)
        stop_deferred_ = false;
    if (state == State::Running && stop_deferred_) {
        stop_deferred_ = false;
        stop_due_ = true;
        uint64_t one = 1;
        if (write(wake_fd_, &one, sizeof one) != sizeof one)
            ok = false;
    }
    return ok;
}

void Runtime::Close() {
    if (control_thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        uint64_t one = 1;
        while (write(wake_fd_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        control_thread_.join();
    }
    close_fd(wake_fd_);
    close_fd(signal_fd_);
    close_fd(lock_fd_);
    handler_ = nullptr;
    if (opened_)
        g_runtime_open = false;
    opened_ = false;
}

} // namespace plxsvc
