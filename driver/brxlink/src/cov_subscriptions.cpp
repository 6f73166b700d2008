// COV subscriptions of host tags: the subscription with the first value
// queued at once, its cancellation, and the process-wide list that renewals
// work through.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BacGeneral.h"
#include "client_containers.h"
#include "client_numbers.h"
#include "last_error_text.h"
#include "plxenums.h"

namespace {

// The value read right after subscribing is queued under this index.
constexpr int kFirstValueIndex = 0;
constexpr PELORIX_STATUS kFailed = PELORIX_STATUS_ERROR;

// Object types whose value and flags are subscribed with SubscribeCOV.
constexpr uint32_t kCovObjectTypes[] = {PLX_OBJ_ANALOG_INPUT,
                                        PLX_OBJ_ANALOG_OUTPUT,
                                        PLX_OBJ_ANALOG_VALUE,
                                        PLX_OBJ_BINARY_INPUT,
                                        PLX_OBJ_BINARY_OUTPUT,
                                        PLX_OBJ_BINARY_VALUE,
                                        PLX_OBJ_LOOP,
                                        PLX_OBJ_MULTISTATE_INPUT,
                                        PLX_OBJ_MULTISTATE_OUTPUT,
                                        PLX_OBJ_MULTISTATE_VALUE,
                                        PLX_OBJ_LIFE_SAFETY_POINT,
                                        PLX_OBJ_LIFE_SAFETY_ZONE,
                                        PLX_OBJ_PULSE_CONVERTER};

// Chooses between the two subscription services. The present value of an analog input goes through
// SubscribeCOV; another property of it, or an object type outside the list, goes through
// SubscribeCOVProp. Subscribing and cancelling both ask here, so a cancellation uses the same
// service as the subscription it ends.
bool whole_object_cov(const PELORIX_OBJECT_ID& object, PELORIX_PROPERTY_ID property) {
    return (property == PLX_PROP_PRESENT_VALUE || property == PLX_PROP_STATUS_FLAGS) &&
           std::find(std::begin(kCovObjectTypes), std::end(kCovObjectTypes), object.Type) !=
               std::end(kCovObjectTypes);
}

// The notification type is left out on purpose of identity: a confirmed and an unconfirmed entry
// for the same device, object and property count as one.
bool same_subscription(const COVsubscriptionInfo& a, const COVsubscriptionInfo& b) {
    return a.deviceInstance == b.deviceInstance && a.object.Type == b.object.Type &&
           a.object.InstNum == b.object.InstNum && a.property == b.property;
}

// Hands out a copy so that callers can send their requests without holding the lock, and so that
// additions made meanwhile do not disturb their loops.
std::vector<COVsubscriptionInfo> recorded() {
    brxlink::CovSubscriptions& list = brxlink::CovList();
    std::lock_guard<std::recursive_mutex> hold(list.lock);
    return list.entries;
}

} // namespace

// Sends the subscription, then reads the property once and queues the result, so the host has a
// value before the first notification arrives. It does not touch the recorded list;
// AddToCOVsubscriptionList does that separately.
PELORIX_STATUS CBacGeneral::COVsubscribe(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                         PELORIX_PROPERTY_ID property, COVTYPE type) {
    const BYTE confirmed = type == COV_CONFIRMED ? TRUE : FALSE;
    const auto process = static_cast<DWORD>(ProcessId);
    const auto lifetime = static_cast<DWORD>(CovLifetime);
    DWORD instance = 0;
    // The instance number serves the log lines and labels the queued value; the request itself
    // goes by the handle.
    PelorixGetDeviceInstNum(device, &instance);
    PELORIX_ERROR error{};
    PELORIX_STATUS status = PELORIX_STATUS_OK;
    char line[256];
    if (whole_object_cov(object, property)) {
        PELORIX_COV_CONTEXT request{};
        // A request that cannot be built is never sent. Only the error text is set here, as there
        // is no library status to pass to SetErrorStatus.
        if (!PelorixInitCOVSubscription(&request, process, &object, confirmed, lifetime)) {
            brxlink::SetLastErrorText("PelorixInitCOVSubscription failed");
            return kFailed;
        }
        status = PelorixSubscribeCOV(device, &request, &error);
        // The failure text is prepared before the status is looked at, because the two services
        // word it differently; it is logged only when the status is not OK.
        std::snprintf(line, sizeof line,
                      "SubscribeCOV failure on device=%d, objectType=%d, objectInst=%d",
                      static_cast<int>(instance), static_cast<int>(object.Type),
                      static_cast<int>(object.InstNum));
    } else {
        // A property subscription names what it watches, here the property as a whole and not one
        // array element.
        const PELORIX_PROP_REFERENCE monitored{property, brxlink::kWholeValue};
        PELORIX_COVP_INFO request{};
        if (!PelorixInitCOVPSubscription(&request, process, &object, confirmed, lifetime,
                                         &monitored)) {
            brxlink::SetLastErrorText("PelorixInitCOVPSubscription failed");
            return kFailed;
        }
        status = PelorixSubscribeCOVProp(device, &request, &error);
        std::snprintf(line, sizeof line,
                      "SubscribeCOVP failure on device=%d, objectType=%d, objectInst=%d, propId=%d",
                      static_cast<int>(instance), static_cast<int>(object.Type),
                      static_cast<int>(object.InstNum), static_cast<int>(property));
    }
    if (status != PELORIX_STATUS_OK) {
        LogErr(line);
        SetErrorStatus(status, &error);
        return status;
    }
    LogDebugInfo("BACnet: Info, BRXLINK, COV subscription succeed, deviceInstance = %d, "
                 "objectType = %d, objectInstance = %d",
                 static_cast<int>(instance), static_cast<int>(object.Type),
                 static_cast<int>(object.InstNum));
    double value = 0;
    // By now the device has accepted the subscription, so a status returned from here on tells of
    // the failed read and not of a refused subscription. Nothing is queued in that case.
    const int read = GetBacPropertyValue(device, object, property, nullptr, 0, &value);
    if (read != 0)
        return static_cast<PELORIX_STATUS>(read);
    SaveMsgParam(instance, object, property, kFirstValueIndex, value);
    LogDebugInfo("BACnet: Info, BRXLINK, COVsubscribe, Get value succeed, deviceInstance = %d, "
                 "objectType = %d, objectInstance = %d, objectPropertyId = %d",
                 static_cast<int>(instance), static_cast<int>(object.Type),
                 static_cast<int>(object.InstNum), static_cast<int>(property));
    return PELORIX_STATUS_OK;
}

// Builds the cancellation from the same process identifier, object and choice of service as
// COVsubscribe. ProcessId must therefore not change between the two calls, or the device will not
// find the subscription. The recorded list stays as it is.
PELORIX_STATUS CBacGeneral::CovUnSubscribe(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                           PELORIX_PROPERTY_ID property) {
    const auto process = static_cast<DWORD>(ProcessId);
    PELORIX_ERROR error{};
    PELORIX_STATUS status = PELORIX_STATUS_OK;
    if (whole_object_cov(object, property)) {
        PELORIX_COV_CONTEXT request{};
        if (!PelorixInitCOVCancellation(&request, process, &object)) {
            brxlink::SetLastErrorText("PelorixInitCOVCancellation failed");
            return kFailed;
        }
        status = PelorixSubscribeCOV(device, &request, &error);
    } else {
        const PELORIX_PROP_REFERENCE monitored{property, brxlink::kWholeValue};
        PELORIX_COVP_INFO request{};
        if (!PelorixInitCOVPCancellation(&request, process, &object, &monitored)) {
            brxlink::SetLastErrorText("PelorixInitCOVCancellation failed");
            return kFailed;
        }
        status = PelorixSubscribeCOVProp(device, &request, &error);
    }
    // Unlike in COVsubscribe, the status is recorded on success as well.
    SetErrorStatus(status, &error);
    return status;
}

// Records a subscription for later renewal without sending anything. TRUE comes back whether the
// entry was added or already there.
BYTE CBacGeneral::AddToCOVsubscriptionList(uint32_t device, const PELORIX_OBJECT_ID& object,
                                           PELORIX_PROPERTY_ID property, COVTYPE type) {
    const COVsubscriptionInfo entry{device, object, property, type};
    brxlink::CovSubscriptions& list = brxlink::CovList();
    std::lock_guard<std::recursive_mutex> hold(list.lock);
    // The search and the insertion share one lock, so two threads cannot both add the same entry.
    // The first entry wins: adding a point as unconfirmed after it was recorded as confirmed
    // leaves it confirmed.
    if (std::none_of(list.entries.begin(), list.entries.end(),
                     [&](const COVsubscriptionInfo& e) { return same_subscription(e, entry); }))
        list.entries.push_back(entry);
    return TRUE;
}

BYTE CBacGeneral::RemoveFromCOVsubscriptionList(uint32_t, const PELORIX_OBJECT_ID&,
                                                PELORIX_PROPERTY_ID) {
    return TRUE;
}

// Works in two calls: with null entries it reports how many are recorded; with a buffer, *count is
// its capacity on entry and the number copied on return.
BYTE CBacGeneral::GetCOVsubscriptionInfoList(COVsubscriptionInfo* entries, int* count) {
    if (count == nullptr)
        return TRUE;
    const std::vector<COVsubscriptionInfo> all = recorded();
    if (entries == nullptr) {
        *count = static_cast<int>(all.size());
        return TRUE;
    }
    // The capacity limits the copy, since the list may have grown after the count was asked for.
    // With 10 recorded and room for 4, 4 are copied; a negative capacity counts as 0.
    const size_t copied = std::min(all.size(), static_cast<size_t>(std::max(*count, 0)));
    std::copy_n(all.begin(), copied, entries);
    *count = static_cast<int>(copied);
    return TRUE;
}

// Renews the recorded subscriptions of one device. Results are not collected, so one refusal does
// not stop the rest, and each successful renewal also queues a fresh value.
BYTE CBacGeneral::COVsubscribeForDevice(uint32_t device) {
    const PELORIX_HDEVICE handle = GetDeviceHandle(device);
    for (const COVsubscriptionInfo& e : recorded())
        if (e.deviceInstance == device)
            COVsubscribe(handle, e.object, e.property, e.type);
    return TRUE;
}

BYTE CBacGeneral::COVunsubscribeFromDevice(uint32_t) {
    return TRUE;
}

BYTE CBacGeneral::COVsubscribeForEnabledDevices() {
    std::vector<PELORIX_HDEVICE> handles(kDeviceTableSize);
    // The count goes in as the table's capacity and is then taken as the number of handles, to
    // which the vector is cut.
    int count = static_cast<int>(handles.size());
    GetBacDeviceList(handles.data(), &count);
    handles.resize(static_cast<size_t>(std::max(count, 0)));
    for (const COVsubscriptionInfo& e : recorded())
        for (PELORIX_HDEVICE handle : handles) {
            // Entries keep the instance number and not a handle, so each handle is translated back
            // before it is compared. Entries whose device is not among the handles are passed
            // over.
            uint32_t instance = 0;
            if (GetBacDeviceInstNum(handle, &instance) && instance == e.deviceInstance)
                COVsubscribe(handle, e.object, e.property, e.type);
        }
    return TRUE;
}
