// The gate a worker passes at the top of its loop; it waits there while the
// service is paused, so it never stops in the middle of its work.
#include "plx_service.h"

namespace plxsvc {

void PauseGate::Pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void PauseGate::Resume() {
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    changed_.notify_all();
}

void PauseGate::Release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

bool PauseGate::Pass() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !paused_ || released_; });
    return !released_;
}

} // namespace plxsvc
