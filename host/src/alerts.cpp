// The host's alert table: starts, acknowledgements, ends and erasures, each
// change told to the clients that asked for alert messages.
#include <cstring>
#include <map>
#include <mutex>

#include "brx_sim.h"
#include "host_internal.h"

namespace {

// Keeps the alerts in a map keyed by id and guards it, the id counter and the switch that refuses
// starts with one mutex. Both starts pass through from_start, which copies the caller's texts into
// fixed fields, so no pointer to them is kept. Acknowledgements, ends and erasures alter the map
// under the lock, copy what the message needs into a Change and call deliver_alert only after
// releasing it. The alert mutex and the clients' mutex are therefore never held together here.
std::mutex g_alertsMutex;
std::map<uint32_t, BRX_SIM_ALERT> g_alerts;
uint32_t g_next_id = 1;
bool g_refuse = false;

// string::copy writes no terminator, so the zero is added by hand. bounded must return at most N -
// 1 characters, or that zero would land outside the field.
template <size_t N> void put(char (&field)[N], const char* text) {
    std::string s = brxsim::bounded(text, N - 1);
    s.copy(field, N - 1);
    field[s.size()] = '\0';
}

BRX_SIM_ALERT from_start(uint8_t client, const BRX_ALARM_START& s) {
    BRX_SIM_ALERT a{};
    a.client = client;
    put(a.family, s.family);
    put(a.text, s.text);
    put(a.helpFile, s.helpFile);
    a.severity = s.severity;
    a.targets = s.targets;
    a.zone = s.zone;
    a.attributes = s.attributes;
    a.startTime = s.startTime;
    a.milliseconds = s.milliseconds;
    a.value38 = s.value38;
    a.value40 = s.value40;
    a.actions = s.actions;
    a.accessList = s.accessList;
    a.value88 = s.value88;
    a.messaging = s.messaging;
    put(a.image, s.image);
    put(a.zoneName, s.zoneName);
    put(a.window, s.window);
    put(a.context, s.context);
    a.userFieldCount = s.userFieldCount;
    // Stops at the smaller of the given count and the array size. A null userFields copies nothing
    // and leaves the fields empty, as the record starts zeroed.
    for (uint16_t i = 0;
         s.userFields != nullptr && i < s.userFieldCount && i < BRX_ADE_USER_FIELD_COUNT; ++i)
        put(a.userFields[i], s.userFields[i]);
    return a;
}

// What one deliver_alert call needs, taken out of the table so that it outlives both the lock and
// the alert.
struct Change {
    bool changed;
    uint8_t flags;
    uint16_t severity, zone;
};

// Applies an acknowledgement or end; no message when the state was already set.
uint16_t stamp(uint32_t alertId, uint32_t action, Change* change) {
    // The caller must hold g_alertsMutex, because the iterator and the state pointer below reach
    // into the map.
    auto it = g_alerts.find(alertId);
    if (it == g_alerts.end())
        return BRX_ERR_NOT_FOUND;
    uint8_t* state = nullptr;
    if (action == BRX_STAMP_ACKNOWLEDGE)
        state = &it->second.acknowledged;
    else if (action == BRX_STAMP_END)
        state = &it->second.ended;
    else
        return BRX_ERR_PARAM;
    change->changed = *state == 0;
    *state = 1;
    // The action value itself goes out as the message's flags, so changing a stamp code also
    // changes what clients receive.
    change->flags = static_cast<uint8_t>(action);
    change->severity = it->second.severity;
    change->zone = it->second.zone;
    return BRX_OK;
}

// An erased alert counts as acknowledged, and as ended when it had not ended.
uint16_t erase(uint32_t alertId) {
    Change c{};
    {
        std::lock_guard lock(g_alertsMutex);
        auto it = g_alerts.find(alertId);
        if (it == g_alerts.end())
            return BRX_ERR_NOT_FOUND;
        c = {true,
             static_cast<uint8_t>(BRX_ALERT_FLAG_ACKNOWLEDGED |
                                  (it->second.ended != 0 ? 0 : BRX_ALERT_FLAG_ENDED)),
             it->second.severity, it->second.zone};
        // The erase invalidates the iterator, so severity, zone and flags have to be in c by now.
        g_alerts.erase(it);
    }
    brxsim::deliver_alert(BRX_MSG_ALERT_ERASED, alertId, c.flags, c.severity, c.zone);
    return BRX_OK;
}

// Goes on after a failed id and returns the last error. With ids 5, 99 and 6, where 99 is unknown,
// 5 and 6 are still stamped and the result is BRX_ERR_NOT_FOUND. An id listed twice gives one
// message, since the second pass finds the state already set.
uint16_t stamp_all(uint32_t count, const uint32_t* alertIds, uint32_t action) {
    if (count != 0 && alertIds == nullptr)
        return BRX_ERR_PARAM;
    uint16_t result = BRX_OK;
    for (uint32_t i = 0; i < count; ++i) {
        Change c{};
        uint16_t rc;
        {
            // Locked per id and released before delivery, so other threads may change the table
            // between two ids of one call.
            std::lock_guard lock(g_alertsMutex);
            rc = stamp(alertIds[i], action, &c);
        }
        if (rc != BRX_OK)
            result = rc;
        else if (c.changed)
            brxsim::deliver_alert(BRX_MSG_ALERT, alertIds[i], c.flags, c.severity, c.zone);
    }
    return result;
}

} // namespace

extern "C" {

// The one place an alert enters the table; both alarm starts end here.
uint16_t BrxSimStartAlarm(uint8_t id, const BRX_ALARM_START* start, int32_t extended,
                          uint32_t* alertId) {
    // A record shorter than this build's structure is refused, because from_start reads all its
    // fields; a longer one is accepted.
    if (start == nullptr || alertId == nullptr || start->size < sizeof *start)
        return BRX_ERR_PARAM;
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    BRX_SIM_ALERT a = from_start(id, *start);
    a.extended = extended != 0 ? 1 : 0;
    std::lock_guard lock(g_alertsMutex);
    // Checked before an id is drawn, so a refused start uses up no number and leaves alertId
    // untouched.
    if (g_refuse)
        return BRX_ERR_REFUSED;
    a.id = g_next_id++;
    g_alerts[a.id] = a;
    *alertId = a.id;
    return BRX_OK;
}

// Packs the separate arguments into a start record. The pointers in it are only borrowed, as
// BrxSimStartAlarm copies the texts before it returns.
uint16_t BrxStartAlarm(uint8_t id, const char* family, const char* text, uint16_t severity,
                       uint32_t targets, uint16_t zone, const char* helpFile, uint16_t attributes,
                       int64_t startTime, uint16_t milliseconds, uint16_t value38, uint16_t value40,
                       const BRX_ALARM_ACTIONS* actions, uint32_t accessList, uint32_t value88,
                       const BRX_ALARM_MESSAGING* messaging, const char* image,
                       const char* zoneName, uint16_t userFieldCount,
                       const char (*userFields)[BRX_ADE_USER_FIELD_SIZE], uint32_t* alertId) {
    BRX_ALARM_START s{};
    s.size = sizeof s;
    s.family = family;
    s.text = text;
    s.severity = severity;
    s.targets = targets;
    s.zone = zone;
    s.helpFile = helpFile;
    s.attributes = attributes;
    s.startTime = static_cast<uint32_t>(startTime);
    s.milliseconds = milliseconds;
    s.value38 = value38;
    s.value40 = value40;
    // Null actions or messaging leave the zeroed defaults of s in place.
    if (actions != nullptr)
        s.actions = *actions;
    s.accessList = accessList;
    s.value88 = value88;
    if (messaging != nullptr)
        s.messaging = *messaging;
    s.image = image;
    s.zoneName = zoneName;
    s.userFieldCount = userFieldCount;
    s.userFields = userFields;
    return BrxSimStartAlarm(id, &s, 0, alertId);
}

uint16_t BrxStampAlert(uint8_t id, uint32_t count, const uint32_t* alertIds, uint32_t action,
                       int64_t, uint16_t, uint32_t) {
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    return stamp_all(count, alertIds, action);
}

uint16_t BrxCancelAlarm(uint8_t id, uint32_t alertId) {
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    return erase(alertId);
}

uint16_t BrxSimStampAlert(uint32_t alertId, uint32_t action) {
    return stamp_all(1, &alertId, action);
}

uint16_t BrxSimEraseAlert(uint32_t alertId) {
    return erase(alertId);
}

void BrxSimRefuseAlarms(int32_t on) {
    std::lock_guard lock(g_alertsMutex);
    g_refuse = on != 0;
}

// The result is the table's size, not the number copied: with five alerts and max 3, the three
// lowest ids are copied and 5 is returned. Null alerts just asks for the size.
uint32_t BrxSimListAlerts(BRX_SIM_ALERT* alerts, uint32_t max) {
    std::lock_guard lock(g_alertsMutex);
    uint32_t i = 0;
    for (auto it = g_alerts.begin(); alerts != nullptr && it != g_alerts.end() && i < max; ++it)
        alerts[i++] = it->second;
    return static_cast<uint32_t>(g_alerts.size());
}

} // extern "C"
