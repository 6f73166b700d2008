/*
 * Keeps the records between the threads that push them and the reader that takes them, and reports
 * losses through a logger. At capacity Push gives up the oldest changed value, so records of other
 * kinds outlast values, and counts the loss in dropped_; the next successful Take reports the
 * count and starts it again from 0. lock_ guards the records and the count, loggerLock_ the
 * logger. Push may hold lock_ while it reports, so a logger must not call back into the queue.
 */
#include "notification_queue.h"

#include <algorithm>
#include <ctime>

#include "local_time_stamp.h"

namespace brxlink {

namespace {

constexpr DWORD kTimeChoice = 0;
constexpr unsigned kHundredthMs = 10;

} // namespace

void NotificationQueue::Push(const BACnetMessage_common& record) {
    std::string line;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (records_.size() >= kCapacity) {
            // The search runs from the front, the oldest end, and passes over records of other
            // kinds. It may walk the whole deque, but runs only when the queue is full.
            const auto oldest =
                std::find_if(records_.begin(), records_.end(), [](const BACnetMessage_common& r) {
                    return r.kind == BACnetMessage_common::kValue;
                });
            // The count covers evicted values and refused new records alike. Just the first loss
            // of a run makes a line: three losses give one line here, and the next Take reports 3.
            if (dropped_++ == 0)
                line = "Notification queue full (" + std::to_string(kCapacity) +
                       " records): records are dropped until it is drained";
            if (oldest == records_.end()) {
                if (!line.empty())
                    Report(line);
                return;
            }
            records_.erase(oldest);
        }
        records_.push_back(record);
    }
    if (!line.empty())
        Report(line);
}

bool NotificationQueue::Take(BACnetMessage_common& record) {
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (records_.empty())
            return false;
        record = records_.front();
        records_.pop_front();
        // Fetches the count and clears it in one step under the lock, so a loss is not reported
        // twice.
        std::swap(dropped, dropped_);
    }
    if (dropped != 0)
        Report("Notification queue: " + std::to_string(dropped) +
               " records dropped while it was full");
    return true;
}

size_t NotificationQueue::Count() {
    std::lock_guard<std::mutex> hold(lock_);
    return records_.size();
}

void NotificationQueue::SetLogger(std::function<void(const std::string&)> logger) {
    std::lock_guard<std::mutex> hold(loggerLock_);
    logger_ = std::move(logger);
}

// The logger runs with loggerLock_ held, so SetLogger waits for a line in progress and must not be
// called from the logger itself.
void NotificationQueue::Report(const std::string& line) {
    std::lock_guard<std::mutex> hold(loggerLock_);
    if (logger_)
        logger_(line);
}

NotificationQueue& Notifications() {
    // Constructed on the first call; the language makes that happen once even when several threads
    // arrive together.
    static NotificationQueue queue;
    return queue;
}

bool CurrentTimeStamp(PELORIX_TIME_STAMP& stamp) {
    const LocalTimeStamp now = NowStamp();
    stamp = PELORIX_TIME_STAMP{};
    stamp.Tag = kTimeChoice;
    // The last field is in hundredths of a second: 987 ms gives 98, and with at most 99 it fits a
    // BYTE.
    stamp.Time = {static_cast<BYTE>(now.hour), static_cast<BYTE>(now.minute),
                  static_cast<BYTE>(now.second), static_cast<BYTE>(now.millisecond / kHundredthMs)};
    return true;
}

} // namespace brxlink
