// The stop signals of the sample programs (see stop_signals.h).
#include "stop_signals.h"

#include <ctime>

namespace sample {

// Holds SIGTERM and SIGINT back as pending signals so that StopWithin can take one synchronously,
// which requires the block to be in place first.
sigset_t BlockStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return set;
}

bool StopWithin(const sigset_t& set, std::chrono::milliseconds wait) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    const timespec limit{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())};
    // A timeout returns -1 and so counts as no stop.
    return sigtimedwait(&set, nullptr, &limit) > 0;
}

} // namespace sample
