// Change-of-value notifications into the notification queue: one record for
// each value of a primitive kind with a number, one for each bit of a bit
// string, none for anything else.
#include "cov_intake.h"

#include "BacGeneral.h"
#include "client_numbers.h"
#include "contents_elements.h"

namespace brxlink {

namespace {

// The status flags an unconfirmed notification is read for.
constexpr DWORD kUnconfirmedBits = 4;
// A bit the string lacks is queued as 0.
constexpr double kMissingBit = 0.0;

void queue_bits(uint32_t device, const PELORIX_OBJECT_ID& object,
                const PELORIX_PROPERTY_VALUE& entry, bool everyBit) {
    const PELORIX_BIT_STRING* bits = PelorixGetContentsBitStrPtr(&entry.Value);
    if (bits == nullptr)
        return;
    const DWORD count = everyBit ? bits->BitCount : kUnconfirmedBits;
    for (DWORD bit = 0; bit < count; ++bit) {
        BacElementSelector select;
        select.first = static_cast<int32_t>(bit);
        double value = kMissingBit;
        CBacGeneral::GetPropertyValue(&entry.Value, entry.PropID, &select, entry.Index, &value);
        SaveMsgParam(device, object, entry.PropID, static_cast<int>(bit), value);
    }
}

void take_in(const void* info, bool everyBit) {
    const auto* notification = static_cast<const PELORIX_COV_NOTIF*>(info);
    if (notification == nullptr || (notification->Values == nullptr && notification->ValuesCount))
        return;
    const uint32_t device = notification->DeviceID.InstNum;
    for (DWORD i = 0; i < notification->ValuesCount; ++i) {
        const PELORIX_PROPERTY_VALUE& entry = notification->Values[i];
        if (entry.Value.Type == PELORIX_DT_BIT_STRING) {
            queue_bits(device, notification->ObjectID, entry, everyBit);
        } else if (HasNumber(entry.Value.Type)) {
            double value = 0;
            if (CBacGeneral::GetPropertyValue(&entry.Value, entry.PropID, nullptr, entry.Index,
                                              &value) == 0)
                SaveMsgParam(device, notification->ObjectID, entry.PropID, entry.Index, value);
        }
    }
    SetSingleEvent();
}

} // namespace

DWORD ConfirmedCovHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    take_in(info, true);
    PelorixSrvcResponse(handle);
    return kHookDone;
}

DWORD UnconfirmedCovHook(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    take_in(info, false);
    return kHookDone;
}

} // namespace brxlink
