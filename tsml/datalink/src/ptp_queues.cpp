// The event queues of the machines and the transmit queue of a point-to-point
// port.
#include <cstring>

#include "dl_status.h"
#include "ptp_port.h"

namespace ptp {

// Returns false at once when the queue is full, and the event is not stored.
bool EventQueue::push(uint32_t event) {
    {
        std::lock_guard lock(lock_);
        if (events_.size() >= kQueueItems)
            return false;
        events_.push_back(event);
    }
    // Notified after the lock is released, so the woken thread does not run straight into it.
    cv_.notify_one();
    return true;
}

// Sleeps on room_, which pop and post_request signal when they remove an event.
bool EventQueue::push(uint32_t event, uint32_t ms) {
    {
        std::unique_lock lock(lock_);
        if (!room_.wait_for(lock, std::chrono::milliseconds(ms),
                            [this] { return events_.size() < kQueueItems; }))
            return false;
        events_.push_back(event);
    }
    cv_.notify_one();
    return true;
}

bool EventQueue::pop(uint32_t ms, uint32_t* event) {
    {
        std::unique_lock lock(lock_);
        // The condition is tested before sleeping, so with ms 0 this takes a waiting event or
        // returns false at once; XmitMachine::ready polls that way.
        if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !events_.empty(); }))
            return false;
        *event = events_.front();
        events_.pop_front();
    }
    room_.notify_one();
    return true;
}

// With a disconnect queued, a connect request removes it and returns DL_OK: the two cancel out and
// the machine sees neither. With a connect already queued, the same request returns DL_ST_ALREADY.
uint32_t EventQueue::post_request(uint32_t event, uint32_t opposite) {
    {
        std::lock_guard lock(lock_);
        for (auto it = events_.begin(); it != events_.end(); ++it) {
            if (*it == event)
                return DL_ST_ALREADY;
            if (*it == opposite) {
                events_.erase(it);
                room_.notify_one();
                return DL_OK;
            }
        }
        // Tested after the search, so even a full queue can still cancel a request.
        if (events_.size() >= kQueueItems)
            return DL_ST_NO_RESOURCES;
        events_.push_back(event);
    }
    cv_.notify_one();
    return DL_ST_REQUEST_SENT;
}

// The link is copied with memcpy because the private octets need not be aligned for a pointer.
// Their place depends on the entry, so put and take must be given the same one.
DL_MSG* TransmitQueue::next_of(DL_MSG* msg, const SubDlEntry* entry) {
    DL_MSG* next;
    std::memcpy(&next, DlMsgPrivate(msg, entry), sizeof next);
    return next;
}

void TransmitQueue::set_next(DL_MSG* msg, const SubDlEntry* entry, DL_MSG* next) {
    std::memcpy(DlMsgPrivate(msg, entry), &next, sizeof next);
}

// Priority 0 goes to the end; a higher one before the first lower one, so
// equal priorities keep their order.
void TransmitQueue::put(DL_MSG* msg, const SubDlEntry* entry) {
    {
        std::lock_guard lock(lock_);
        DL_MSG* prev = nullptr;
        DL_MSG* cur = first_;
        // With priorities 3, 1, 0 queued, a new 1 passes the 3 and the old 1 and stops before the
        // 0, giving 3, 1, 1, 0.
        while (cur != nullptr && (msg->priority == 0 || cur->priority >= msg->priority)) {
            prev = cur;
            cur = next_of(cur, entry);
        }
        set_next(msg, entry, cur);
        if (prev != nullptr)
            set_next(prev, entry, msg);
        else
            first_ = msg;
    }
    cv_.notify_one();
}

DL_MSG* TransmitQueue::take(const SubDlEntry* entry) {
    std::lock_guard lock(lock_);
    DL_MSG* msg = first_;
    if (msg != nullptr)
        first_ = next_of(msg, entry);
    return msg;
}

// Only waits; the message stays queued until take.
bool TransmitQueue::wait(uint32_t ms) {
    std::unique_lock lock(lock_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return first_ != nullptr; });
}

} // namespace ptp
