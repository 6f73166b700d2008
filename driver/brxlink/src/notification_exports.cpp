// The exported ends of the notification queue: values queued by the
// subscriptions and hooks, records taken by the plug-in, and the event that
// tells it so.
#include <ctime>

#include "BacGeneral.h"
#include "SingleEvent.h"
#include "local_time_stamp.h"
#include "notification_queue.h"
#include "special_values.h"

namespace {} // namespace

// Without an instance of the event there is nothing to signal, and the call does nothing.
void SetSingleEvent() {
    if (CSingleEvent* event = CSingleEvent::GetInstance())
        event->Set();
}

// Stamps a changed value with the local time of this call, not with a time from the device, and
// queues it. The record is pushed before the event is set, so a reader woken by the event finds it
// in the queue.
void SaveMsgParam(uint32_t device, PELORIX_OBJECT_ID object, PELORIX_PROPERTY_ID property,
                  int index, double value) {
    const LocalTimeStamp now = NowStamp();
    std::tm local{};
    local.tm_year = static_cast<int>(now.year) - kTmYearBase;
    local.tm_mon = static_cast<int>(now.month) - 1;
    local.tm_mday = static_cast<int>(now.day);
    local.tm_hour = static_cast<int>(now.hour);
    local.tm_min = static_cast<int>(now.minute);
    local.tm_sec = static_cast<int>(now.second);
    // A negative value lets mktime work out whether daylight saving applies to this local time.
    // The result has whole seconds, so the milliseconds go into the record separately.
    local.tm_isdst = -1;
    BACnetMessage_common record{};
    record.kind = BACnetMessage_common::kValue;
    record.value = {device,         object, property,
                    value,          index,  static_cast<uint32_t>(std::mktime(&local)),
                    now.millisecond};
    brxlink::Notifications().Push(record);
    SetSingleEvent();
}

// Takes one record per call, so a reader empties the queue by calling until it gets 0. On 0 the
// caller's record is unchanged.
int CBacGeneral::GetBACMsgParam(BACnetMessage_common* record) {
    if (record == nullptr)
        return 0;
    BACnetMessage_common taken;
    if (!brxlink::Notifications().Take(taken))
        return 0;
    *record = taken;
    return 1;
}
