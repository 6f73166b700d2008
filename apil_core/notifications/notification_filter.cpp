// Notifications to the hooks, and the core's table of the services it
// handles itself.
#include "notification_filter.h"

#include "core_state.h"
#include "notification_handlers.h"
#include "osa.h"

namespace {

// Carries a received COV or event notification from its encoded request to the application's hook.
// The service choice selects one of four small adapters, which bind the notification kind; the
// kind's decoder then yields a record headed by an ApilHookHead, which this code frees unless the
// request is held. A confirmed notification ends in a result code, with any Error or Reject
// written over the request buffer. An unconfirmed one has no answer, so its failures end silently.
constexpr uint8_t kEnumeratedTag = 0x91;

uint32_t reject(TL_BUFFER* request, uint8_t reason) {
    request->data[0] = reason;
    request->length = 1;
    return HIGH_REQ_REJECT;
}

// Writes class and code as two one-octet enumerated values over the request: class 2 with code 5
// becomes 91 02 91 05. The buffer must have room for four octets.
uint32_t error(TL_BUFFER* request, uint8_t cls, uint8_t code) {
    const uint8_t answer[4] = {kEnumeratedTag, cls, kEnumeratedTag, code};
    for (int i = 0; i < 4; ++i)
        request->data[i] = answer[i];
    request->length = 4;
    return HIGH_REQ_ERROR;
}

uint32_t refuse(TL_BUFFER* request, ApilNotificationOutcome outcome) {
    switch (outcome) {
    case ApilNotificationOutcome::UnsupportedObjectType:
        return error(request, PLX_ERR_CLASS_OBJECT, PLX_ERR_UNSUPPORTED_OBJECT_TYPE);
    case ApilNotificationOutcome::InconsistentParameters:
        return error(request, PLX_ERR_CLASS_SERVICES, PLX_ERR_INCONSISTENT_PARAMETERS);
    case ApilNotificationOutcome::UndefinedEnumeration:
        return reject(request, PLX_REJECT_UNDEFINED_ENUMERATION);
    case ApilNotificationOutcome::NoMemory:
        return error(request, PLX_ERR_CLASS_RESOURCES, PLX_ERR_OTHER);
    // InvalidTag arrives here, the one failure without a case of its own.
    default:
        return reject(request, PLX_REJECT_INVALID_TAG);
    }
}

// Notifications for another process of the device stay away from this
// application unless it asked for all of them.
bool subscriber_here(uint32_t pid, bool unconfirmed) {
    // Process 0 passes directly only in the unconfirmed form; a confirmed notification for process
    // 0 still has to pass TlTestProcessID.
    if (ApilCore().all_process_ids != 0 || (unconfirmed && pid == 0))
        return true;
    return TlTestProcessID(pid) != FALSE;
}

uint32_t cov_confirmed(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info) {
    return ApilConfirmedNotification(kApilCovNotification, tsm, request, info);
}

void cov_unconfirmed(uint32_t, TL_BUFFER* request, TSM_INFO* info) {
    ApilUnconfirmedNotification(kApilCovNotification, request, info);
}

uint32_t event_confirmed(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info) {
    return ApilConfirmedNotification(kApilEventNotification, tsm, request, info);
}

void event_unconfirmed(uint32_t, TL_BUFFER* request, TSM_INFO* info) {
    ApilUnconfirmedNotification(kApilEventNotification, request, info);
}

} // namespace

uint32_t ApilConfirmedNotification(const ApilNotificationKind& kind, uint32_t tsm,
                                   TL_BUFFER* request, TSM_INFO* info) {
    void* record = nullptr;
    // Decoding comes before the hook lookup, so a malformed request gets its own error even where
    // no hook is installed.
    ApilNotificationOutcome outcome = kind.decode(*request, *info, &record);
    if (outcome != ApilNotificationOutcome::Decoded)
        return refuse(request, outcome);
    PelorixHookProc hook = ApilConfHook(info->service_choice);
    if (hook == nullptr) {
        OSAFree(record);
        return reject(request, PLX_REJECT_UNRECOGNIZED_SERVICE);
    }
    if (!subscriber_here(kind.process_id(record), false)) {
        OSAFree(record);
        return error(request, PLX_ERR_CLASS_SERVICES, PLX_ERR_OTHER);
    }
    auto* head = static_cast<ApilHookHead*>(record);
    ApilSetHookRequest(tsm, head, info);
    uint32_t result = hook(tsm, &head->requester, &head->own, kind.info(record));
    // On 0 the request stays held and the record, already given to ApilSetHookRequest, must not be
    // freed here. Otherwise it is freed and the service rejected.
    if (ApilEndHook(tsm, result) == 0)
        return APIL_IND_HELD;
    OSAFree(record);
    return reject(request, PLX_REJECT_UNRECOGNIZED_SERVICE);
}

void ApilUnconfirmedNotification(const ApilNotificationKind& kind, TL_BUFFER* request,
                                 TSM_INFO* info) {
    PelorixHookProc hook = ApilUnconfHook(info->service_choice);
    void* record = nullptr;
    // Neither early exit frees anything: without a hook nothing is decoded, and a decoder that
    // fails must leave no record behind.
    if (hook == nullptr ||
        kind.decode(*request, *info, &record) != ApilNotificationOutcome::Decoded)
        return;
    if (subscriber_here(kind.process_id(record), true)) {
        auto* head = static_cast<ApilHookHead*>(record);
        // There is no transaction, so the hook gets 0 and its result is dropped. The record is
        // freed right afterwards, so the hook must copy what it wants to keep.
        hook(0, &head->requester, &head->own, kind.info(record));
    }
    OSAFree(record);
}

ApilConfHandler ApilCoreConfHandler(uint8_t choice) {
    switch (choice) {
    case PLX_CONF_COV_NOTIFICATION:
        return cov_confirmed;
    case PLX_CONF_EVENT_NOTIFICATION:
        return event_confirmed;
    default:
        return nullptr;
    }
}

ApilUnconfHandler ApilCoreUnconfHandler(uint8_t choice) {
    switch (choice) {
    case PLX_UNCONF_COV_NOTIFICATION:
        return cov_unconfirmed;
    case PLX_UNCONF_EVENT_NOTIFICATION:
        return event_unconfirmed;
    default:
        return nullptr;
    }
}
