// SubscribeCOV and the COV notifications of the sample server.
#include "cov_service.h"

#include "osa.h"
#include "plxserver.h"
#include "plxserver_notifications.h"

namespace sample {

namespace {

// BACnet error classes and codes of the answers below.

CovSubscriptions* gTable = nullptr; // set once before the hook is installed

PELORIX_HOBJECT local_object(const PELORIX_OBJECT_ID& id) {
    return PelorixObjectIDToHandle(PelorixGetLocalDeviceHandle(), &id);
}

// The answer to a subscription (not a cancellation) of the key.
PELORIX_STATUS answer_subscription(DWORD handle, const SubscriptionKey& key,
                                   const PELORIX_COV_CONTEXT& request) {
    const PELORIX_HOBJECT object = local_object(key.object);
    if (object == nullptr)
        return PelorixSrvcError(handle, PLX_ERR_CLASS_OBJECT, PLX_ERR_UNKNOWN_OBJECT);
    if (CovDatatype(key.object.Type) == PELORIX_DT_NULL)
        return PelorixSrvcError(handle, PLX_ERR_CLASS_OBJECT,
                                PLX_ERR_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED);
    const auto outcome =
        gTable->Subscribe(key, request.NotifType != 0, request.Lifetime, Clock::now());
    if (outcome == CovSubscriptions::Outcome::Full)
        return PelorixSrvcError(handle, PLX_ERR_CLASS_RESOURCES,
                                PLX_ERR_NO_SPACE_TO_ADD_LIST_ELEMENT);
    return PelorixSrvcResponse(handle);
}

// Hook 10: the request is always kept and answered here.
DWORD subscribe_cov(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS*,
                    void* info) {
    const auto& request = *static_cast<const PELORIX_COV_CONTEXT*>(info);
    const SubscriptionKey key{*requester, request.ProcessID, request.ObjectID};
    PELORIX_STATUS s;
    if (request.Subscription == 0) {
        gTable->Cancel(key);
        s = PelorixSrvcResponse(handle);
    } else {
        s = answer_subscription(handle, key, request);
    }
    if (s != PELORIX_STATUS_OK)
        OSALogLimited(OSA_LOG_WARNING, "Sample: SubscribeCOV not answered (status %u)",
                      static_cast<unsigned>(s));
    return 0;
}

bool read_monitored(const PELORIX_OBJECT_ID& id, PointValue* out) {
    const PELORIX_HOBJECT object = local_object(id);
    return object != nullptr && ReadPointValue(object, out);
}

void send(DueNotification& n) {
    const PELORIX_HOBJECT object = local_object(n.key.object);
    if (object == nullptr)
        return;
    auto values = NotificationValues(n.value);
    const PELORIX_HDEVICE device = PelorixGetLocalDeviceHandle();
    PELORIX_STATUS s;
    if (n.confirmed) {
        PELORIX_ERROR error{};
        s = PelorixConfCOVNotification(device, object, n.key.process_id, n.time_remaining,
                                       values.data(), values.size(), &n.key.subscriber, &error);
    } else {
        s = PelorixUnconfCOVNotification(device, object, n.key.process_id, n.time_remaining,
                                         values.data(), values.size(), &n.key.subscriber);
    }
    if (s != PELORIX_STATUS_OK)
        OSALogLimited(OSA_LOG_WARNING,
                      "Sample: COV notification of object %u:%u to process %u failed (status %u)",
                      n.key.object.Type, n.key.object.InstNum, n.key.process_id,
                      static_cast<unsigned>(s));
}

} // namespace

bool InstallCovHook(CovSubscriptions* table) {
    gTable = table;
    return PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV, subscribe_cov) == PELORIX_STATUS_OK;
}

void SendDueNotifications(CovSubscriptions& table, Clock::time_point now) {
    for (DueNotification& n : table.Collect(now, read_monitored))
        send(n);
}

} // namespace sample
