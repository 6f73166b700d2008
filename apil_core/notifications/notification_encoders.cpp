// The service parameters of COV and event notifications, the same for their
// confirmed and unconfirmed forms.
#include "apil_rv.h"
#include "notification_parameters.h"
#include "request_encoders.h"
#include "request_fields.h"

namespace {

// Writes the context-tagged parameters of COV and event notifications into an ApilWriter, in
// ascending tag order. Each encoder takes its request as an untyped pointer and stops at the first
// part that fails, so after an error the writer may hold a partial request that must not be sent.
// The event encoder leaves the text and the conditional part to put_text and put_conditional.
constexpr int32_t kNoText = -1;

APIL_RV put_text(ApilWriter& w, uint32_t number, uint32_t set, const void* text) {
    return ApilFits(ApilPutContextString(w, number, set, text, ApilTextArea(set, text)));
}

// What follows the notify type when the conditional part is given: an
// acknowledgement notification carries only the new state.
APIL_RV put_conditional(ApilWriter& w, DWORD notify_type, const PELORIX_EN_COND& c) {
    // After notify type [8], an acknowledgement goes on with [11] alone, while other types write
    // [9], [10], [11] and [12].
    const bool full = notify_type != PLX_NOTIFY_ACK_NOTIFICATION;
    if (full && (!ApilPutContextBoolean(w, 9, c.AckRequired != 0) ||
                 !ApilPutContextEnumerated(w, 10, c.FromState)))
        return APIL_RV_TOO_SMALL;
    if (!ApilPutContextEnumerated(w, 11, c.ToState))
        return APIL_RV_TOO_SMALL;
    if (!full)
        return APIL_RV_OK;
    return ApilPutEnclosed(w, 12, [&] {
        return ApilPutRecords(w, &c.Values, 1, sizeof c.Values, ApilEncodeNotificationParameters);
    });
}

} // namespace

// [0] process, [1] device, [2] object, [3] time remaining, [4] the values.
APIL_RV ApilEncodeCOVNotification(ApilWriter& w, const void* request) {
    const auto* n = static_cast<const PELORIX_COV_NOTIF*>(request);
    if (!ApilPutContextUnsigned(w, 0, n->ProcessID) || !ApilPutContextObjectId(w, 1, n->DeviceID) ||
        !ApilPutContextObjectId(w, 2, n->ObjectID) || !ApilPutContextUnsigned(w, 3, n->Time) ||
        !ApilPutOpening(w, 4))
        return APIL_RV_TOO_SMALL;
    // Errors of the value encoder are passed on as they are, not folded into APIL_RV_TOO_SMALL.
    const APIL_RV rv = ApilPutRecords(w, n->Values, n->ValuesCount, sizeof(PELORIX_PROPERTY_VALUE),
                                      ApilEncodePropertyValue);
    if (rv != APIL_RV_OK)
        return rv;
    return ApilFits(ApilPutClosing(w, 4));
}

APIL_RV ApilEncodeEventNotification(ApilWriter& w, const void* request) {
    const auto* e = static_cast<const PELORIX_EVENT_INFO*>(request);
    // Read without a null test: the caller must supply the mandatory part, whereas CondParams may
    // be null.
    const PELORIX_EN_MANDATORY& m = *e->MandParams;
    if (!ApilPutContextUnsigned(w, 0, m.ProcessID) ||
        !ApilPutContextObjectId(w, 1, e->InitDevice) ||
        !ApilPutContextObjectId(w, 2, e->InitObject))
        return APIL_RV_TOO_SMALL;
    // The time stamp keeps its own tagging, so it is wrapped in opening and closing tag 3.
    APIL_RV rv = ApilPutEnclosed(w, 3, [&] {
        return ApilPutCoded(w, PELORIX_DT_TIME_STAMP, &m.Stamp, sizeof m.Stamp,
                            APIL_APPLICATION_TAG);
    });
    if (rv != APIL_RV_OK)
        return rv;
    if (!ApilPutContextUnsigned(w, 4, m.NotClass) || !ApilPutContextUnsigned(w, 5, m.Priority) ||
        !ApilPutContextEnumerated(w, 6, m.EventType))
        return APIL_RV_TOO_SMALL;
    // The text is optional, and with type -1 tag 7 is left out altogether.
    if (e->MessageTextType != kNoText) {
        rv = put_text(w, 7, static_cast<uint32_t>(e->MessageTextType), e->MessageText);
        if (rv != APIL_RV_OK)
            return rv;
    }
    if (!ApilPutContextEnumerated(w, 8, m.NotifyType))
        return APIL_RV_TOO_SMALL;
    // With no conditional part the request ends after the notify type.
    return e->CondParams != nullptr ? put_conditional(w, m.NotifyType, *e->CondParams) : APIL_RV_OK;
}
