// The sample server's COV subscriptions: who asked for changes of which
// object, how, and until when. A bounded table; every call takes the time
// from its caller so that expiry follows one clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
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

// True when both name the same device on the same network.
bool SameAddress(const PELORIX_ADDRESS& a, const PELORIX_ADDRESS& b);
// The address as the stack's log lines show it ("a.b.c.d:port" for B/IP).
std::string AddressText(const PELORIX_ADDRESS& address);

// A notification to send now, with the value it reports.
struct DueNotification {
    SubscriptionKey key;
    bool confirmed = false;
    DWORD time_remaining = 0; // seconds; 0 for a subscription without lifetime
    PointValue value;
};

class CovSubscriptions {
public:
    // Full: the table has no room; RequesterFull: the subscriber's address
    // holds its share of the table already.
    enum class Outcome { Added, Renewed, Full, RequesterFull };

    // At most per_requester of the capacity go to one subscriber address, so
    // that one requester cannot lock every other out.
    explicit CovSubscriptions(size_t capacity, size_t per_requester = SIZE_MAX)
        : capacity_(capacity), per_requester_(per_requester) {}

    // Adds the subscription, or renews the one with the same key with the
    // new confirmation flag and lifetime (seconds, 0 without end). Either
    // way an initial notification becomes due.
    Outcome Subscribe(const SubscriptionKey& key, bool confirmed, uint32_t lifetime,
                      Clock::time_point now);
    // Removes the subscription; a cancellation of none is no error.
    void Cancel(const SubscriptionKey& key);
    // Removes every subscription of the subscriber address; their number.
    size_t CancelSubscriber(const PELORIX_ADDRESS& subscriber);

    // Drops the expired subscriptions, then reads the monitored objects
    // through read (false: the object is gone, its subscriptions end) and
    // returns a notification for every subscription whose initial
    // notification is due or whose object changed since its last one.
    // may_send(key, confirmed) is asked before a notification is made due:
    // false leaves it for a later call (its subscriber is busy).
    template <typename Read, typename MaySend>
    std::vector<DueNotification> Collect(Clock::time_point now, Read read, MaySend may_send);
    template <typename Read>
    std::vector<DueNotification> Collect(Clock::time_point now, Read read) {
        return Collect(now, read, [](const SubscriptionKey&, bool) { return true; });
    }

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
    size_t per_requester_;
    std::vector<Entry> entries_;
};

template <typename Read, typename MaySend>
std::vector<DueNotification> CovSubscriptions::Collect(Clock::time_point now, Read read,
                                                       MaySend may_send) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.lifetime != 0 && e.expires <= now; });
    std::vector<DueNotification> due;
    std::erase_if(entries_, [&](Entry& e) {
        PointValue current;
        if (!read(e.key.object, &current))
            return true;
        if ((!e.reported || !(*e.reported == current)) && may_send(e.key, e.confirmed)) {
            e.reported = current;
            due.push_back({e.key, e.confirmed, time_remaining(e, now), current});
        }
        return false;
    });
    return due;
}

} // namespace sample
