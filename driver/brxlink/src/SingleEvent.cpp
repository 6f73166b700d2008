/*
 * An auto-reset event for threads of one process: Set raises a flag under the lock and wakes one
 * waiter, and the wait that sees the flag lowers it again. One Set thus releases one Wait, and
 * several Sets before a Wait count as one.
 */
#include "SingleEvent.h"

#include <chrono>

#include "created_once.h"

namespace {
brxlink::CreatedOnce<CSingleEvent> g_singleEvent;
} // namespace

// The name of a Windows event has no use inside one process; it is accepted
// and dropped.
CSingleEvent::CSingleEvent(const char*) {}

CSingleEvent::~CSingleEvent() {
    g_singleEvent.Forget(this);
}

CSingleEvent* CSingleEvent::GetInstance() {
    return g_singleEvent.Get([] { return new (std::nothrow) CSingleEvent(); });
}

bool CSingleEvent::operator!() const {
    return false;
}

bool CSingleEvent::Set() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        signalled_ = true;
    }
    changed_.notify_one();
    return true;
}

bool CSingleEvent::Reset() {
    std::lock_guard<std::mutex> hold(lock_);
    signalled_ = false;
    return true;
}

// The flag is tested before any sleeping, so an earlier Set is not lost and 0 milliseconds merely
// polls.
uint32_t CSingleEvent::Wait(uint32_t milliseconds) {
    std::unique_lock<std::mutex> hold(lock_);
    const auto isSet = [this] { return signalled_; };
    if (milliseconds == kInfinite)
        changed_.wait(hold, isSet);
    else if (!changed_.wait_until(
                 hold, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds),
                 isSet))
        return kTimedOut;
    signalled_ = false;
    return kSignalled;
}
