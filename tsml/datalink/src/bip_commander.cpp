// The command channel between the worker and one B/IP thread, and the
// thread's start and stop.
#include "bip_internal.h"

namespace bip {

// One side calls start, send and stop, and the thread's body calls started, take, answer and
// ended. send puts a command into a single slot guarded by lock_, wakes the thread and blocks
// until it answers or ends; sending_ admits one sender at a time. The body must report started or
// ended, or send waits forever.
bool Commander::start(OSA_THREAD_FUNC body) {
    {
        std::lock_guard l(lock_);
        state_ = State::kStarting;
        pending_ = answered_ = false;
    }
    thread_ = OSACreateThread(body, nullptr);
    if (thread_ != OSA_INVALID_HANDLE)
        return true;
    // No thread will report its state now, so leaving kStarting here keeps a later send from
    // blocking.
    ended();
    return false;
}

bool Commander::stop() {
    if (thread_ == OSA_INVALID_HANDLE)
        return false;
    send(kStop, nullptr, 0);
    OSAWaitForThread(thread_, OSA_INFINITE);
    OSATerminateThread(thread_);
    thread_ = OSA_INVALID_HANDLE;
    return true;
}

uint32_t Commander::send(uint32_t command, DL_PORT* port, uint32_t entry) {
    std::lock_guard one(sending_);
    std::unique_lock l(lock_);
    changed_.wait(l, [this] { return state_ != State::kStarting; });
    if (state_ == State::kEnded)
        return DL_ST_REFUSED;
    command_ = command;
    port_ = port;
    entry_ = entry;
    pending_ = true;
    answered_ = false;
    // The lock is dropped so that the woken thread can enter take.
    l.unlock();
    wake_();
    l.lock();
    changed_.wait(l, [this] { return answered_ || state_ == State::kEnded; });
    // A command the thread ended without taking is withdrawn.
    pending_ = false;
    return answered_ ? result_ : DL_ST_REFUSED;
}

bool Commander::take(uint32_t* command, DL_PORT** port, uint32_t* entry) {
    std::lock_guard l(lock_);
    if (!pending_)
        return false;
    pending_ = false;
    *command = command_;
    *port = port_;
    *entry = entry_;
    return true;
}

void Commander::answer(uint32_t result) {
    std::lock_guard l(lock_);
    result_ = result;
    answered_ = true;
    changed_.notify_all();
}

void Commander::started(bool running) {
    std::lock_guard l(lock_);
    state_ = running ? State::kRunning : State::kEnded;
    changed_.notify_all();
}

void Commander::ended() {
    std::lock_guard l(lock_);
    state_ = State::kEnded;
    changed_.notify_all();
}

} // namespace bip
