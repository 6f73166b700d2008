// Confirmed COV notifications in flight. They are sent with the library's
// callback form, so that the sample's main loop never waits for a
// subscriber's answer; each subscriber address has a few notifications
// outstanding at most, and one that leaves several in a row unanswered or
// refused loses its subscriptions.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "cov_subscriptions.h"

namespace sample {

class CovNotifier {
public:
    static constexpr uint32_t kOutstandingPerSubscriber = 2;
    static constexpr uint32_t kFailuresToDrop = 3;

    explicit CovNotifier(CovSubscriptions& table) : table_(table) {}

    // Takes one of the subscriber's outstanding slots; false when it has
    // none free. Unconfirmed notifications need none.
    bool TakeSlot(const PELORIX_ADDRESS& subscriber);
    // Gives the slot back for a notification that was never sent.
    void ReturnSlot(const PELORIX_ADDRESS& subscriber);

    // Starts a confirmed notification: send is called with the notifier's
    // lock held and returns the request's handle (0: not sent, the slot goes
    // back), so that its answer cannot be taken before the handle is known.
    template <typename Send> void Start(const PELORIX_ADDRESS& subscriber, Send send) {
        std::lock_guard lock(mutex_);
        const uint32_t handle = send();
        if (handle == 0)
            release(subscriber);
        else
            in_flight_.insert_or_assign(handle, subscriber);
    }

    // The answer to the request of the handle (the library's confirmation
    // thread). A subscriber that failed kFailuresToDrop times in a row has
    // its subscriptions cancelled, and that is logged.
    void Answered(uint32_t handle, bool failed);

    // Forgets every request in flight (their link is gone).
    void Reset();

private:
    struct Subscriber {
        PELORIX_ADDRESS address{};
        uint32_t outstanding = 0;
        uint32_t failures = 0;
    };

    Subscriber& find(const PELORIX_ADDRESS& address);
    void release(const PELORIX_ADDRESS& address);

    CovSubscriptions& table_;
    std::mutex mutex_;
    std::map<uint32_t, PELORIX_ADDRESS> in_flight_;
    std::vector<Subscriber> subscribers_;
};

} // namespace sample
