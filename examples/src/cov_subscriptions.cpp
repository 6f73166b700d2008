// The table of COV subscriptions.
#include "cov_subscriptions.h"

#include <algorithm>
#include <cstring>

#include "plxcommon.h"
#include "util_timer.h"

namespace sample {

// Only the first MACLength octets count, so leftovers behind them do not matter; the minimum keeps
// the comparison inside the array if the length is larger.
bool SameAddress(const PELORIX_ADDRESS& a, const PELORIX_ADDRESS& b) {
    return a.Remote == b.Remote && a.NetworkNumber == b.NetworkNumber &&
           a.MACLength == b.MACLength &&
           std::memcmp(a.MAC, b.MAC, std::min<size_t>(a.MACLength, sizeof a.MAC)) == 0;
}

// The text stays "?" when the address cannot be encoded.
std::string AddressText(const PELORIX_ADDRESS& address) {
    NADDRESS encoded{};
    char text[UTIL_NADDRESS_TEXT] = "?";
    if (EncodeNetworkAddress(&address, &encoded))
        UtilNAddressText(&encoded, text, sizeof text);
    return text;
}

bool SubscriptionKey::operator==(const SubscriptionKey& other) const {
    return process_id == other.process_id && object.Type == other.object.Type &&
           object.InstNum == other.object.InstNum && SameAddress(subscriber, other.subscriber);
}

CovSubscriptions::Outcome CovSubscriptions::Subscribe(const SubscriptionKey& key, bool confirmed,
                                                      uint32_t lifetime, Clock::time_point now) {
    // The empty last field is what makes the initial notification due. With lifetime 0 the expiry
    // equals now, but Collect does not look at it then.
    const Entry entry{key, confirmed, lifetime, now + std::chrono::seconds(lifetime), std::nullopt};
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.key == key; });
    // Looked for before the limits are checked, so a subscriber can still renew when the table or
    // its own share is full.
    if (it != entries_.end()) {
        *it = entry;
        return Outcome::Renewed;
    }
    if (entries_.size() >= capacity_)
        return Outcome::Full;
    const auto held = std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return SameAddress(e.key.subscriber, key.subscriber);
    });
    // With a share of 2, a third key from the same address is refused even though the table has
    // room.
    if (static_cast<size_t>(held) >= per_requester_)
        return Outcome::RequesterFull;
    entries_.push_back(entry);
    return Outcome::Added;
}

size_t CovSubscriptions::CancelSubscriber(const PELORIX_ADDRESS& subscriber) {
    std::lock_guard lock(mutex_);
    return std::erase_if(entries_,
                         [&](const Entry& e) { return SameAddress(e.key.subscriber, subscriber); });
}

void CovSubscriptions::Cancel(const SubscriptionKey& key) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
}

size_t CovSubscriptions::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

// Rounds up, so 2.3 s left is reported as 3 and 0.2 s as 1. The result is at least 1 for a limited
// subscription because 0 tells the subscriber that it has no end.
DWORD CovSubscriptions::time_remaining(const Entry& e, Clock::time_point now) const {
    if (e.lifetime == 0)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::seconds>(e.expires - now).count();
    return static_cast<DWORD>(std::max<int64_t>(left, 1));
}

} // namespace sample
