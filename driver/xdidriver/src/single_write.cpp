// The host's write of one tag: only property tags are writable. Present
// values of commandable objects are written at the priority their priority
// tag holds, or, for binary "PVP" tags, at the one the written value carries.
#include <cstdio>

#include "CommandableProperty.h"
#include "companion_tags.h"
#include "driver_log.h"
#include "driver_state.h"
#include "host_value.h"
#include "operations.h"
#include "plxenums.h"
#include "tag_operation.h"
#include "write_value_form.h"

namespace xdi {

namespace {

constexpr int32_t kPlainErrCode = 0;

constexpr int32_t kHighestPriority = 1;
constexpr int32_t kLowestPriority = 16;
// Priorities 101 to 116 relinquish the slot 100 below; 201 to 216 (PVP
// values) write active at the slot 200 below.
constexpr int32_t kRelinquishBase = 100;
constexpr int32_t kActiveBase = 200;
// 100 + 16 + 1 = 117, the first number past the relinquish range.
constexpr int32_t kFirstRefused = kRelinquishBase + kLowestPriority + 1;
constexpr uint32_t kInactive = 0;
constexpr uint32_t kActive = 1;

// Calendar date-list parts of a date range.
constexpr int32_t kRangeStart = 14;
constexpr int32_t kRangeEnd = 15;
constexpr int32_t kRangeDays = 16;

// True for the 16 numbers above the base: 1 to 16 for base 0, 101 to 116 for 100, 201 to 216 for
// 200.
bool InRange(int32_t v, int32_t base) {
    return v >= base + kHighestPriority && v <= base + kLowestPriority;
}

// The sub-property's presence is tested before its first number is read, so a present-value
// address without one is not a PVP tag.
bool IsPvpTag(const PropertyTag& tag) {
    return (tag.object.Type == PLX_OBJ_BINARY_OUTPUT || tag.object.Type == PLX_OBJ_BINARY_VALUE) &&
           tag.entry.property == PLX_PROP_PRESENT_VALUE && tag.entry.subProperty &&
           tag.entry.subProperty->first == 1;
}

// What a write will send. The priority stays 0 unless ChoosePriority sets it, and the value may be
// replaced before it is converted.
struct WriteRequest {
    int32_t priority = 0;
    HostValue value;
};

// The priority of a present-value write; false when the write is refused.
bool ChoosePriority(const HostTagAccess& host, const XDI_TAG_IO& io, const PropertyTag& tag,
                    WriteRequest* w) {
    int32_t p = ReadPriorityTag(host, io.address);
    // Negative numbers and those between the two ranges (17 to 100) fall back to 0 and the write
    // goes on, while 117 and above refuse it. 0 to 16 and 101 to 116 pass unchanged.
    if ((p > kLowestPriority && p <= kRelinquishBase) || p < 0) {
        BrxErr(kErrCode,
               "BACnet: Error, Failed to write data to %s the priority specified (%d) exceeds "
               "the values specified by standard. Using default priority",
               io.address, static_cast<int>(p));
        p = 0;
    } else if (p >= kFirstRefused) {
        BrxErr(kErrCode,
               "BACnet: Error, Failed to write data to %s the priority specified for "
               "cancellation (%d) exceeds the values specified by standard",
               io.address, static_cast<int>(p - kRelinquishBase));
        return false;
    }
    // A PVP value replaces the priority found above: 8 gives priority 108, which relinquishes slot
    // 8; 108 gives priority 8 with inactive; 208 gives priority 8 with active. Other values, such
    // as 0 or 17, are refused.
    if (IsPvpTag(tag)) {
        const int32_t v = SaturatedInt(w->value.number);
        if (InRange(v, 0)) {
            p = v + kRelinquishBase;
        } else if (InRange(v, kRelinquishBase)) {
            p = v - kRelinquishBase;
            w->value.number = kInactive;
        } else if (InRange(v, kActiveBase)) {
            p = v - kActiveBase;
            w->value.number = kActive;
        } else {
            BrxErr(kErrCode, "BACnet: Error, Failed to write data to %s: wrong value (%d)",
                   io.address, static_cast<int>(v));
            return false;
        }
    }
    w->priority = p;
    return true;
}

// A written priority tag of 101 to 116 relinquishes that slot at once and
// keeps the slot's number; any other value is only held for later writes.
int WritePriorityTag(CBacGeneral& client, const XDI_TAG_IO& io, const PropertyTag& tag,
                     const HostValue& value) {
    const int32_t m = SaturatedInt(value.number);
    // A value of 8 returns here without contacting the device; 108 goes on to relinquish slot 8.
    if (!InRange(m, kRelinquishBase))
        return kOk;
    PELORIX_ERROR error{};
    const PELORIX_STATUS status = client.WritePropertyNull(
        tag.device, tag.object, PLX_PROP_PRESENT_VALUE, -1, m - kRelinquishBase, &error);
    // The copy points to the same host buffer, so storing through it replaces 108 by 8 there. This
    // happens before the status is tested, so the buffer holds the slot number whether or not the
    // device accepted.
    XDI_TAG_IO slot = io;
    if (slot.tagType == BRX_TYPE_TEXT) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(m - kRelinquishBase));
        StoreText(slot, text);
    } else {
        StoreNumber(slot, m - kRelinquishBase);
    }
    if (status == PELORIX_STATUS_OK)
        return kOk;
    // The status is handed over before the error string is asked for, so that the logged line can
    // tell of this failure.
    client.SetErrorStatus(status, &error);
    BrxErr(kPlainErrCode, "%s", client.GetBacLastErrorString());
    return kFailed;
}

int WriteProperty(CBacGeneral& client, const CTagList& tags, const HostTagAccess& host,
                  const XDI_TAG_IO& io) {
    PropertyTag tag;
    if (!FindPropertyTag(client, tags, io, "Write", &tag))
        return kFailed;
    const std::optional<HostValue> value = TakeHostValue(io);
    if (!value)
        return kFailed;
    WriteRequest w;
    w.value = *value;
    const bool commandable = IsCommandableProperty(tag.object.Type, PLX_PROP_PRESENT_VALUE);
    // Has to run before the value is converted below, since a PVP value such as 208 becomes 1
    // here.
    if (commandable && tag.entry.property == PLX_PROP_PRESENT_VALUE &&
        !ChoosePriority(host, io, tag, &w))
        return kFailed;
    if (commandable && tag.entry.property == PLX_PROP_PRIORITY)
        return WritePriorityTag(client, io, tag, w.value);
    const BacElementSelector* selector = tag.Selector();
    if (tag.entry.property == PLX_PROP_DATE_LIST && selector != nullptr) {
        // Start and end of a range are accepted without sending anything. Writing 1 to the days
        // part sends what ReadDateRangeTags returns for this address, and any other number sends
        // 0.
        if (selector->second == kRangeStart || selector->second == kRangeEnd)
            return kOk;
        if (selector->second == kRangeDays) {
            w.value.isText = false;
            w.value.number =
                SaturatedInt(w.value.number) == 1 ? ReadDateRangeTags(host, io.address) : 0;
        }
    }
    // An empty result ends the write before anything reaches the device.
    const std::optional<WriteValue> out =
        WriteValue::From(w.value, WriteFormOf(tag.object.Type, tag.entry.property, selector));
    if (!out)
        return kFailed;
    const int status = client.PutBacPropertyValue(
        tag.device, tag.object, static_cast<PELORIX_PROPERTY_ID>(tag.entry.property), w.priority,
        selector, static_cast<int>(tag.entry.subPropertyCode), out->Data());
    if (status != kOk)
        BrxErr(kErrCode, "BACnet: Error, Failed to write data to %s err: %s", io.address,
               client.GetBacLastErrorString());
    return status;
}

} // namespace

int SingleWrite(XDI_CALL* call) {
    const auto* io = static_cast<const XDI_TAG_IO*>(call->data);
    // Started is asked before the context's client and tags are used below.
    if (io == nullptr || io->address == nullptr || !Started(call->context))
        return kFailed;
    if (io->parsed.kind != kPropertyTag) {
        LogDebugInfo("BACnet: Error, Write, this tag is read-only= %s", io->address);
        return kFailed;
    }
    auto& client = *static_cast<CBacGeneral*>(call->context->client);
    // Tells the companion-tag functions which host client and driver number to use when they read
    // the priority or date-range tags.
    const HostTagAccess host{call->context->hostClientId,
                             static_cast<uint8_t>(call->context->driverNumber)};
    return WriteProperty(client, *static_cast<CTagList*>(call->context->tags), host, *io);
}

} // namespace xdi
