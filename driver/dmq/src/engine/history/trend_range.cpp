// The ReadRange requests of the history transfer.
#include "trend_range.h"

#include <algorithm>
#include <cstring>

#include "plxenums.h"

namespace {

// A device of protocol 1 revision 4 or later knows the newer by-time form.
constexpr uint32_t kNewerVersion = 2;
// Revisions count only within version 1; a higher version qualifies whatever its revision.
constexpr uint32_t kFirstVersion = 1;
constexpr uint32_t kNewerRevision = 4;

// Reads one number from the device's own device object. contents is bound to the local number, and
// value is assigned only after every check has passed, so a failure leaves the caller's variable
// as it was.
bool ReadDeviceUnsigned(IDmqProtocol& protocol, const CHistoryDevice& device,
                        PELORIX_PROPERTY_ID property, uint32_t& value) {
    uint32_t number = 0;
    PELORIX_PROPERTY_CONTENTS contents{};
    if (!protocol.InitContentsToBuf(&contents, &number, sizeof number))
        return false;
    PELORIX_ERROR error{};
    const PELORIX_OBJECT_ID object{PLX_OBJ_DEVICE, device.instance};
    // The type is checked as well as the status, because the buffer's bytes mean an unsigned
    // number only for that type.
    if (protocol.ReadProperty(device.handle, object, property, kDmqWholeProperty, contents,
                              &error) != PELORIX_STATUS_OK ||
        contents.Type != PELORIX_DT_UNSIGNED)
        return false;
    value = number;
    return true;
}

void DecideProtocolState(IDmqProtocol& protocol, CHistoryDevice& device) {
    // A state already decided spares the two property reads.
    if (device.protocolState != CHistoryDevice::kUndecided)
        return;
    uint32_t version = 0;
    uint32_t revision = 0;
    if (!ReadDeviceUnsigned(protocol, device, PLX_PROP_PROTOCOL_VERSION, version) ||
        !ReadDeviceUnsigned(protocol, device, PLX_PROP_PROTOCOL_REVISION, revision))
        return;
    // Version 1 revision 4 and version 2 revision 0 both pass; version 1 revision 3 does not.
    if (version >= kNewerVersion || (version == kFirstVersion && revision >= kNewerRevision))
        device.protocolState = CHistoryDevice::kNewerRange;
}

} // namespace

// The caller sizes records before the call, since that size sets both the request and the buffer
// limit. count is cleared first, so a failed request reports no records.
PELORIX_STATUS ReadTrendRecords(IDmqProtocol& protocol, CHistoryDevice& device,
                                const PELORIX_OBJECT_ID& trend, const PELORIX_DATE_TIME& position,
                                std::vector<PELORIX_LOG_RECORD>& records, uint32_t& count,
                                PELORIX_ERROR& error) {
    count = 0;
    DecideProtocolState(protocol, device);
    PELORIX_READ_RANGE_SPEC spec{};
    // A device still undecided gets the older by-time form.
    spec.RangeType = device.protocolState == CHistoryDevice::kNewerRange ? PELORIX_RANGE_BY_TIME2
                                                                         : PELORIX_RANGE_BY_TIME;
    spec.Range.ByTime.RefTime = position;
    // A positive count asks for records after the reference time; a negative one would ask for
    // those before it.
    spec.Range.ByTime.Count = static_cast<int32_t>(records.size());
    // Clears what an earlier request left in a reused buffer. This needs PELORIX_LOG_RECORD to
    // stay a plain structure that can be zeroed bytewise.
    std::memset(records.data(), 0, records.size() * sizeof(PELORIX_LOG_RECORD));
    PELORIX_PROPERTY_CONTENTS items{};
    items.Type = PELORIX_DT_LOG_RECORD;
    items.Buffer = records.data();
    // The buffer size is in bytes, while ByTime.Count above is in records.
    items.BufferSize = static_cast<DWORD>(records.size() * sizeof(PELORIX_LOG_RECORD));
    items.ElementsNum = 0;
    PELORIX_BIT_STRING flags{};
    error = PELORIX_ERROR{};
    const PELORIX_STATUS status = protocol.ReadRange(
        device.handle, trend, PLX_PROP_LOG_BUFFER, kDmqWholeProperty, spec, &flags, items, &error);
    if (status == PELORIX_STATUS_OK)
        count = std::min<uint32_t>(items.ElementsNum, static_cast<uint32_t>(records.size()));
    return status;
}

std::string RequestFailureText(IDmqProtocol& protocol, PELORIX_STATUS status,
                               const PELORIX_ERROR& error) {
    std::string text = std::string(protocol.GetStatusString(status)) + " (" +
                       std::to_string(static_cast<int>(status)) + ")";
    const char* detail = nullptr;
    uint32_t code = 0;
    // The status tells which field of error applies, so the text and the number are taken from the
    // same one.
    switch (status) {
    case PELORIX_STATUS_BACNET_ERROR:
        detail = protocol.GetErrorCodeString(error);
        code = error.ErrorCode;
        break;
    case PELORIX_STATUS_BACNET_REJECT:
        detail = protocol.GetRejectReasonString(error);
        code = error.RejectReason;
        break;
    case PELORIX_STATUS_BACNET_ABORT:
        detail = protocol.GetAbortReasonString(error);
        code = error.AbortReason;
        break;
    default:
        // Other statuses carry no detail, so this returns before the null detail could be
        // appended.
        return text;
    }
    return text + " - " + detail + " (" + std::to_string(static_cast<int>(code)) + ")";
}
