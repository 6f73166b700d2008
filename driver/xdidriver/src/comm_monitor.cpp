/*
 * Watches whether devices answer and keeps alarms and subscriptions in step with that. CommMonitor
 * runs a pass over the known devices once per period; each pass sends a device to Answering or
 * Unreachable, which record the alert id and the disconnected mark in Monitored(). Those marks
 * carry over to the next pass and decide at the end which devices are still contacted when
 * subscriptions are cancelled.
 */
#include "comm_monitor.h"

#include <cinttypes>
#include <mutex>
#include <vector>

#include "BacGeneral.h"
#include "TagList.h"
#include "alarm_routing.h"
#include "commerr_alarm.h"
#include "driver_log.h"
#include "driver_state.h"
#include "driver_threads.h"
#include "monitor_state.h"
#include "period_clock.h"
#include "plxenums.h"

namespace xdi {

namespace {

constexpr int kDefaultPeriod = 60;

// A device that is operational but read-only still answers, so it raises no communication alarm.
bool Reachable(PELORIX_DEVICE_STATUS status) {
    return status == PLX_DEVICE_STATUS_OPERATIONAL ||
           status == PLX_DEVICE_STATUS_OPERATIONAL_READ_ONLY;
}

void MarkOffline(uint32_t device) {
    const CTagList* tags = State().tags;
    if (tags == nullptr)
        return;
    uint32_t count = 0;
    // The first call, without a buffer, asks for the number of tags, and the second fills the ids.
    // The count may differ by then, so the list is cut to what was filled and never grows past the
    // buffer.
    tags->GetDeviceCOVTagIds(device, nullptr, &count);
    std::vector<uint32_t> ids(count);
    tags->GetDeviceCOVTagIds(device, ids.data(), &count);
    ids.resize(std::min<size_t>(count, ids.size()));
    for (uint32_t id : ids)
        BrxSetGateFlag(State().hostClient, id, BRX_GATE_FLAG_OFFLINE, 1);
}

// Not answering: the alarm is raised once; while the host refuses it the
// next pass tries again. The device counts as disconnected whatever the
// outcome, so its return runs the connected handling.
void Unreachable(uint32_t device, MonitoredDevice entry) {
    // A stored alert id means the outage has been handled. Until the host accepts the alarm, each
    // pass repeats the steps below, the offline flags included.
    if (entry.alertId != MonitoredDevice::kNoAlert)
        return;
    uint32_t alertId = 0;
    if (RaiseCommErrAlarm(State().hostClient, device, &alertId) == BRX_OK)
        entry.alertId = alertId;
    entry.disconnected = 1;
    Monitored().Set(device, entry);
    LogDebugInfo("BACnet: Info, XDIDRIVER, Device %" PRIu32 " is disconnected", device);
    MarkOffline(device);
}

void Answering(CBacGeneral& client, uint32_t device, MonitoredDevice entry) {
    if (entry.alertId != MonitoredDevice::kNoAlert) {
        uint32_t alertId = entry.alertId;
        BrxStampAlert(State().hostClient, 1, &alertId, BRX_STAMP_END, 0, 0, 0);
        entry.alertId = MonitoredDevice::kNoAlert;
        // The entry is a copy, so the ended alert is written back here, before the longer
        // resubscription work.
        Monitored().Set(device, entry);
    }
    if (entry.disconnected == 0)
        return;
    LogDebugInfo("BACnet: Info, XDIDRIVER, Device %" PRIu32 " has been connected", device);
    client.COVsubscribeForDevice(device);
    CleanAndStartAlarms(client, device);
    client.SubscribeEventsFromDevice(device, true);
    // Cleared last, after values are subscribed, alerts are brought in line and events are
    // requested again.
    entry.disconnected = 0;
    Monitored().Set(device, entry);
}

void Pass(CBacGeneral& client) {
    std::vector<uint32_t> devices;
    client.GetDevLst(devices);
    // Held for the whole pass, so a discovery that takes the same lock waits until all devices are
    // checked.
    std::lock_guard hold(DiscoveryLock());
    for (uint32_t device : devices) {
        if (ShutdownRequested())
            return;
        if (Monitored().Insert(device))
            LogDebugInfo("BACnet: Info, XDIDRIVER, Device %" PRIu32
                         " has been inserted into monitoring map",
                         device);
        const PELORIX_DEVICE_STATUS status = client.CheckDeviceStatusByInst(device);
        // The status request can take a while; a result that arrives during shutdown is dropped,
        // so it raises no alarm.
        if (ShutdownRequested())
            return;
        if (Reachable(status))
            Answering(client, device, Monitored().Get(device));
        else
            Unreachable(device, Monitored().Get(device));
    }
}

// Devices the monitor found silent are skipped, so that the end does not
// wait for them; devices it never watched are tried.
bool MayAnswer(uint32_t device) {
    return !Monitored().Disconnected(device);
}

void CancelCovTags(CBacGeneral& client) {
    const CTagList* tags = State().tags;
    if (tags == nullptr)
        return;
    for (int32_t slot = 0; slot < tags->Count(); ++slot) {
        const auto entry = tags->GetEntry(slot);
        // Skips empty slots, tags without a COV subscription and devices marked as disconnected.
        if (!entry || !entry->IsCov() || !MayAnswer(entry->deviceInstance))
            continue;
        const PELORIX_OBJECT_ID object{entry->objectType, entry->objectInstance};
        const PELORIX_STATUS status =
            client.CovUnSubscribe(client.GetDeviceHandle(entry->deviceInstance), object,
                                  static_cast<PELORIX_PROPERTY_ID>(entry->property));
        if (status != PELORIX_STATUS_OK) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "COV: Cancellation of %s on device %" PRIu32 " failed, status %u",
                          entry->address.c_str(), entry->deviceInstance,
                          static_cast<unsigned>(status));
            client.LogErr(line);
        }
    }
}

void LeaveRecipientLists(CBacGeneral& client) {
    int count = 0;
    client.GetBacDeviceList(nullptr, &count);
    if (count <= 0)
        return;
    std::vector<PELORIX_HDEVICE> handles(static_cast<size_t>(count));
    client.GetBacDeviceList(handles.data(), &count);
    // The second call may report another count. A negative one becomes 0 and a larger one is
    // capped at the handles allocated: with room for 4, a count of 6 keeps 4.
    handles.resize(std::min<size_t>(static_cast<size_t>(std::max(count, 0)), handles.size()));
    for (PELORIX_HDEVICE handle : handles) {
        uint32_t device = 0;
        // Passing false undoes the registration that Answering makes with true.
        if (client.GetBacDeviceInstNum(handle, &device) && MayAnswer(device))
            client.SubscribeEventsFromDevice(device, false);
    }
}

} // namespace

void CancelSubscriptions(CBacGeneral& client) {
    CancelCovTags(client);
    LeaveRecipientLists(client);
}

void CommMonitor(CBacGeneral& client) {
    // Counted in calls of WaitSecond; zero or a negative setting gives 60.
    const int period = client.DeviceMonitorPeriod > 0 ? client.DeviceMonitorPeriod : kDefaultPeriod;
    BrxErr(kErrCode, "BACnet: Info, Communication Monitor started");
    Monitored().Clear();
    {
        std::lock_guard hold(DiscoveryLock());
        client.DiscoverDevices();
    }
    PeriodClock& clock = Clock();
    // Starts at the full period so that the first pass runs at once. With 60, another 60 waits
    // follow each pass, and the time of the pass itself comes on top.
    int waited = period;
    while (!ShutdownRequested()) {
        if (waited >= period) {
            Pass(client);
            waited = 0;
            continue;
        }
        // A true result ends the loop without waiting out the period, and the cancellation below
        // begins.
        if (clock.WaitSecond())
            break;
        ++waited;
    }
    CancelSubscriptions(client);
    BrxErr(kErrCode, "BACnet: Info, Communication Monitor finished");
    LogDebugInfo("BACnet: Info, XDIDRIVER, Communication Monitor service finished");
}

} // namespace xdi
