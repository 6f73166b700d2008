// Alarm records as the notification queue hands them to the plug-in's alarm
// routing: an out-of-range event of one object, with its name and
// description as the device gave them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "BacClientTypes.h"
#include "plxenums.h"

namespace alarmtest {

constexpr uint32_t kStart = 1, kAck = 2, kNormal = 0;

inline BACnetMessage_alarm Alarm(uint32_t device, uint32_t type, uint32_t instance,
                                 uint32_t transition, uint32_t priority = 120,
                                 const char* name = "AI3") {
    BACnetMessage_alarm a{};
    a.device = device;
    a.object = {type, instance};
    a.transition = transition;
    a.priority = priority;
    a.eventType = PLX_EVENT_TYPE_OUT_OF_RANGE;
    a.toState = transition == kNormal ? PLX_EVENT_STATE_NORMAL : PLX_EVENT_STATE_OFFNORMAL;
    std::snprintf(a.name, sizeof a.name, "%s", name);
    std::snprintf(a.description, sizeof a.description, "Outside air");
    a.stamp.Tag = PELORIX_TIME_STAMP_SEQ_NUMBER;
    a.stamp.SeqNumber = 0;
    return a;
}

} // namespace alarmtest
