// The control thread: reads the control signals from a signalfd and calls the
// program's handler for each control the current state can take.
#include <cerrno>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "plx_service.h"

namespace plxsvc {

void Runtime::ControlLoop() {
    pollfd fds[2] = {{signal_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0) {
            uint64_t count;
            if (read(wake_fd_, &count, sizeof count) < 0 && errno != EAGAIN)
                return;
            bool due;
            {
                std::lock_guard lock(mutex_);
                if (closing_)
                    return;
                due = stop_due_;
                stop_due_ = false;
            }
            if (due)
                Deliver(Control::Stop);
        }
        if (fds[0].revents != 0) {
            signalfd_siginfo info;
            ssize_t n = read(signal_fd_, &info, sizeof info);
            if (n == sizeof info)
                OnSignal(static_cast<int>(info.ssi_signo));
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                return;
        }
    }
}

void Runtime::OnSignal(int signo) {
    switch (signo) {
    case SIGTERM:
    case SIGINT:
        Deliver(Control::Stop);
        break;
    case SIGUSR1:
        Deliver(Control::Pause);
        break;
    case SIGUSR2:
        Deliver(Control::Continue);
        break;
    default:
        break;
    }
}

// Whether the state takes the control now. A stop during start pending is
// kept for the moment the program reports running: the sender of a signal
// cannot be told to try again, and a stop must never be lost.
bool Runtime::Accepts(Control control) {
    std::lock_guard lock(mutex_);
    switch (control) {
    case Control::Stop:
        if (state_ == State::StartPending)
            stop_deferred_ = true;
        return state_ == State::Running || state_ == State::Paused ||
               state_ == State::PausePending || state_ == State::ContinuePending;
    case Control::Pause:
        return state_ == State::Running;
    case Control::Continue:
        return state_ == State::Paused;
    }
    return false;
}

void Runtime::Deliver(Control control) {
    if (Accepts(control))
        handler_(control, context_);
}

} // namespace plxsvc
