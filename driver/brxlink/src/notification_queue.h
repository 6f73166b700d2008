// The process-wide notification queue: records in arrival order, bounded so
// that a process that never drains it (a browse tool) cannot be made to grow
// without end by the network.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "BacClientTypes.h"

namespace brxlink {

class NotificationQueue {
public:
    static constexpr size_t kCapacity = 10000;

    // Appends a record. When the queue is full the oldest changed value
    // makes room, or, with alarms only, the new record is dropped.
    void Push(const BACnetMessage_common& record);
    // The oldest record, removed; false when the queue is empty.
    bool Take(BACnetMessage_common& record);
    size_t Count();
    // Where the drops are reported: a line when a run of drops begins, and
    // one with its count when a take ends it.
    void SetLogger(std::function<void(const std::string&)> logger);

private:
    void Report(const std::string& line);

    std::mutex lock_;
    std::deque<BACnetMessage_common> records_;
    size_t dropped_ = 0;
    std::mutex loggerLock_;
    std::function<void(const std::string&)> logger_;
};

NotificationQueue& Notifications();

// The current local time as a time stamp of the time choice.
bool CurrentTimeStamp(PELORIX_TIME_STAMP& stamp);

} // namespace brxlink
