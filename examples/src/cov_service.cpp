// SubscribeCOV and the COV notifications of the sample server.
#include "cov_service.h"

#include "osa.h"
#include "plxserver.h"
#include "plxserver_notifications.h"

namespace sample {

namespace {

// The library calls the hook and the confirmation procedure with fixed parameters, so both reach
// the sample's objects through these pointers. Neither is owned here.
CovSubscriptions* gTable = nullptr; // set once before the hook is installed
CovNotifier* gNotifier = nullptr;   // set with it

// Looks the object up anew on each use, so that no handle is kept across a restart of the library
// or the removal of an object. Callers take null to mean that the object is gone.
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
    // Added and Renewed both get the positive answer below. Nothing is sent from here: the entry
    // is stored with its initial notification due, and the next SendDueNotifications picks it up.
    const auto outcome =
        gTable->Subscribe(key, request.NotifType != 0, request.Lifetime, Clock::now());
    if (outcome == CovSubscriptions::Outcome::Full ||
        outcome == CovSubscriptions::Outcome::RequesterFull) {
        OSALogLimited(OSA_LOG_WARNING, "Sample: SubscribeCOV from %s refused: %s",
                      AddressText(key.subscriber).c_str(),
                      outcome == CovSubscriptions::Outcome::Full
                          ? "the subscription table is full"
                          : "the requester holds its share of the subscription table");
        return PelorixSrvcError(handle, PLX_ERR_CLASS_RESOURCES,
                                PLX_ERR_NO_SPACE_TO_ADD_LIST_ELEMENT);
    }
    return PelorixSrvcResponse(handle);
}

// Hook 10: the request is always kept and answered here.
DWORD subscribe_cov(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS*,
                    void* info) {
    const auto& request = *static_cast<const PELORIX_COV_CONTEXT*>(info);
    const SubscriptionKey key{*requester, request.ProcessID, request.ObjectID};
    PELORIX_STATUS s;
    // A cancellation is answered positively whether or not the table held the key.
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

// Collect calls this with the table locked, and a false, from a missing object or a failed read,
// ends the subscription.
bool read_monitored(const PELORIX_OBJECT_ID& id, PointValue* out) {
    const PELORIX_HOBJECT object = local_object(id);
    return object != nullptr && ReadPointValue(object, out);
}

// What says that the subscriber did not take the notification, as opposed
// to a failure of our own side (no link, no resources).
bool subscriber_failed(PELORIX_STATUS s) {
    // Everything not listed, success as well as a failure on our side, counts as not failed, and
    // the notifier then sets the subscriber's row of failures back to 0.
    switch (s) {
    case PELORIX_STATUS_TIMEOUT:
    case PELORIX_STATUS_SERVICE_TIMEOUT:
    case PELORIX_STATUS_TRANSACTION_ABORTED:
    case PELORIX_STATUS_BACNET_ERROR:
    case PELORIX_STATUS_BACNET_REJECT:
    case PELORIX_STATUS_BACNET_ABORT:
        return true;
    default:
        return false;
    }
}

// The answer to a confirmed notification, on the library's confirmation
// thread.
void notification_answered(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*,
                           PELORIX_STATUS status, PELORIX_ERROR*) {
    // If the answer comes before Start has stored the handle, this call waits for the notifier's
    // lock and then finds it.
    gNotifier->Answered(handle, subscriber_failed(status));
}

// Starts a confirmed notification; its answer goes to the notifier.
PELORIX_STATUS start_confirmed(const DueNotification& n, PELORIX_PROPERTY_VALUE* values,
                               DWORD count) {
    PELORIX_COV_NOTIF request{n.key.process_id, {PLX_OBJ_DEVICE, 0}, n.key.object,
                              n.time_remaining, values,           count};
    // The slot was taken when the notification was collected, so leaving before Start has to give
    // it back here.
    if (!PelorixGetDeviceInstNum(PelorixGetLocalDeviceHandle(), &request.DeviceID.InstNum)) {
        gNotifier->ReturnSlot(n.key.subscriber);
        return PELORIX_STATUS_ERROR;
    }
    PELORIX_STATUS s = PELORIX_STATUS_OK;
    // Start runs the lambda before it returns, so s holds the result of the send by the time it is
    // returned below. A failed send is turned into handle 0, on which Start releases the slot.
    gNotifier->Start(n.key.subscriber, [&] {
        DWORD handle = 0;
        s = PelorixConfCOVNotificationEx(
            nullptr, &n.key.subscriber, &request,
            reinterpret_cast<PelorixConfirmProc>(notification_answered), nullptr, &handle, nullptr);
        return s == PELORIX_STATUS_OK ? handle : 0;
    });
    return s;
}

// The object can vanish between Collect and this call; a confirmed notification then gives its
// slot back unsent. After start_confirmed fails, no slot is returned here, because each of its
// failing paths has done so already and a second return would free the slot of another
// notification.
void send(DueNotification& n) {
    const PELORIX_HOBJECT object = local_object(n.key.object);
    if (object == nullptr) {
        if (n.confirmed)
            gNotifier->ReturnSlot(n.key.subscriber);
        return;
    }
    auto values = NotificationValues(n.value);
    PELORIX_STATUS s;
    if (n.confirmed) {
        s = start_confirmed(n, values.data(), values.size());
    } else {
        s = PelorixUnconfCOVNotification(PelorixGetLocalDeviceHandle(), object, n.key.process_id,
                                         n.time_remaining, values.data(), values.size(),
                                         &n.key.subscriber);
    }
    if (s != PELORIX_STATUS_OK)
        OSALogLimited(OSA_LOG_WARNING,
                      "Sample: COV notification of object %u:%u to process %u failed (status %u)",
                      n.key.object.Type, n.key.object.InstNum, n.key.process_id,
                      static_cast<unsigned>(s));
}

} // namespace

// The pointers are stored before the hook is set, since a request may arrive as soon as it is.
// Each restart of the device calls this again with the same objects.
bool InstallCovHook(CovSubscriptions* table, CovNotifier* notifier) {
    gTable = table;
    gNotifier = notifier;
    return PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV, subscribe_cov) == PELORIX_STATUS_OK;
}

// Collect asks may_send with the table locked, so the order of locks is table, then notifier; the
// sends follow once the table is free again. A slot taken here is given back by the answer, by a
// failed start or by ReturnSlot. With 2 slots and three changed objects for one confirmed
// subscriber, two notifications go out now and the third stays due.
void SendDueNotifications(CovSubscriptions& table, CovNotifier& notifier, Clock::time_point now) {
    auto may_send = [&](const SubscriptionKey& key, bool confirmed) {
        return !confirmed || notifier.TakeSlot(key.subscriber);
    };
    for (DueNotification& n : table.Collect(now, read_monitored, may_send))
        send(n);
}

} // namespace sample
