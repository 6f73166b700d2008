// The table of COV subscriptions.
#include "cov_subscriptions.h"

#include <algorithm>
#include <cstring>

namespace sample {

bool SubscriptionKey::operator==(const SubscriptionKey& other) const {
    return process_id == other.process_id && object.Type == other.object.Type &&
           object.InstNum == other.object.InstNum && subscriber.Remote == other.subscriber.Remote &&
           subscriber.NetworkNumber == other.subscriber.NetworkNumber &&
           subscriber.MACLength == other.subscriber.MACLength &&
           std::memcmp(subscriber.MAC, other.subscriber.MAC,
                       std::min<size_t>(subscriber.MACLength, sizeof subscriber.MAC)) == 0;
}

CovSubscriptions::Outcome CovSubscriptions::Subscribe(const SubscriptionKey& key, bool confirmed,
                                                      uint32_t lifetime, Clock::time_point now) {
    const Entry entry{key, confirmed, lifetime, now + std::chrono::seconds(lifetime), std::nullopt};
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.key == key; });
    if (it != entries_.end()) {
        *it = entry;
        return Outcome::Renewed;
    }
    if (entries_.size() >= capacity_)
        return Outcome::Full;
    entries_.push_back(entry);
    return Outcome::Added;
}

void CovSubscriptions::Cancel(const SubscriptionKey& key) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
}

size_t CovSubscriptions::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

DWORD CovSubscriptions::time_remaining(const Entry& e, Clock::time_point now) const {
    if (e.lifetime == 0)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::seconds>(e.expires - now).count();
    return static_cast<DWORD>(std::max<int64_t>(left, 1));
}

} // namespace sample
