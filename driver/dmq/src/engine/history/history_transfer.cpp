// One history transfer, step by step.
#include "history_transfer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "OdbcBackup.h"
#include "plxenums.h"
#include "trend_range.h"

namespace {

// Copies the records of BACnet trend logs into the host's history file, one configured device
// after another. Run opens the host and the stored positions, then takes the device entries
// through their objects: a name leads to a trend, the trend's logged reference to a host tag, and
// the records are read, filtered and written buffer by buffer. A timestamp serves as the cursor;
// an automatic run resumes from the stored one and stores where it stopped, while a manual run
// starts at its date range. The object lists and record buffers are members refilled per device,
// so devices must be handled one at a time.
constexpr const char* kClientName = "BACnetHistoryManager";
constexpr uint32_t kClientStopMs = 10000;
constexpr uint32_t kNoArrayIndex = 0xFFFFFFFF;

// The object types whose present-value a trend log of data objects logs.
constexpr std::array<uint32_t, 9> kDataObjectTypes{
    PLX_OBJ_ANALOG_INPUT,     PLX_OBJ_ANALOG_OUTPUT,     PLX_OBJ_ANALOG_VALUE,
    PLX_OBJ_BINARY_INPUT,     PLX_OBJ_BINARY_OUTPUT,     PLX_OBJ_BINARY_VALUE,
    PLX_OBJ_MULTISTATE_INPUT, PLX_OBJ_MULTISTATE_OUTPUT, PLX_OBJ_MULTISTATE_VALUE};

bool IsDataObject(uint32_t type) {
    return std::find(kDataObjectTypes.begin(), kDataObjectTypes.end(), type) !=
           kDataObjectTypes.end();
}

// Compares field by field, including whether a device is present, so a reference that leaves its
// device out does not equal one that names it. BuildObjects fills in the omitted device for this
// reason.
bool SameReference(const PELORIX_DEV_OBJ_PROP_REFERENCE& a,
                   const PELORIX_DEV_OBJ_PROP_REFERENCE& b) {
    return a.ObjID.Type == b.ObjID.Type && a.ObjID.InstNum == b.ObjID.InstNum &&
           a.PropID == b.PropID && a.Index == b.Index && a.DevPresent == b.DevPresent &&
           a.Dev.Type == b.Dev.Type && a.Dev.InstNum == b.Dev.InstNum;
}

// The entry's name as a device instance; none when it is not a number.
std::optional<uint32_t> EntryInstance(const std::string& name) {
    uint32_t instance = 0;
    // The whole name must be a decimal number that fits 32 bits: "120" gives 120, while "", "120a"
    // and "4294967296" give none.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), instance);
    if (error != std::errc() || end != name.data() + name.size())
        return std::nullopt;
    return instance;
}

template <typename Item>
Item* FindByName(const std::vector<std::unique_ptr<Item>>& items, const std::string& name) {
    // The first match wins when names repeat. The returned pointer is owned by the list and dies
    // when the list is cleared.
    for (const std::unique_ptr<Item>& item : items)
        if (item->name == name)
            return item.get();
    return nullptr;
}

} // namespace

CHistoryTransfer::CHistoryTransfer(CHistoryManager& manager, bool manual,
                                   const PELORIX_DEV_OBJ_REFERENCE* reference)
    : manager_(manager), protocol_(manager.protocol_), settings_(manager.settings_),
      manual_(manual), reference_(reference) {}

bool CHistoryTransfer::Active() const {
    // The null test must come before IsAlive, because client_ is empty until OpenHost succeeds.
    // The loops ask this between steps, so a cancel takes effect after the current request and not
    // during it.
    return !manager_.cancel_ && client_ != nullptr && client_->IsAlive();
}

void CHistoryTransfer::Run() {
    manager_.LogInfo("Start of transfer");
    if (manual_) {
        // Both bounds are resolved against the same moment, so two bounds relative to now cannot
        // drift apart.
        const time_t now = time(nullptr);
        start_ = HistoryBoundTime(settings_.start, now);
        end_ = HistoryBoundTime(settings_.end, now);
        if (CompareDateTime(start_, end_) >= 0) {
            manager_.LogError("Empty or invalid date range");
            return;
        }
        manager_.LogInfo("Using date range from " + FormatHistoryTime(start_) + " to " +
                         FormatHistoryTime(end_));
    }
    // A failed opening has already cleaned up after itself. Returning here leaves the stored
    // positions and the last transfer time untouched.
    if (!OpenHost())
        return;
    positions_.emplace(CHistoryManager::kIniPath);
    BuildDevices();
    for (const HistoryDeviceItem& entry : settings_.devices) {
        if (!Active())
            break;
        TransferDevice(entry);
    }
    // Flushed before the positions are saved, so that a stored position is not put down ahead of
    // the records it stands for.
    file_.Flush();
    if (manager_.cancel_)
        manager_.LogError("Transfer aborted");
    const auto now = std::chrono::system_clock::now();
    // Only the part below one second is kept: 1700000000123 ms since the epoch gives 123.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    const HistorySystemTime last = LocalSystemTime(std::chrono::system_clock::to_time_t(now),
                                                   static_cast<uint16_t>(milliseconds));
    manager_.SetLastTransferTime(last);
    // A time whose year is 0 still goes to the manager but is kept out of the file, where the
    // earlier entry stays.
    if (last.year != 0)
        positions_->WriteLastTransferTime(last);
    positions_->Save();
    manager_.LogInfo("End of transfer");
    CloseHost();
}

bool CHistoryTransfer::OpenHost() {
    client_ = std::make_unique<CHostClient>(kClientName);
    if (!client_->Connect()) {
        manager_.LogError("Brelix connection failure");
        client_.reset();
        return false;
    }
    // Zeroed first: the host's answer is not examined, and a failed call must
    // leave no station name rather than whatever the memory held.
    BRX_STATION_CFG station;
    std::memset(&station, 0, sizeof station);
    client_->GetLocalStationCfg(&station);
    stationName_.assign(station.stationName,
                        strnlen(station.stationName, sizeof station.stationName));
    client_->StartThread();
    // The history file works through the connected client, so it opens last. On failure the steps
    // are undone in reverse: thread, connection, then the object, which makes Active false again.
    if (!file_.Open(*client_, BRX_HIST_WRITE, nullptr)) {
        manager_.LogError("YFQ open failure");
        client_->StopThread(kClientStopMs);
        client_->Disconnect();
        client_.reset();
        return false;
    }
    return true;
}

void CHistoryTransfer::CloseHost() {
    // The file goes first because it was opened on this client; the thread is stopped before the
    // connection is dropped.
    file_.Close();
    client_->StopThread(kClientStopMs);
    client_->Disconnect();
}

void CHistoryTransfer::BuildDevices() {
    devices_.clear();
    std::vector<PELORIX_HDEVICE> handles;
    protocol_.GetBacDeviceList(handles);
    for (PELORIX_HDEVICE handle : handles) {
        auto device = std::make_unique<CHistoryDevice>();
        device->handle = handle;
        uint32_t instance = 0;
        // A device without a known instance stays in the list with an unset name. TransferDevice
        // refuses an empty entry name before searching, so such a device is not picked by
        // accident.
        if (protocol_.GetBacDeviceInstNum(handle, &instance)) {
            device->instance = instance;
            device->name = std::to_string(instance);
        }
        devices_.push_back(std::move(device));
    }
}

void CHistoryTransfer::TransferDevice(const HistoryDeviceItem& entry) {
    const std::string& name = entry.deviceName;
    manager_.LogInfo("Transfer for device " + name);
    if (reference_ != nullptr) {
        const uint32_t referenced = reference_->Dev.InstNum; // a copy: the record is packed
        // An entry name that is not a number yields no instance, which differs from any number, so
        // that entry is skipped too when a reference is given.
        if (EntryInstance(name) != referenced)
            return;
    }
    if (entry.objectNames.empty()) {
        manager_.LogInfo("Nothing to do on device " + name);
        return;
    }
    CHistoryDevice* device = name.empty() ? nullptr : FindByName(devices_, name);
    if (device == nullptr) {
        manager_.LogError("Device not found: " + name);
        return;
    }
    if (entry.force2001 != 0)
        device->protocolState = CHistoryDevice::kForced2001;
    // Replaces the object and trend lists of the previous device. The new items point to this
    // device, which devices_ keeps alive for the whole run.
    BuildObjects(*device);

    DeviceRun run;
    run.entry = &entry;
    run.device = device;
    run.start = std::chrono::steady_clock::now();
    const bool byRecords =
        entry.limitSession != 0 && entry.limitKind == HistoryDeviceItem::kByRecordCount;
    if (byRecords && entry.limit == 0) {
        // Asking for no record would read nothing forever; the limit is
        // reached before the first request.
        manager_.LogError("Record count limit reached for device " + name);
        return;
    }
    uint32_t n = manager_.bufferSize_;
    // With a buffer of 100 and a record limit of 30, requests are sized for 30 records. A limit of
    // 500 leaves the size at 100.
    if (byRecords && entry.limit < n)
        n = entry.limit;
    logRecords_.assign(n, PELORIX_LOG_RECORD{});
    // As long as the read buffer, since WriteRecords may keep every record of a full read.
    hostRecords_.assign(n, BRX_HIST_REC{});
    for (const std::string& object : entry.objectNames) {
        if (run.stop || !Active())
            break;
        TransferObject(run, object);
    }
    logRecords_.clear();
    hostRecords_.clear();
}

void CHistoryTransfer::BuildObjects(CHistoryDevice& device) {
    // Sorts the device's objects into data objects and trend logs, dropping other types. For a
    // trend log it also asks the device which property is logged, as FindTrend needs that to get
    // from a data object to its trend.
    objects_.clear();
    trends_.clear();
    std::vector<PELORIX_OBJECT_ID> ids;
    protocol_.GetObjLst(device.instance, ids);
    for (const PELORIX_OBJECT_ID& id : ids) {
        if (id.Type != PLX_OBJ_TREND_LOG && !IsDataObject(id.Type))
            continue;
        std::string name;
        if (!protocol_.GetObjName(device.instance, id, name))
            name.clear();
        if (IsDataObject(id.Type)) {
            objects_.push_back(std::make_unique<CHistoryObject>(&device, id, name));
            continue;
        }
        auto trend = std::make_unique<CHistoryTrend>(&device, id, name);
        PELORIX_DEV_OBJ_PROP_REFERENCE logged{};
        PELORIX_PROPERTY_CONTENTS contents{};
        PELORIX_ERROR error{};
        // The contents are bound to the local reference first, so the read has somewhere to put
        // its value. The type is checked last, because a successful read of another type would not
        // be a reference. If any step fails, the trend is still listed, without a logged reference
        // taken from the device.
        if (protocol_.InitContentsToBuf(&contents, &logged, sizeof logged) &&
            protocol_.ReadProperty(device.handle, id, PLX_PROP_LOG_DEVICE_OBJECT_PROPERTY,
                                   kDmqWholeProperty, contents, &error) == PELORIX_STATUS_OK &&
            contents.Type == PELORIX_DT_DEV_OBJ_PROP_REFERENCE) {
            // A trend may log an object of its own device without naming the device. On device 100
            // such a reference becomes one to device 100, the form that FindTrend and the tag
            // lookup work with.
            if (logged.DevPresent == 0) {
                logged.DevPresent = 1;
                logged.Dev = PELORIX_OBJECT_ID{PLX_OBJ_DEVICE, device.instance};
            }
            trend->logged = logged;
        }
        trends_.push_back(std::move(trend));
    }
}

CHistoryTrend* CHistoryTransfer::FindTrend(const DeviceRun& run, const std::string& name) {
    // In trend mode the configured name is the trend log's own name. Otherwise it names a data
    // object, and the trend is found through what it logs.
    if (run.entry->definitionMode == HistoryDeviceItem::kTrendObjects) {
        CHistoryTrend* trend = FindByName(trends_, name);
        if (trend == nullptr) {
            manager_.LogError("Trend object not found (" + name + ")");
            return nullptr;
        }
        if (!trend->IsValid()) {
            manager_.LogError("No valid log tag address for trend (" + name + ")");
            return nullptr;
        }
        return trend;
    }
    const CHistoryObject* object = FindByName(objects_, name);
    if (object == nullptr) {
        manager_.LogError("Data object not found (" + name + ")");
        return nullptr;
    }
    // Builds the reference a trend must hold to log this object: the present value, no array index
    // and an explicit device. The index 0xFFFFFFFF becomes -1 in the signed field. When several
    // trends log the same object, the first in the device's list is taken.
    PELORIX_DEV_OBJ_PROP_REFERENCE wanted{};
    wanted.ObjID = object->objectId;
    wanted.PropID = PLX_PROP_PRESENT_VALUE;
    wanted.Index = static_cast<int32_t>(kNoArrayIndex);
    wanted.DevPresent = 1;
    wanted.Dev = PELORIX_OBJECT_ID{PLX_OBJ_DEVICE, run.device->instance};
    for (const std::unique_ptr<CHistoryTrend>& trend : trends_)
        if (SameReference(trend->logged, wanted))
            return trend.get();
    manager_.LogError("No corresponding trend for (" + name + ")");
    return nullptr;
}

std::optional<CHistoryTransfer::HostTag>
CHistoryTransfer::FindHostTag(const std::string& address,
                              const PELORIX_DEV_OBJ_PROP_REFERENCE& logged) {
    HostTag tag;
    if (manager_.tags_ == nullptr || !manager_.tags_->FindTagId(logged, tag.id)) {
        manager_.LogError("No corresponding tag for " + address);
        return std::nullopt;
    }
    BRX_TAG_DEF definition;
    std::memset(&definition, 0, sizeof definition);
    // Set after the zeroing, which would otherwise wipe it, and before the call that receives the
    // structure.
    definition.size = sizeof definition;
    if (!client_->GetTagDef(tag.id, &definition)) {
        manager_.LogError("Fail to read tag definition for tag " + std::to_string(tag.id));
        return std::nullopt;
    }
    tag.name.assign(definition.name, strnlen(definition.name, sizeof definition.name));
    tag.odbc = (definition.loggers & BRX_TAG_ODBC_LOGGED) != 0;
    if (!stationName_.empty()) {
        tag.name = stationName_ + ":" + tag.name;
        // With a station name the tag is looked up again under its full name, for instance
        // "ST1:Temp" for station ST1 and tag Temp, and that id replaces the first one. Later
        // queries and records use the replaced id.
        if (!client_->GetGateId(tag.name.c_str(), &tag.id)) {
            manager_.LogError("Fail to get tag id with station name for " + tag.name);
            return std::nullopt;
        }
    }
    manager_.LogInfo("Using tag name " + tag.name);
    if (definition.history != 0)
        manager_.LogError("Brelix history is already enabled for " + tag.name);
    return tag;
}

bool CHistoryTransfer::AlreadyInHistory(const HostTag& tag) {
    BRX_HIST_QUERY query;
    std::memset(&query, 0, sizeof query);
    query.tagId = tag.id;
    query.from = LocalSecondsSince1970(start_);
    query.to = LocalSecondsSince1970(end_);
    CHistoryFile reader;
    bool found = false;
    // One record in the range is enough to refuse the transfer, so the reader asks for just one.
    // If the history cannot be opened or read, the answer is false and the transfer goes on.
    if (reader.Open(*client_, BRX_HIST_READ, &query)) {
        BRX_HIST_REC record;
        uint32_t count = 1;
        found = reader.Read(&count, &record) && count >= 1;
    }
    reader.Close();
    if (found)
        manager_.LogError("Data duplication risk. Transfer skipped for " + tag.name);
    return found;
}

void CHistoryTransfer::TransferObject(DeviceRun& run, const std::string& name) {
    manager_.LogInfo("Transfer for object " + name);
    manager_.ObjectTaken(run.entry->deviceName, name);
    const CHistoryTrend* trend = FindTrend(run, name);
    if (trend == nullptr)
        return;
    // The instance compared is that of the trend log itself, not of the object it logs, so the
    // trend has to be resolved first.
    if (reference_ != nullptr && reference_->ObjID.InstNum != trend->objectId.InstNum)
        return;
    const std::string address = protocol_.PrintDevObjPropReference(trend->logged);
    manager_.LogInfo("Using tag address " + address);
    const std::optional<HostTag> tag = FindHostTag(address, trend->logged);
    if (!tag)
        return;
    PELORIX_DATE_TIME position{};
    if (manual_) {
        if (AlreadyInHistory(*tag))
            return;
        position = start_;
    } else {
        position = positions_->Read(run.device->instance, trend->name);
        manager_.LogInfo("Starting at " + FormatHistoryTime(position));
    }
    ReadTrend(run, *trend, *tag, position);
    if (!manual_) {
        // Stored even when ReadTrend ended on an error: the position then stands at the last
        // buffer that was written, and the next automatic run continues from there.
        positions_->Write(run.device->instance, trend->name, position);
        manager_.LogInfo("Stopping at " + FormatHistoryTime(position));
    }
}

void CHistoryTransfer::ReadTrend(DeviceRun& run, const CHistoryTrend& trend, const HostTag& tag,
                                 PELORIX_DATE_TIME& position) {
    // Each round asks for records from position on, writes the newer ones and moves position to
    // the last timestamp. From 10:00, a buffer of 10:00, 10:05 and 10:10 writes two records and
    // moves to 10:10. If the next read brings only 10:10, nothing is written and the loop ends.
    while (!run.stop && Active()) {
        uint32_t count = 0;
        PELORIX_ERROR error{};
        const PELORIX_STATUS status = ReadTrendRecords(protocol_, *run.device, trend.objectId,
                                                       position, logRecords_, count, error);
        if (status != PELORIX_STATUS_OK) {
            manager_.LogError("Error reading trend " + trend.name + ": " +
                              RequestFailureText(protocol_, status, error));
            return;
        }
        manager_.LogInfo("Reading " + std::to_string(count) + " records from trend " + trend.name);
        if (count == 0)
            return;
        // Position is moved only after the write succeeded; moving it earlier would skip these
        // records in the next run.
        if (!WriteRecords(count, tag, position)) {
            manager_.LogError("Error writing to YFQ for " + tag.name);
            return;
        }
        const PELORIX_DATE_TIME last = logRecords_[count - 1].TimeStamp;
        // Without progress the same request would be repeated endlessly, so an equal or older last
        // timestamp ends the trend.
        if (CompareDateTime(last, position) <= 0) {
            manager_.LogInfo("Next buffer position is before current position " + trend.name);
            return;
        }
        position = last;
        // The comparison is strict, so a buffer that ends exactly at the upper bound is followed
        // by another read.
        if (manual_ && CompareDateTime(position, end_) > 0) {
            manager_.LogInfo("Upper date range limit reached for trend " + trend.name);
            return;
        }
        CheckLimits(run, count);
    }
}

bool CHistoryTransfer::WriteRecords(uint32_t count, const HostTag& tag,
                                    const PELORIX_DATE_TIME& position) {
    // A device may return a record stamped exactly at the reference time
    // (or older ones); those are in the history already.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const PELORIX_DATE_TIME stamp = logRecords_[i].TimeStamp;
        if (CompareDateTime(stamp, position) > 0)
            hostRecords_[kept++] = ToHostRecord(logRecords_[i], tag.id);
    }
    // Having nothing new is no failure; the caller sees from the last timestamp whether to go on.
    if (kept == 0)
        return true;
    if (!file_.Write(kept, hostRecords_.data()))
        return false;
    // The backup follows a successful write and gets only the kept records. Its outcome does not
    // change the result.
    if (tag.odbc)
        BackUpHistoryRecords(hostRecords_.data(), kept, tag.name);
    return true;
}

void CHistoryTransfer::CheckLimits(DeviceRun& run, uint32_t count) {
    const HistoryDeviceItem& entry = *run.entry;
    if (entry.limitSession == 0)
        return;
    if (entry.limitKind == HistoryDeviceItem::kByTransferTime) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - run.start)
                                 .count();
        // Whole seconds count, so 59.9 seconds do not yet reach a limit of 60. The steady clock
        // keeps changes of the system time out of the measure.
        if (seconds >= static_cast<int64_t>(entry.limit)) {
            manager_.LogError("Time limit reached for device " + entry.deviceName);
            run.stop = true;
        }
        return;
    }
    // Counts records read, including those dropped as old, over all objects of the device. The
    // check follows a whole buffer: with a limit of 500 and buffers of 200, the total goes 200,
    // 400, 600 and the run stops at 600.
    run.records += count;
    if (run.records >= entry.limit) {
        manager_.LogError("Record count limit reached for device " + entry.deviceName);
        run.stop = true;
    }
}
