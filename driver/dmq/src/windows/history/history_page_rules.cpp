// The History page's rules without widgets.
#include "HistoryPageRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

#include "brx_host.h"
#include "plxenums.h"

namespace {

// Supplies the History page with its lists, texts and device entries, and manages the subscription
// to its control tag. The functions keep no state between calls: device data comes through the
// protocol, tags through the host interface, and edits go straight into the settings record passed
// in. Device names are instances in decimal, so a name from KnownDeviceNames goes through
// DeviceInstanceOf before ObjectNamesOf can use it. A control tag's name is resolved to an id when
// it is subscribed, and that id is what must be handed back to cancel it.
constexpr size_t kLimitTextRead = 20;
// Modes for RqGateMsg: a tag subscribed with the first is released with the second, under the same
// client and id.
constexpr uint32_t kSubscribe = 1;
constexpr uint32_t kCancel = 2;

// The data objects a device's history can come from, in the order the list
// is filled.
constexpr std::array<PELORIX_OBJECT_TYPE, 8> kDataObjectTypes{
    PLX_OBJ_ANALOG_INPUT,     PLX_OBJ_ANALOG_OUTPUT,    PLX_OBJ_ANALOG_VALUE,
    PLX_OBJ_BINARY_INPUT,     PLX_OBJ_BINARY_OUTPUT,    PLX_OBJ_BINARY_VALUE,
    PLX_OBJ_MULTISTATE_INPUT, PLX_OBJ_MULTISTATE_OUTPUT};

// Forwards to the host runtime and holds no data, so one instance can serve every caller.
class RuntimeHost final : public IHistoryPageHost {
public:
    uint16_t GetGateCount(uint8_t client, uint32_t* idCount, uint32_t* liveCount) override {
        return BrxGetGateCount(client, idCount, liveCount, 0, 0);
    }
    uint16_t GetTagDef(uint8_t client, uint32_t tagId, BRX_TAG_DEF* def) override {
        return BrxGetTagDef(client, tagId, def);
    }
    uint16_t GetGateId(uint8_t client, const char* name, uint32_t* tagId) override {
        return BrxGetGateId(client, name, tagId);
    }
    uint16_t RqGateMsg(uint8_t client, uint32_t tagId, uint32_t mode) override {
        // The runtime takes a count and a pointer to ids; the pointer here is to the by-value
        // parameter, which lives just until this call returns.
        return BrxRqGateMsg(client, 1, &tagId, mode);
    }
};

// Appends to names in the order of objects, so repeated calls with different types build one list
// grouped by type.
void AddNamesOfType(IDmqProtocol& protocol, uint32_t device,
                    const std::vector<PELORIX_OBJECT_ID>& objects, uint32_t type,
                    std::vector<std::string>& names) {
    for (const PELORIX_OBJECT_ID& object : objects) {
        std::string name;
        // The type is tested first, so the protocol is asked for the names of matching objects
        // only.
        if (object.Type == type && protocol.GetObjName(device, object, name) && !name.empty())
            names.push_back(std::move(name));
    }
}

} // namespace

IHistoryPageHost& HostRuntimeHistoryPageHost() {
    // Built at the first call and kept until the program ends, so a stored pointer to it stays
    // valid while pages exist.
    static RuntimeHost host;
    return host;
}

namespace dmq::history {

// Stops at the first non-digit: "250 rec" gives 250, while " 250" gives 0 because of the leading
// space.
uint32_t ParseLimitText(const std::string& text) {
    const std::string head = text.substr(0, kLimitTextRead);
    uint64_t value = 0;
    for (char c : head) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit, so value never exceeds 32 bits before the next multiplication
        // and the 64-bit sum cannot wrap. "5000000000" gives 4294967295.
        if (value > std::numeric_limits<uint32_t>::max())
            return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(value);
}

std::string LimitUnitText(int kind) {
    if (kind == kByRecordCount)
        return "records";
    if (kind == kByTransferTime)
        return "seconds";
    return {};
}

std::string LastTransferText(const HistorySystemTime& time) {
    // Year 0 is how BAC_Hist.ini's missing or empty time reads: no transfer
    // has ended yet, so there is no time to show.
    if (time.year == 0)
        return {};
    char text[64];
    // Day and month come first, padded with zeros: 5 March 2024, 9:07:00 reads "05/03/2024
    // 09:07:00".
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", time.day, time.month,
                  time.year, time.hour, time.minute, time.second);
    return text;
}

std::vector<std::string> KnownDeviceNames(IDmqProtocol& protocol) {
    std::vector<PELORIX_HDEVICE> handles;
    protocol.GetBacDeviceList(handles);
    std::vector<std::string> names;
    for (PELORIX_HDEVICE handle : handles) {
        uint32_t instance = 0;
        if (protocol.GetBacDeviceInstNum(handle, &instance))
            names.push_back(std::to_string(instance));
    }
    // The order is that of text, not of numbers: "10" comes before "9". The sort must also precede
    // unique, which removes only neighbouring duplicates.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> ObjectNamesOf(IDmqProtocol& protocol, uint32_t device, int mode) {
    std::vector<std::string> names;
    // With no mode chosen (-1) the list is empty and the protocol is not asked.
    if (mode != kTrendObjects && mode != kDataObjects)
        return names;
    std::vector<PELORIX_OBJECT_ID> objects;
    protocol.GetObjLst(device, objects);
    if (mode == kTrendObjects) {
        AddNamesOfType(protocol, device, objects, PLX_OBJ_TREND_LOG, names);
        return names;
    }
    // The type is the outer loop, so analog inputs come first even when the device lists its
    // binary inputs before them.
    for (PELORIX_OBJECT_TYPE type : kDataObjectTypes)
        AddNamesOfType(protocol, device, objects, type, names);
    return names;
}

bool DeviceInstanceOf(const std::string& name, uint32_t& instance) {
    // Ten digits are enough for the largest 32-bit number and keep the sum below far from 64-bit
    // overflow. "4294967295" passes, "4294967296" fails the range check; on failure instance is
    // left untouched.
    if (name.empty() || name.size() > 10)
        return false;
    uint64_t value = 0;
    for (char c : name) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > std::numeric_limits<uint32_t>::max())
        return false;
    instance = static_cast<uint32_t>(value);
    return true;
}

bool SameName(const std::string& a, const std::string& b) {
    // The sizes must be compared first, since equal reads as many characters from b as a has. The
    // casts are needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Gives the first match as a pointer into settings.devices, so it must not be used after that
// entry is erased.
HistoryDeviceItem* FindEntry(HistorySettings& settings, const std::string& device) {
    for (HistoryDeviceItem& entry : settings.devices) {
        if (SameName(entry.deviceName, device))
            return &entry;
    }
    return nullptr;
}

HistoryDeviceItem& FindOrAddEntry(HistorySettings& settings, const std::string& device) {
    if (HistoryDeviceItem* entry = FindEntry(settings, device))
        return *entry;
    HistoryDeviceItem& added = settings.devices.emplace_back();
    added.deviceName = device;
    return added;
}

size_t DropUnknownEntries(HistorySettings& settings, const std::vector<std::string>& known) {
    const size_t before = settings.devices.size();
    // An empty known list matches nothing, so it removes every entry.
    std::erase_if(settings.devices, [&](const HistoryDeviceItem& entry) {
        return std::none_of(known.begin(), known.end(), [&](const std::string& name) {
            return SameName(name, entry.deviceName);
        });
    });
    return before - settings.devices.size();
}

ProgressView ProgressViewOf(const HistoryProgress& progress) {
    ProgressView view;
    // Without objects the percentage stays 0 and the division is skipped. The product is widened
    // to 64 bits first; 1 of 3 objects gives 33.
    if (progress.totalObjects != 0)
        view.percent = static_cast<int>(static_cast<uint64_t>(progress.objectsDone) * 100 /
                                        progress.totalObjects);
    view.text = "Device " + progress.currentDevice + "\nObject " + progress.currentObject;
    return view;
}

std::string EndOfTransferText(const HistoryProgress& progress) {
    if (progress.errorCount == 0)
        return "No error";
    char head[128];
    std::snprintf(head, sizeof head,
                  "%d error(s) occured\n(see log file for details)\n\nLast error:\n",
                  static_cast<int>(progress.errorCount));
    // The last error is joined outside the fixed buffer, so its length is not cut.
    return head + progress.lastError;
}

std::vector<std::string> DigitalTagNames(IHistoryPageHost& host, uint8_t client) {
    std::vector<std::string> names;
    uint32_t idCount = 0;
    uint32_t liveCount = 0;
    // Other failures fall through; if the call left idCount at 0, the walk below does nothing.
    if (host.GetGateCount(client, &idCount, &liveCount) == BRX_ERR_NO_TAG)
        return names;
    for (uint32_t tagId = 0; tagId < idCount; ++tagId) {
        BRX_TAG_DEF def{};
        def.size = sizeof def;
        const uint16_t answer = host.GetTagDef(client, tagId, &def);
        if (answer == BRX_ERR_NO_TAG)
            break;
        // With a host client a failing id is just skipped, so later tags are still listed.
        if (answer != BRX_OK) {
            if (client == kNoHostClient)
                break;
            continue;
        }
        // The length is bounded by the array, so a name that fills it without a terminating zero
        // is not read past its end.
        if (def.type == BRX_TYPE_DIGITAL)
            names.emplace_back(def.name, strnlen(def.name, sizeof def.name));
    }
    return names;
}

uint32_t SubscribeControlTag(IHistoryPageHost& host, uint8_t client, const std::string& name) {
    uint32_t tagId = 0;
    // Id 0 is a possible tag, as the walk in DigitalTagNames starts there, so failure is told by
    // kNoControlTag and not by 0.
    if (name.empty() || host.GetGateId(client, name.c_str(), &tagId) != BRX_OK)
        return kNoControlTag;
    host.RqGateMsg(client, tagId, kSubscribe);
    return tagId;
}

void CancelControlTag(IHistoryPageHost& host, uint8_t client, uint32_t storedId) {
    if (storedId != kNoControlTag)
        host.RqGateMsg(client, storedId, kCancel);
}

uint32_t ResubscribeControlTag(IHistoryPageHost& host, uint8_t client, uint32_t storedId,
                               const std::string& name) {
    // The cancel comes before the lookup, so the old subscription is dropped even when the new
    // name turns out to be unknown.
    CancelControlTag(host, client, storedId);
    if (name.empty())
        return storedId;
    return SubscribeControlTag(host, client, name);
}

} // namespace dmq::history
