// Confirmed COV notifications in flight, by subscriber.
#include "cov_notifier.h"

#include <algorithm>
#include <optional>

#include "osa.h"

namespace sample {

namespace {

// Subscribers whose failures are remembered while they are idle.
constexpr size_t kRemembered = 1024;

} // namespace

CovNotifier::Subscriber& CovNotifier::find(const PELORIX_ADDRESS& address) {
    auto it = std::find_if(subscribers_.begin(), subscribers_.end(),
                           [&](const Subscriber& s) { return SameAddress(s.address, address); });
    if (it != subscribers_.end())
        return *it;
    return subscribers_.emplace_back(Subscriber{address, 0, 0});
}

// A subscriber with nothing outstanding and no failures is forgotten, so
// the list holds only subscribers that are busy or failing (and only busy
// ones once too many failing ones are remembered).
void CovNotifier::release(const PELORIX_ADDRESS& address) {
    Subscriber& s = find(address);
    if (s.outstanding != 0)
        --s.outstanding;
    const bool crowded = subscribers_.size() > kRemembered;
    std::erase_if(subscribers_, [&](const Subscriber& x) {
        return x.outstanding == 0 && (x.failures == 0 || crowded);
    });
}

bool CovNotifier::TakeSlot(const PELORIX_ADDRESS& subscriber) {
    std::lock_guard lock(mutex_);
    Subscriber& s = find(subscriber);
    if (s.outstanding >= kOutstandingPerSubscriber)
        return false;
    ++s.outstanding;
    return true;
}

void CovNotifier::ReturnSlot(const PELORIX_ADDRESS& subscriber) {
    std::lock_guard lock(mutex_);
    release(subscriber);
}

void CovNotifier::Answered(uint32_t handle, bool failed) {
    std::optional<PELORIX_ADDRESS> dropped;
    {
        std::lock_guard lock(mutex_);
        auto it = in_flight_.find(handle);
        if (it == in_flight_.end())
            return;
        const PELORIX_ADDRESS address = it->second;
        in_flight_.erase(it);
        Subscriber& s = find(address);
        s.failures = failed ? s.failures + 1 : 0;
        if (s.failures >= kFailuresToDrop) {
            s.failures = 0;
            dropped = address;
        }
        release(address);
    }
    // The table is locked only without the notifier's lock: the table's
    // collection takes slots while it holds its own.
    if (dropped) {
        const size_t ended = table_.CancelSubscriber(*dropped);
        OSALogLimited(OSA_LOG_WARNING,
                      "Sample: subscriber %s dropped after %u COV notifications in a row "
                      "unanswered or refused (%zu subscriptions)",
                      AddressText(*dropped).c_str(), kFailuresToDrop, ended);
    }
}

void CovNotifier::Reset() {
    std::lock_guard lock(mutex_);
    in_flight_.clear();
    subscribers_.clear();
}

} // namespace sample
