// CleanAndStartAlarms: the alerts of a device brought in line with its
// objects' event states after a communication failure.
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <mutex>
#include <vector>

#include "BacGeneral.h"
#include "alarm_map.h"
#include "alarm_routing.h"
#include "driver_state.h"
#include "driver_threads.h"
#include "plxenums.h"

namespace xdi {

namespace {

// Array index for the properties that are read without naming an element.
constexpr int32_t kNoIndex = -1;
// Element 1 of event-time-stamps: the time of the last to-offnormal transition.
constexpr int32_t kToOffnormal = 1;
// Used for object types outside the table in EventTypeOf and for an event enrollment whose own
// event type cannot be read.
constexpr uint32_t kEventTypeFallback = 12;

// Tested before any property is read, so objects of other types cost no request to the device.
bool ReportsEvents(uint32_t type) {
    switch (type) {
    case PLX_OBJ_ANALOG_INPUT:
    case PLX_OBJ_ANALOG_OUTPUT:
    case PLX_OBJ_ANALOG_VALUE:
    case PLX_OBJ_BINARY_INPUT:
    case PLX_OBJ_BINARY_OUTPUT:
    case PLX_OBJ_BINARY_VALUE:
    case PLX_OBJ_EVENT_ENROLLMENT:
    case PLX_OBJ_LOOP:
    case PLX_OBJ_MULTISTATE_INPUT:
    case PLX_OBJ_MULTISTATE_OUTPUT:
    case PLX_OBJ_MULTISTATE_VALUE:
    case PLX_OBJ_TREND_LOG:
    case PLX_OBJ_LIFE_SAFETY_POINT:
    case PLX_OBJ_LIFE_SAFETY_ZONE:
    case PLX_OBJ_ACCUMULATOR:
    case PLX_OBJ_PULSE_CONVERTER:
        return true;
    default:
        return false;
    }
}

// An object in any other state stays out of the fresh list, and a start alert still stored for it
// is then cancelled as stale.
bool OffNormal(uint32_t state) {
    return state == PLX_EVENT_STATE_OFFNORMAL || state == PLX_EVENT_STATE_HIGH_LIMIT ||
           state == PLX_EVENT_STATE_LOW_LIMIT;
}

// The event type an object's intrinsic reporting uses.
uint32_t EventTypeOf(uint32_t objectType) {
    switch (objectType) {
    case PLX_OBJ_ANALOG_INPUT:
    case PLX_OBJ_ANALOG_OUTPUT:
    case PLX_OBJ_ANALOG_VALUE:
    case PLX_OBJ_PULSE_CONVERTER:
        return PLX_EVENT_TYPE_OUT_OF_RANGE;
    case PLX_OBJ_BINARY_INPUT:
    case PLX_OBJ_BINARY_VALUE:
    case PLX_OBJ_MULTISTATE_INPUT:
    case PLX_OBJ_MULTISTATE_VALUE:
        return PLX_EVENT_TYPE_CHANGE_OF_STATE;
    case PLX_OBJ_BINARY_OUTPUT:
    case PLX_OBJ_MULTISTATE_OUTPUT:
        return PLX_EVENT_TYPE_COMMAND_FAILURE;
    case PLX_OBJ_LOOP:
        return PLX_EVENT_TYPE_FLOATING_LIMIT;
    case PLX_OBJ_TREND_LOG:
        return PLX_EVENT_TYPE_BUFFER_READY;
    case PLX_OBJ_LIFE_SAFETY_POINT:
    case PLX_OBJ_LIFE_SAFETY_ZONE:
        return PLX_EVENT_TYPE_CHANGE_OF_LIFE_SAFETY;
    case PLX_OBJ_ACCUMULATOR:
        return PLX_EVENT_TYPE_UNSIGNED_RANGE;
    default:
        return kEventTypeFallback;
    }
}

// Binds a client and a device handle so that a read names just the object and the property. It
// keeps a reference to the client and must not outlive it.
class DeviceReader {
public:
    DeviceReader(CBacGeneral& client, PELORIX_HDEVICE handle) : client_(client), handle_(handle) {}

    // The size of T goes along as the buffer size, so T has to match the property's value:
    // uint32_t for the numbers and enumerations read here, the time stamp structure for a stamp.
    // The error detail is dropped; callers see false and choose their own default.
    template <typename T>
    bool Read(const PELORIX_OBJECT_ID& object, uint32_t property, int32_t index, T& out) {
        PELORIX_ERROR error{};
        return client_.ReadProperty(handle_, object, static_cast<PELORIX_PROPERTY_ID>(property),
                                    index, &out, static_cast<int>(sizeof out),
                                    &error) == PELORIX_STATUS_OK;
    }
    CBacGeneral& client() { return client_; }
    PELORIX_HDEVICE handle() const { return handle_; }

private:
    CBacGeneral& client_;
    PELORIX_HDEVICE handle_;
};

// strncpy adds no terminator when the text fills the space, so the last byte is set by hand. The
// size must be at least 1.
void Copy(char* into, size_t size, const char* text) {
    std::strncpy(into, text, size - 1);
    into[size - 1] = '\0';
}

// The alarm record of an object still off-normal, as its notification class
// would have reported it.
BACnetMessage_alarm AlarmOf(DeviceReader& reader, uint32_t device, const PELORIX_OBJECT_ID& object,
                            const PELORIX_OBJECT_ID& klass) {
    BACnetMessage_alarm alarm{};
    alarm.process = reader.client().GetProcessId();
    alarm.device = device;
    alarm.object = object;
    alarm.transition = kTransitionStart;
    // Priority is an array of three; element 1 is the to-offnormal priority.
    uint32_t priority = 0;
    // A class whose priority cannot be read gives priority 0; the alarm is still reported.
    alarm.priority = reader.Read(klass, PLX_PROP_PRIORITY, kToOffnormal, priority) ? priority : 0;
    uint32_t eventType = kEventTypeFallback;
    if (object.Type == PLX_OBJ_EVENT_ENROLLMENT) {
        // An event enrollment carries its event type as a property, while the other objects get
        // theirs from the table by object type.
        if (!reader.Read(object, PLX_PROP_EVENT_TYPE, kNoIndex, eventType))
            eventType = kEventTypeFallback;
    } else {
        eventType = EventTypeOf(object.Type);
    }
    alarm.eventType = eventType;
    uint32_t state = PLX_EVENT_STATE_OFFNORMAL;
    // The state is read again for the record, which keeps a high limit apart from a low limit. If
    // that read fails, plain off-normal is entered.
    alarm.toState = reader.Read(object, PLX_PROP_EVENT_STATE, kNoIndex, state)
                        ? static_cast<int32_t>(state)
                        : static_cast<int32_t>(PLX_EVENT_STATE_OFFNORMAL);
    if (!reader.Read(object, PLX_PROP_EVENT_TIME_STAMPS, kToOffnormal, alarm.stamp))
        CBacGeneral::InitTimeStamp(&alarm.stamp);
    // The name has to be settled before the description, which falls back to it when it is
    // unreadable or empty.
    if (!reader.client().GetObjectName(reader.handle(), object, alarm.name, sizeof alarm.name))
        Copy(alarm.name, sizeof alarm.name, "<error reading object name>");
    if (!reader.client().GetObjectDesc(reader.handle(), object, alarm.description,
                                       sizeof alarm.description) ||
        alarm.description[0] == '\0')
        Copy(alarm.description, sizeof alarm.description, alarm.name);
    return alarm;
}

std::vector<BACnetMessage_alarm> OffNormalObjects(CBacGeneral& client, uint32_t device,
                                                  PELORIX_HDEVICE handle) {
    std::vector<PELORIX_OBJECT_ID> objects;
    client.GetObjLst(device, objects);
    std::vector<BACnetMessage_alarm> alarms;
    DeviceReader reader(client, handle);
    for (const PELORIX_OBJECT_ID& object : objects) {
        // Shutdown can cut the list short. The caller asks for shutdown again before each cancel
        // and each store, so alerts missing from a partial list are not cancelled while the
        // request stands.
        if (ShutdownRequested())
            break;
        uint32_t state = 0;
        uint32_t klassNumber = 0;
        // The tests run from cheap to costly and stop at the first failure: the type needs no
        // read, and the notification class is read just for objects that are off-normal.
        if (!ReportsEvents(object.Type) ||
            !reader.Read(object, PLX_PROP_EVENT_STATE, kNoIndex, state) || !OffNormal(state) ||
            !reader.Read(object, PLX_PROP_NOTIFICATION_CLASS, kNoIndex, klassNumber))
            continue;
        // The class is looked up among the device's own objects. An object naming class 5 yields
        // an alarm if the list holds a notification class with instance 5, and none otherwise.
        for (const PELORIX_OBJECT_ID& klass : objects)
            if (klass.Type == PLX_OBJ_NOTIFICATION_CLASS && klass.InstNum == klassNumber)
                alarms.push_back(AlarmOf(reader, device, object, klass));
    }
    return alarms;
}

bool SameObject(const PELORIX_OBJECT_ID& a, const PELORIX_OBJECT_ID& b) {
    return a.Type == b.Type && a.InstNum == b.InstNum;
}

} // namespace

// Compares the alerts stored for the device with the objects that are off-normal now. If A and B
// have stored alerts and B and C are off-normal, A is cancelled, B keeps its alert and C gets a
// new one.
void CleanAndStartAlarms(CBacGeneral& client, uint32_t device) {
    const PELORIX_HDEVICE handle = client.GetDeviceHandle(device);
    if (handle == nullptr)
        return;
    // The device is read before the map is locked, so slow answers do not hold up other users of
    // the alarm map.
    std::vector<BACnetMessage_alarm> fresh = OffNormalObjects(client, device, handle);
    AlarmMap& map = Alarms();
    std::lock_guard hold(map.lock);
    // Ids are collected first and erased in a second loop, because erasing an element inside the
    // range loop would invalidate its iterator.
    std::vector<uint32_t> stale;
    for (const auto& [id, stored] : map.alerts) {
        // Alerts of other devices and records that are not start transitions are left as they are.
        if (stored.device != device || stored.transition != kTransitionStart)
            continue;
        const auto still = std::find_if(fresh.begin(), fresh.end(), [&](const auto& a) {
            return SameObject(a.object, stored.object);
        });
        // A matched object already has its alert, so it leaves the fresh list and is not stored
        // twice.
        if (still == fresh.end())
            stale.push_back(id);
        else
            fresh.erase(still);
    }
    for (uint32_t id : stale) {
        if (ShutdownRequested())
            return;
        // Copied because the log line below still needs the object after the map entry is gone.
        const BACnetMessage_alarm gone = map.alerts[id];
        BrxCancelAlarm(State().hostClient, id);
        map.alerts.erase(id);
        LogDebugInfo("BACnet: Info, XDIDRIVER, CleanAndStartAlarms, Alarm id = %" PRIu32
                     " from device = %" PRIu32 ", objectType = %d, objectInstance = %d erased, "
                     "alarm map size is %d",
                     id, device, static_cast<int>(gone.object.Type),
                     static_cast<int>(gone.object.InstNum), static_cast<int>(map.alerts.size()));
    }
    // What is left in the list has no stored alert. StoreAlarm is called with map.lock still held.
    for (const BACnetMessage_alarm& alarm : fresh) {
        if (ShutdownRequested())
            return;
        StoreAlarm(client, alarm);
    }
}

} // namespace xdi
