// Scripted devices with trend logs for the history transfer's tests.
#include "scripted_trend_devices.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "HistoryRecords.h"
#include "plxenums.h"

namespace {

// Serves several scripted devices, each with trend logs, from one map that the test fills before
// the transfer runs. A handle is just kHandleBase plus the device instance, so instance 1200
// (0x4B0) becomes 0x100004B0 and DeviceOf can turn it back into a map lookup. Property reads pass
// through the base class's call record and script, while ReadRange keeps its own record under
// rangeLock_ and fails through rangeStatus. The devices map is read without a lock, so it must not
// change while calls are running.
constexpr uintptr_t kHandleBase = 0x10000000;

} // namespace

// The base keeps the handle of instance 0 from being null, which callers take to mean an unknown
// device.
PELORIX_HDEVICE CScriptedTrendDevices::HandleOf(uint32_t instance) {
    return reinterpret_cast<PELORIX_HDEVICE>(kHandleBase + instance);
}

// A handle below the base leaves instance untouched, so callers start it at 0. An unlisted device
// still gets its number stored, which lets the calls be recorded with it.
const ScriptedTrendDevice* CScriptedTrendDevices::DeviceOf(PELORIX_HDEVICE handle,
                                                           uint32_t& instance) const {
    const auto raw = reinterpret_cast<uintptr_t>(handle);
    if (raw < kHandleBase)
        return nullptr;
    instance = static_cast<uint32_t>(raw - kHandleBase);
    const auto found = devices.find(instance);
    return found == devices.end() ? nullptr : &found->second;
}

// Returns a copy made under the lock, so a test may look while transfer threads are still adding
// ranges.
std::vector<ScriptedRange> CScriptedTrendDevices::Ranges() const {
    std::lock_guard<std::mutex> hold(rangeLock_);
    return ranges_;
}

size_t CScriptedTrendDevices::VersionReads(uint32_t device) const {
    // This prefix must match the text that ReadProperty builds, device first and property second,
    // or the count silently drops to zero.
    return CallsStartingWith("ReadProperty " + std::to_string(device) + " " +
                             std::to_string(PLX_PROP_PROTOCOL_VERSION))
        .size();
}

PELORIX_HDEVICE CScriptedTrendDevices::GetDeviceHandle(uint32_t instance) {
    return devices.count(instance) != 0 ? HandleOf(instance) : nullptr;
}

bool CScriptedTrendDevices::GetBacDeviceInstNum(PELORIX_HDEVICE device, uint32_t* out) {
    uint32_t instance = 0;
    if (DeviceOf(device, instance) == nullptr || out == nullptr)
        return false;
    *out = instance;
    return true;
}

PELORIX_STATUS CScriptedTrendDevices::ReadProperty(PELORIX_HDEVICE handle,
                                                   const PELORIX_OBJECT_ID& object,
                                                   PELORIX_PROPERTY_ID property, int32_t,
                                                   PELORIX_PROPERTY_CONTENTS& value,
                                                   PELORIX_ERROR* error) {
    uint32_t instance = 0;
    const ScriptedTrendDevice* device = DeviceOf(handle, instance);
    // The call is recorded before the handle is checked, so reads with a bad handle show up in
    // Calls() too.
    const PELORIX_STATUS status =
        EnterCall("ReadProperty " + std::to_string(instance) + " " + std::to_string(property) +
                  " " + std::to_string(object.Type) + ":" + std::to_string(object.InstNum));
    if (status != PELORIX_STATUS_OK)
        return status;
    if (device == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    if (object.Type == PLX_OBJ_DEVICE && object.InstNum == instance) {
        // An unreadable version makes every read of the device object time out, whichever property
        // is asked for.
        if (!device->versionReadable)
            return PELORIX_STATUS_TIMEOUT;
        if (property == PLX_PROP_PROTOCOL_VERSION)
            return PutValue(value, PELORIX_DT_UNSIGNED, &device->version, sizeof device->version);
        if (property == PLX_PROP_PROTOCOL_REVISION)
            return PutValue(value, PELORIX_DT_UNSIGNED, &device->revision, sizeof device->revision);
        return RefuseRead(error);
    }
    // Of a trend log only the logged reference can be read; anything else is refused as for an
    // unknown object.
    const auto trend = device->trends.find(object.InstNum);
    if (object.Type != PLX_OBJ_TREND_LOG || trend == device->trends.end() ||
        property != PLX_PROP_LOG_DEVICE_OBJECT_PROPERTY || !trend->second.loggedReadable)
        return RefuseRead(error);
    return PutValue(value, PELORIX_DT_DEV_OBJ_PROP_REFERENCE, &trend->second.logged,
                    sizeof trend->second.logged);
}

PELORIX_STATUS
CScriptedTrendDevices::ReadRange(PELORIX_HDEVICE handle, const PELORIX_OBJECT_ID& object,
                                 PELORIX_PROPERTY_ID property, int32_t,
                                 const PELORIX_READ_RANGE_SPEC& spec, PELORIX_BIT_STRING*,
                                 PELORIX_PROPERTY_CONTENTS& items, PELORIX_ERROR* error) {
    uint32_t instance = 0;
    const ScriptedTrendDevice* device = DeviceOf(handle, instance);
    {
        // Recorded before the delay and any failure, so retries and failed requests count. The
        // block ends the lock before the sleep, so parallel requests don't wait for each other
        // here. This call does not go through EnterCall, so onCall can't fail it.
        std::lock_guard<std::mutex> hold(rangeLock_);
        ranges_.push_back({instance, object.InstNum, spec.RangeType, spec.Range.ByTime.RefTime,
                           spec.Range.ByTime.Count});
    }
    if (rangeDelay.count() > 0)
        std::this_thread::sleep_for(rangeDelay);
    // The scripted failure comes before the handle and object checks and so hits every request
    // alike.
    if (rangeStatus != PELORIX_STATUS_OK) {
        if (error != nullptr)
            *error = rangeError;
        return rangeStatus;
    }
    if (device == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    const auto trend = device->trends.find(object.InstNum);
    if (object.Type != PLX_OBJ_TREND_LOG || trend == device->trends.end() ||
        property != PLX_PROP_LOG_BUFFER || items.Type != PELORIX_DT_LOG_RECORD)
        return RefuseRead(error);
    const size_t room = items.BufferSize / sizeof(PELORIX_LOG_RECORD);
    const int32_t asked = spec.Range.ByTime.Count; // a copy: the record is packed
    // The smaller of the buffer's room and the count asked for; a negative count gives none. With
    // room for 4, asking for 10 yields 4 and asking for -5 yields 0.
    const size_t wanted = std::min<size_t>(room, static_cast<size_t>(std::max(asked, 0)));
    auto* out = static_cast<PELORIX_LOG_RECORD*>(items.Buffer);
    size_t count = 0;
    // With records at 10:00, 10:15 and 10:30, a reference of 10:15 and a count of 1, kNewer gives
    // 10:30, kFromReference 10:15 and kFirst 10:00. The records must be stored oldest first for
    // the count to cut off the latest ones.
    for (const PELORIX_LOG_RECORD& record : trend->second.records) {
        if (count == wanted)
            break;
        const int order = CompareDateTime(record.TimeStamp, spec.Range.ByTime.RefTime);
        const bool take =
            serve == Serve::kFirst || (serve == Serve::kNewer ? order > 0 : order >= 0);
        if (take)
            out[count++] = record;
    }
    // No match is a success with zero elements, not an error.
    items.ElementsNum = static_cast<WORD>(count);
    return PELORIX_STATUS_OK;
}

void CScriptedTrendDevices::GetObjLst(uint32_t instance, std::vector<PELORIX_OBJECT_ID>& out) {
    // Cleared first, so an unknown device gives an empty list rather than the caller's old
    // entries.
    out.clear();
    const auto found = devices.find(instance);
    if (found == devices.end())
        return;
    out.push_back(PELORIX_OBJECT_ID{PLX_OBJ_DEVICE, instance});
    for (const auto& [id, name] : found->second.dataObjects)
        out.push_back(id);
    for (const auto& [trend, unused] : found->second.trends)
        out.push_back(PELORIX_OBJECT_ID{PLX_OBJ_TREND_LOG, trend});
}

bool CScriptedTrendDevices::GetObjName(uint32_t instance, const PELORIX_OBJECT_ID& object,
                                       std::string& out) {
    const auto found = devices.find(instance);
    if (found == devices.end())
        return false;
    // Trend logs are named from the trends map alone; a trend log put in dataObjects would be
    // listed but not found here.
    if (object.Type == PLX_OBJ_TREND_LOG) {
        const auto trend = found->second.trends.find(object.InstNum);
        if (trend == found->second.trends.end())
            return false;
        out = trend->second.name;
        return true;
    }
    for (const auto& [id, name] : found->second.dataObjects)
        if (id.Type == object.Type && id.InstNum == object.InstNum) {
            out = name;
            return true;
        }
    return false;
}

void CScriptedTrendDevices::GetBacDeviceList(std::vector<PELORIX_HDEVICE>& out) {
    out.clear();
    for (const auto& [instance, device] : devices)
        out.push_back(HandleOf(instance));
}

PELORIX_LOG_RECORD ScriptedRecord(const PELORIX_DATE_TIME& stamp, uint32_t type, uint32_t raw) {
    // Zeroed first, so fields that are not set compare equal between records.
    PELORIX_LOG_RECORD record{};
    record.TimeStamp = stamp;
    record.Type = type;
    record.UnsignedValue = raw;
    return record;
}

PELORIX_LOG_RECORD ScriptedRealRecord(const PELORIX_DATE_TIME& stamp, double value) {
    PELORIX_LOG_RECORD record{};
    record.TimeStamp = stamp;
    record.Type = PELORIX_LOG_REAL;
    record.RealValue = value;
    return record;
}

PELORIX_DATE_TIME ScriptedStamp(uint16_t year, uint32_t month, uint8_t day, uint8_t hour,
                                uint8_t minute, uint8_t second, uint8_t hundredths) {
    // The day of the week is not set and stays 0.
    PELORIX_DATE_TIME stamp{};
    stamp.Date.Year = year;
    stamp.Date.Month = month;
    stamp.Date.DayOfMonth = day;
    stamp.Time.Hour = hour;
    stamp.Time.Minute = minute;
    stamp.Time.Second = second;
    stamp.Time.Hundredths = hundredths;
    return stamp;
}
