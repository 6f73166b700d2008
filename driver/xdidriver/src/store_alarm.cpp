// StoreAlarm and the host's alert messages.
#include <cinttypes>
#include <ctime>
#include <memory>
#include <mutex>

#include "BacGeneral.h"
#include "DmqManager.h"
#include "alarm_definition.h"
#include "alarm_map.h"
#include "alarm_routing.h"
#include "alarm_texts.h"
#include "driver_state.h"
#include "plxenums.h"

namespace xdi {

namespace {

constexpr int32_t kNoConditionalPart = -1;

// Calls through a pointer kept in the driver state; while that is null, the start counts as failed
// with BRX_ERR_PARAM.
uint16_t StartAlarm(const BRX_ALARM_START& start, uint32_t* alertId) {
    const AlarmStartFn fn = State().alarmStart.load();
    return fn != nullptr ? fn(State().hostClient, &start, alertId) : BRX_ERR_PARAM;
}

// Turns a device's alarm into a host alert and remembers it under the id the host gives. An alarm
// without a route, or one whose start fails, adds no entry to the map.
void Start(const BACnetMessage_alarm& alarm) {
    const auto def = RouteAlarm(alarm);
    if (!def) {
        LogDebugInfo("BACnet: Info, XDIDRIVER, Unrouted alarm for (%" PRIu32 ",(%" PRIu32
                     ",%" PRIu32 "))",
                     alarm.device, alarm.object.Type, alarm.object.InstNum);
        return;
    }
    const std::string text = ReplacePlaceholders(DefText(*def, BRX_ADE_TEXT, BRX_ADE_TEXT_SIZE),
                                                 alarm.eventType, alarm.toState);
    const StampTime time = TimeOfStamp(alarm.stamp, std::time(nullptr));
    AlarmStartTexts texts;
    BRX_ALARM_START start{};
    BuildAlarmStart(*def, text, time.seconds, time.milliseconds, texts, start);
    uint32_t alertId = 0;
    if (StartAlarm(start, &alertId) != BRX_OK) {
        LogDebugInfo("BACnet: Error, XDIDRIVER, BrxStartAlarmEx failed");
        return;
    }
    AlarmMap& map = Alarms();
    // Taken only now, so the map is not locked while the host starts the alert.
    std::lock_guard hold(map.lock);
    BACnetMessage_alarm& stored = map.alerts[alertId];
    // The whole notification is kept, because AcknowledgeToDevice later passes it to
    // SendAcknowledgeAlarm. The two fields set next are the state the other handlers test.
    stored = alarm;
    stored.transition = kTransitionStart;
    stored.acknowledged = 0;
    LogDebugInfo("BACnet: Info, XDIDRIVER, StoreAlarm from device = %" PRIu32
                 ", Alarm id = %" PRIu32 " started, alarm map size is %d",
                 alarm.device, alertId, static_cast<int>(map.alerts.size()));
}

// Sets one alert's acknowledge or end time in the host from the device's own time stamp, with the
// current time passed along to TimeOfStamp.
void Stamp(uint32_t alertId, uint32_t action, const PELORIX_TIME_STAMP& stamp) {
    const StampTime time = TimeOfStamp(stamp, std::time(nullptr));
    BrxStampAlert(State().hostClient, 1, &alertId, action, time.seconds, time.milliseconds, 0);
}

void Acknowledged(const BACnetMessage_alarm& alarm) {
    LogDebugInfo("BACnet: Info, XDIDRIVER, StoreAlarm, ALARM_ACK from device inst %" PRIu32
                 ", object type %d, object inst %" PRIu32,
                 alarm.device, static_cast<int>(alarm.object.Type), alarm.object.InstNum);
    AlarmMap& map = Alarms();
    std::lock_guard hold(map.lock);
    const auto id = FindAlert(map, alarm.device, alarm.object);
    if (!id)
        return;
    // Marked before the host is told: if the host then reports the alert as acknowledged,
    // AcknowledgeToDevice sees the mark and sends nothing back to the device.
    map.alerts[*id].acknowledged = 1;
    Stamp(*id, BRX_STAMP_ACKNOWLEDGE, alarm.stamp);
}

bool IsBufferReady(uint32_t eventType) {
    return eventType == PLX_EVENT_TYPE_BUFFER_READY_OLD || eventType == PLX_EVENT_TYPE_BUFFER_READY;
}

void Ended(const BACnetMessage_alarm& alarm) {
    LogDebugInfo("BACnet: Info, XDIDRIVER, StoreAlarm, ALARM_END from device inst %" PRIu32
                 ", object type %d, object inst %" PRIu32,
                 alarm.device, static_cast<int>(alarm.object.Type), alarm.object.InstNum);
    // Handled before the alert lookup, so the history transfer starts even when no alert is stored
    // for the object.
    if (IsBufferReady(alarm.eventType)) {
        LogDebugInfo("BACnet: Info, XDIDRIVER, buffer-ready event detected");
        auto reference = std::make_unique<PELORIX_DEV_OBJ_REFERENCE>();
        reference->ObjID = alarm.object;
        reference->DevPresent = 1;
        reference->Dev = {PLX_OBJ_DEVICE, alarm.device};
        // release() gives up ownership, so this function no longer frees the reference.
        DmqManager.StartHistoryTransfer(reference.release());
    }
    AlarmMap& map = Alarms();
    std::lock_guard hold(map.lock);
    const auto id = FindAlert(map, alarm.device, alarm.object);
    // Only an alert still in its start state is ended, so a repeated return to normal does not
    // stamp the end twice.
    if (!id || map.alerts[*id].transition != kTransitionStart)
        return;
    Stamp(*id, BRX_STAMP_END, alarm.stamp);
    // The entry stays in the map after its end, so an operator's later acknowledgement can still
    // be sent to the device.
    map.alerts[*id].transition = kTransitionNormal;
    LogDebugInfo("BACnet: Info, XDIDRIVER, StoreAlarm from device = %" PRIu32
                 ", Alarm id = %" PRIu32 " ended, alarm map size is %d",
                 alarm.device, *id, static_cast<int>(map.alerts.size()));
}

// Sends the host operator's acknowledgement to the device once.
void AcknowledgeToDevice(CBacGeneral& client, BACnetMessage_alarm& stored) {
    if (stored.acknowledged != 0)
        return;
    // The mark is set only on success, so after a failure the next acknowledged message for a
    // stored alert tries again.
    if (client.SendAcknowledgeAlarm(&stored)) {
        stored.acknowledged = 1;
        return;
    }
    char line[96];
    std::snprintf(line, sizeof line, "Alarm acknowledgment failure on device %d",
                  static_cast<int>(stored.device));
    client.LogErr(line);
}

} // namespace

// Sorts a notification by its transition into start, acknowledgement or end. The result is 0 in
// every case, also when the notification is ignored or the host call fails.
int StoreAlarm(CBacGeneral&, const BACnetMessage_alarm& alarm) {
    switch (alarm.transition) {
    case kTransitionStart:
        Start(alarm);
        break;
    case kTransitionAck:
        Acknowledged(alarm);
        break;
    case kTransitionNormal:
        // Without its conditional part a notification says nothing of the
        // state the object went to: it is not a return to normal.
        if (alarm.toState != kNoConditionalPart)
            Ended(alarm);
        break;
    default:
        break;
    }
    return 0;
}

void HandleAlertMessage(CBacGeneral& client, const BRX_MSG& message) {
    AlarmMap& map = Alarms();
    // Held to the end, since the iterator and the reference given to AcknowledgeToDevice point
    // into the map.
    std::lock_guard hold(map.lock);
    const auto it = map.alerts.find(message.id);
    if (it == map.alerts.end())
        return;
    const bool acknowledged = (message.flags & BRX_ALERT_FLAG_ACKNOWLEDGED) != 0;
    if (message.code == BRX_MSG_ALERT) {
        if (acknowledged)
            AcknowledgeToDevice(client, it->second);
        // An end reported by the host is recorded too, so a later end from the device finds the
        // alert no longer in its start state and stamps nothing.
        if ((message.flags & BRX_ALERT_FLAG_ENDED) != 0) {
            it->second.transition = kTransitionNormal;
            LogDebugInfo("BACnet: Info, XDIDRIVER, BRX_ALERT_MSG, Alarm id = %" PRIu32
                         " ended, alarm map size is %d",
                         message.id, static_cast<int>(map.alerts.size()));
        }
    } else if (message.code == BRX_MSG_ALERT_ERASED && acknowledged) {
        // The acknowledgement goes out before the erase, because it needs the stored notification.
        // One already sent is not repeated.
        AcknowledgeToDevice(client, it->second);
        map.alerts.erase(it);
        LogDebugInfo("BACnet: Info, XDIDRIVER, BRX_ALERT_LAST_MSG, Alarm id = %" PRIu32
                     " erased, alarm map size is %d",
                     message.id, static_cast<int>(map.alerts.size()));
    }
}

} // namespace xdi
