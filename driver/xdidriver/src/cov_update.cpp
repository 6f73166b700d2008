/*
 * Carries one changed value from a BACnet record to the host tags that match its device, object,
 * property and index. For each tag the value is encoded as raw bits for the tag's format,
 * converted by the host with BrxCook and then stored. A failure at one tag is skipped or logged,
 * and the remaining tags still get their update.
 */
#include "cov_update.h"

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "TagList.h"
#include "driver_log.h"
#include "driver_state.h"
#include "saturated.h"

namespace xdi {

namespace {

constexpr uint32_t kStoreMode = 2;
constexpr unsigned kHostWordShift = 16;
constexpr uint32_t kLowWord = 0xFFFF;

// The names go to %s, where a null pointer would be undefined behaviour.
const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

} // namespace

std::optional<uint32_t> RawValue(uint32_t format, double value) {
    switch (format) {
    case BRX_TYPE_INT16:
    case BRX_TYPE_UINT16:
    case BRX_TYPE_DIGITAL: {
        const auto whole = static_cast<uint32_t>(Saturated<int32_t>(value));
        // -2 becomes 0xFFFE0000. Saturation works at 32 bits, not 16, so 70000 wraps to 4464 and
        // gives 0x11700000.
        return (whole & kLowWord) << kHostWordShift;
    }
    case BRX_TYPE_FLOAT: {
        const float f = std::isnan(value) ? 0.0f : static_cast<float>(value);
        uint32_t bits = 0;
        // Copies the bit pattern rather than converting the number: 1.5 becomes 0x3FC00000.
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    case BRX_TYPE_INT32:
        return static_cast<uint32_t>(Saturated<int32_t>(value));
    case BRX_TYPE_UINT32:
        // Negative values saturate to 0 here, whereas the signed case above keeps the bits of -1
        // as 0xFFFFFFFF.
        return Saturated<uint32_t>(value);
    default:
        return std::nullopt;
    }
}

void CovUpdate(const CTagList& tags, const BACnetMessage_value& record) {
    const char* type = OrEmpty(GetObjTypeAbbrev(static_cast<int32_t>(record.object.Type)));
    const char* property = OrEmpty(GetPropAbbrev(record.property));
    const int device = static_cast<int>(record.device);
    const int objectType = static_cast<int>(record.object.Type);
    const int instance = static_cast<int>(record.object.InstNum);
    const int propertyId = static_cast<int>(record.property);
    LogDebugInfo("BACnet: Info, XDIDRIVER, COV update, %d.%s.%d.%s (%d.%d.%d.%d), subproperty = %d",
                 device, type, instance, property, device, objectType, instance, propertyId,
                 record.index);
    uint32_t count = 0;
    const auto index = static_cast<uint32_t>(record.index);
    // The first call, without a buffer, only obtains the count that sizes the buffer for the
    // second.
    tags.GetCOVTagIds(record.device, record.object, record.property, index, nullptr, &count);
    std::vector<uint32_t> ids(count);
    tags.GetCOVTagIds(record.device, record.object, record.property, index, ids.data(), &count);
    // The count may differ after the second call, so the smaller of count and buffer size is used;
    // no id beyond the buffer is read.
    ids.resize(std::min<size_t>(count, ids.size()));
    const uint8_t host = State().hostClient;
    for (uint32_t id : ids) {
        LogDebugInfo("BACnet: Info, XDIDRIVER, Found Tag Id = %" PRIu32
                     " for COV update, %d.%s.%d.%s (%d.%d.%d.%d), subproperty = %d",
                     id, device, type, instance, property, device, objectType, instance, propertyId,
                     record.index);
        uint32_t format = 0;
        if (BrxGetGateFormat(host, id, &format) != BRX_OK) {
            BrxErr(kErrCode,
                   "BACnet: Error, Could not get tag %d format info during unsolicitied update",
                   static_cast<int>(id));
            continue;
        }
        const auto raw = RawValue(format, record.value);
        // A format without a raw form is passed over without a message, and its tag keeps its
        // value.
        if (!raw)
            continue;
        double cooked = 0;
        // The store is attempted only after a successful conversion, so the initial 0 in cooked
        // does not reach the tag when BrxCook fails.
        if (BrxCook(host, id, *raw, &cooked) != BRX_OK ||
            BrxPutGateVal(host, id, kStoreMode, cooked, 0, 0) != BRX_OK)
            BrxErr(kErrCode, "BACnet: Error, Could not update tag %d during unsolicitied update",
                   static_cast<int>(id));
    }
}

} // namespace xdi
