// The sample server's COV subscriptions: who asked for changes of which
// object, how, and until when. A bounded table; every call takes the time
// from its caller so that expiry follows one clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "point_value.h"

namespace sample {

using Clock = std::chrono::steady_clock;

// What identifies a subscription: the subscriber's address, its process
// identifier and the monitored object (135-2004 13.14.1.1).
struct SubscriptionKey {
    PELORIX_ADDRESS subscriber{};
    DWORD process_id = 0;
    PELORIX_OBJECT_ID object{};

    bool operator==(const SubscriptionKey& other) const;
};

// A notification to send now, with the value it reports.
struct DueNotification {
    SubscriptionKey key;
    bool confirmed = false;
    DWORD time_remaining = 0; // seconds; 0 for a subscription without lifetime
    PointValue value;
};

class CovSubscriptions {
public:
    enum class Outcome { Added, Renewed, Full };

    explicit CovSubscriptions(size_t capacity) : capacity_(capacity) {}

    // Adds the subscription, or renews the one with the same key with the
    // new confirmation flag and lifetime (seconds, 0 without end). Either
    // way an initial notification becomes due.
    Outcome Subscribe(const SubscriptionKey& key, bool confirmed, uint32_t lifetime,
                      Clock::time_point now);
    // Removes the subscription; a cancellation of none is no error.
    void Cancel(const SubscriptionKey& key);

    // Drops the expired subscriptions, then reads the monitored objects
    // through read (false: the object is gone, its subscriptions end) and
    // returns a notification for every subscription whose initial
    // notification is due or whose object changed since its last one.
    template <typename Read> std::vector<DueNotification> Collect(Clock::time_point now, Read read);

    size_t size() const;

private:
    struct Entry {
        SubscriptionKey key;
        bool confirmed = false;
        uint32_t lifetime = 0;
        Clock::time_point expires;
        std::optional<PointValue> reported; // none: the initial notification is due
    };

    DWORD time_remaining(const Entry& e, Clock::time_point now) const;

    mutable std::mutex mutex_;
    size_t capacity_;
    std::vector<Entry> entries_;
};

template <typename Read>
std::vector<DueNotification> CovSubscriptions::Collect(Clock::time_point now, Read read) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.lifetime != 0 && e.expires <= now; });
    std::vector<DueNotification> due;
    std::erase_if(entries_, [&](Entry& e) {
        PointValue current;
        if (!read(e.key.object, &current))
            return true;
        if (!e.reported || !(*e.reported == current)) {
            e.reported = current;
            due.push_back({e.key, e.confirmed, time_remaining(e, now), current});
        }
        return false;
    });
    return due;
}

} // namespace sample
