// The senders of notifications and text messages: their checks, the handle
// forms that take identifiers and address from the database, and the
// confirmed and unconfirmed paths.
#include <cstring>

#include "apil_rv.h"
#include "core_state.h"
#include "device_table.h"
#include "plxserver_notifications.h"
#include "request_encoders.h"
#include "request_frame.h"
#include "unconfirmed_senders.h"

namespace {

// Checks outgoing COV notifications, event notifications and text messages and hands them to the
// request layer. The Ex functions take a finished request and addresses from the caller; the
// others take device and object handles and build the request on the stack from identifiers and an
// address read under the data lock. Confirmed requests travel as an ApilAsyncRequest with their
// service description, unconfirmed ones go to ApilSendUnconfirmed with a choice and an encoder.
// Content checks yield a bool that is passed down with the request.
constexpr int32_t kNoText = -1;
constexpr DWORD kNumericClass = 0;
constexpr DWORD kTextClass = 1;

// The confirmed services differ here in their choice alone; building them in one place keeps the
// other settings the same.
constexpr ApilServiceOps plain(uint8_t choice) {
    return ApilServiceOps{choice, kApilPlainAnswer, false, nullptr, nullptr, ApilNotifyPlain};
}

// These descriptions are passed on by address, so they have static lifetime and stay valid for a
// request that is still waiting for its answer when the sender returns.
const ApilServiceOps kConfCOV = plain(PLX_CONF_COV_NOTIFICATION);
const ApilServiceOps kConfEvent = plain(PLX_CONF_EVENT_NOTIFICATION);
const ApilServiceOps kConfText = plain(PLX_CONF_TEXT_MESSAGE);

bool cov_ok(const PELORIX_COV_NOTIF* n) {
    // A notification without values is refused: both the array and a count other than 0 are
    // required. A null request fails first, before its members are read.
    return n != nullptr && n->Values != nullptr && n->ValuesCount != 0;
}

bool optional_text_ok(int32_t set, const void* text) {
    // The marker must be tested before the cast, since -1 would otherwise reach ApilTextOk as
    // character set 0xFFFFFFFF. With the marker set, the text pointer is not looked at.
    return set == kNoText || ApilTextOk(static_cast<uint32_t>(set), text);
}

// The conditional part goes with alarms and events, and its parameters are
// those of the event type.
bool event_parts_ok(const PELORIX_EN_MANDATORY* m, const PELORIX_EN_COND* c) {
    // Notify types above the acknowledgement value are refused, so the test below has only
    // acknowledgements and the types beneath them to tell apart.
    if (m == nullptr || m->NotifyType > PLX_NOTIFY_ACK_NOTIFICATION)
        return false;
    // An acknowledgement passes even with a null conditional part. For the others the tag must
    // equal the event type: EventType 5 needs Values.Tag 5, because the tag decides which member
    // of the parameters gets encoded.
    return m->NotifyType == PLX_NOTIFY_ACK_NOTIFICATION ||
           (c != nullptr && c->Values.Tag == m->EventType);
}

bool event_ok(const PELORIX_EVENT_INFO* e) {
    // The mandatory and conditional parts are checked together, as the validity of one depends on
    // the other; the message text is independent and may be absent.
    return e != nullptr && event_parts_ok(e->MandParams, e->CondParams) &&
           optional_text_ok(e->MessageTextType, e->MessageText);
}

bool message_ok(const PELORIX_MSG_INFO* m) {
    // The message itself is required, unlike the text of an event, so there is no marker for
    // leaving it out.
    if (m == nullptr || !ApilTextOk(m->CharacterSet, m->Message))
        return false;
    // An absent class is accepted whatever its other members hold. A numeric class needs no
    // further check, a text class needs a valid string in its own character set, and any other
    // class type is refused.
    return m->ClassPresent == 0 || m->ClassType == kNumericClass ||
           (m->ClassType == kTextClass && ApilTextOk(m->ClassCharacterSet, m->ClassString));
}

PELORIX_STATUS issue(const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination, bool ok,
                     const void* request, const ApilServiceOps& ops, PelorixConfirmProc callback,
                     const PELORIX_APDU_PROP* apdu, DWORD* handle, PELORIX_ERROR* error) {
    // The call record holds pointers to the request, the error record and the service description,
    // not copies of them.
    const ApilAsyncRequest call{callback, &ops, error, request, nullptr, nullptr, 0};
    return ApilCheckAndIssue(source, destination, ok, request, apdu, handle, call);
}

PELORIX_STATUS send_unconfirmed(const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
                                bool ok, uint8_t choice, ApilParamEncoder encode,
                                const void* request, const PELORIX_APDU_PROP* apdu) {
    // The hold comes first, so that the address check and the send both run under it.
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    ApilRoute route;
    // The content verdict goes in along with the addresses, and the route is filled for use below.
    // The route may be used only after PELORIX_STATUS_OK.
    if (PELORIX_STATUS s = ApilCheckRequest(source, destination, ok, &route);
        s != PELORIX_STATUS_OK)
        return s;
    // The send reports an APIL_RV, which has to be recoded into the status type of the public
    // interface.
    return RVRecode(
        ApilSendUnconfirmed(route.from(), &route.destination, 0, choice, apdu, encode, request));
}

// What a handle form takes from the database: the device's address and the
// identifiers of the device and the object.
struct LocalOrigin {
    // A copy and not a pointer into the device record, so it remains usable after the data lock is
    // released.
    NADDRESS address;
    PELORIX_OBJECT_ID device;
    PELORIX_OBJECT_ID object;
};

PELORIX_STATUS read_origin(PELORIX_HDEVICE device, PELORIX_HOBJECT object, const char* name,
                           LocalOrigin& origin) {
    // Null handles are turned away before the lock is taken, and without a log entry.
    if (device == nullptr || object == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    // Held until this function returns. The device and object records are read only in this span,
    // and everything needed later is copied to origin, so the send itself runs without this lock.
    ApilDataLock lock;
    const ApilDeviceRecord* d = ApilDeviceOfHandle(device, name);
    if (d == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    const ApilObjectRecord* o = ApilValidObject(object);
    // An invalid object and an object without an identifier end the same way: both leave id null,
    // are logged under the public function's name and return an invalid parameter.
    const uint8_t* id = o != nullptr ? ApilGetObjectId(o) : nullptr;
    if (id == nullptr) {
        ApilLogInvalidObject(name);
        return PELORIX_STATUS_INVALID_PARAMETER;
    }
    origin.address = d->address;
    // The database keeps identifiers as octets; the request structures need them unpacked. origin
    // is written only after all checks have passed, so a failure leaves it as the caller set it.
    ApilUnpackObjectId(d->id, &origin.device);
    ApilUnpackObjectId(id, &origin.object);
    return PELORIX_STATUS_OK;
}

// A handle form: confirmed (synchronously, with an error record) or not.
struct HandleSend {
    // Null selects the unconfirmed path, which then takes its choice from the next member. A
    // confirmed service has its choice inside the description, which is why the tables below give
    // 0 there.
    const ApilServiceOps* confirmed;
    uint8_t unconfirmed_choice;
    ApilParamEncoder encode;
};

PELORIX_STATUS send_from(const LocalOrigin& origin, const PELORIX_ADDRESS* destination, bool ok,
                         const HandleSend& how, const void* request, PELORIX_ERROR* error) {
    NADDRESS to{};
    // The order of the tests matters: the destination is checked for null before it is encoded,
    // and nothing is encoded for a request whose content was already refused.
    if (!ok || destination == nullptr || !EncodeNetworkAddress(destination, &to))
        return PELORIX_STATUS_INVALID_PARAMETER;
    // An unconfirmed request gets no answer, so the error record plays no part on this path.
    if (how.confirmed == nullptr)
        return RVRecode(ApilSendUnconfirmed(&origin.address, &to, 0, how.unconfirmed_choice,
                                            nullptr, how.encode, request));
    // No callback is given, so the outcome comes back through the returned status and the error
    // record.
    const ApilAsyncRequest call{nullptr, how.confirmed, error, request, nullptr, nullptr, 0};
    return ApilIssueRequestFrom(&origin.address, &to, request, nullptr, nullptr, call);
}

PELORIX_STATUS cov_from_handles(PELORIX_HDEVICE device, PELORIX_HOBJECT object, DWORD subscriber,
                                DWORD time_remaining, const PELORIX_PROPERTY_VALUE* values,
                                DWORD count, const PELORIX_ADDRESS* destination,
                                const HandleSend& how, PELORIX_ERROR* error, const char* name) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    // Zeroed first, then filled by read_origin; the request below is built only if that succeeded.
    LocalOrigin origin{};
    if (PELORIX_STATUS s = read_origin(device, object, name, origin); s != PELORIX_STATUS_OK)
        return s;
    // The initializers are positional and must follow the member order of PELORIX_COV_NOTIF. The
    // cast is needed only because the structure has a non-const pointer; the request is passed on
    // as const. The structure lives in this stack frame, so it must not be needed once send_from
    // has returned.
    PELORIX_COV_NOTIF n{subscriber,
                        origin.device,
                        origin.object,
                        time_remaining,
                        const_cast<PELORIX_PROPERTY_VALUE*>(values),
                        count};
    // The check runs on the assembled structure, so the handle form refuses an empty value list by
    // the same rule as the Ex form.
    return send_from(origin, destination, cov_ok(&n), how, &n, error);
}

PELORIX_STATUS event_from_handles(PELORIX_HDEVICE device, PELORIX_HOBJECT object,
                                  const PELORIX_EN_MANDATORY* mandatory,
                                  const PELORIX_EN_COND* conditional, const char* text,
                                  const PELORIX_ADDRESS* destination, const HandleSend& how,
                                  PELORIX_ERROR* error, const char* name) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    LocalOrigin origin{};
    if (PELORIX_STATUS s = read_origin(device, object, name, origin); s != PELORIX_STATUS_OK)
        return s;
    // A null text becomes the no-text marker; any other text is taken as ANSI, the one character
    // set this form can express. As with COV, the members are positional and the structure lasts
    // only for this call.
    PELORIX_EVENT_INFO e{origin.device,
                         origin.object,
                         text != nullptr ? static_cast<int32_t>(PELORIX_CHARSET_ANSI) : kNoText,
                         text,
                         const_cast<PELORIX_EN_MANDATORY*>(mandatory),
                         const_cast<PELORIX_EN_COND*>(conditional)};
    // Only the parts are checked here, not the text as in event_ok: its character set was chosen
    // just above, and a null pointer has already become the marker.
    return send_from(origin, destination, event_parts_ok(mandatory, conditional), how, &e, error);
}

// Each pair shares one encoder, so the confirmed and unconfirmed forms code the same request body;
// the first member alone decides which path send_from takes.
const HandleSend kConfCOVSend{&kConfCOV, 0, ApilEncodeCOVNotification};
const HandleSend kUnconfCOVSend{nullptr, PLX_UNCONF_COV_NOTIFICATION, ApilEncodeCOVNotification};
const HandleSend kConfEventSend{&kConfEvent, 0, ApilEncodeEventNotification};
const HandleSend kUnconfEventSend{nullptr, PLX_UNCONF_EVENT_NOTIFICATION,
                                  ApilEncodeEventNotification};

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixConfCOVNotification(PELORIX_HDEVICE device, PELORIX_HOBJECT object,
                                                     DWORD subscriber, DWORD time_remaining,
                                                     const PELORIX_PROPERTY_VALUE* values,
                                                     DWORD count,
                                                     const PELORIX_ADDRESS* destination,
                                                     PELORIX_ERROR* error) {
    // The literal name is what the log shows for a bad handle, so it has to match the exported
    // function.
    return cov_from_handles(device, object, subscriber, time_remaining, values, count, destination,
                            kConfCOVSend, error, "PelorixConfCOVNotification");
}

PLX_EXPORT PELORIX_STATUS PelorixUnconfCOVNotification(
    PELORIX_HDEVICE device, PELORIX_HOBJECT object, DWORD subscriber, DWORD time_remaining,
    const PELORIX_PROPERTY_VALUE* values, DWORD count, const PELORIX_ADDRESS* destination) {
    // No error record is offered, since a remote device cannot answer an unconfirmed request; the
    // status reports only local failures.
    return cov_from_handles(device, object, subscriber, time_remaining, values, count, destination,
                            kUnconfCOVSend, nullptr, "PelorixUnconfCOVNotification");
}

PLX_EXPORT PELORIX_STATUS PelorixConfEventNotification(
    PELORIX_HDEVICE device, PELORIX_HOBJECT object, const PELORIX_EN_MANDATORY* mandatory,
    const PELORIX_EN_COND* conditional, const char* text, const PELORIX_ADDRESS* destination,
    PELORIX_ERROR* error) {
    // The event type is not a parameter of its own: it comes from the mandatory part, and the
    // conditional part has to agree with it unless this is an acknowledgement.
    return event_from_handles(device, object, mandatory, conditional, text, destination,
                              kConfEventSend, error, "PelorixConfEventNotification");
}

PLX_EXPORT PELORIX_STATUS PelorixUnconfEventNotification(
    PELORIX_HDEVICE device, PELORIX_HOBJECT object, const PELORIX_EN_MANDATORY* mandatory,
    const PELORIX_EN_COND* conditional, const char* text, const PELORIX_ADDRESS* destination) {
    return event_from_handles(device, object, mandatory, conditional, text, destination,
                              kUnconfEventSend, nullptr, "PelorixUnconfEventNotification");
}

PLX_EXPORT PELORIX_STATUS PelorixConfCOVNotificationEx(const PELORIX_ADDRESS* source,
                                                       const PELORIX_ADDRESS* destination,
                                                       const PELORIX_COV_NOTIF* request,
                                                       PelorixConfirmProc callback,
                                                       const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                       PELORIX_ERROR* error) {
    // cov_ok accepts a null request and returns false for it, so the verdict can be computed
    // before anything else is checked. The same holds for event_ok and message_ok in the functions
    // below.
    return issue(source, destination, cov_ok(request), request, kConfCOV, callback, apdu, handle,
                 error);
}

PLX_EXPORT PELORIX_STATUS PelorixConfEventNotificationEx(const PELORIX_ADDRESS* source,
                                                         const PELORIX_ADDRESS* destination,
                                                         const PELORIX_EVENT_INFO* request,
                                                         PelorixConfirmProc callback,
                                                         const PELORIX_APDU_PROP* apdu,
                                                         DWORD* handle, PELORIX_ERROR* error) {
    // Here the caller fills in the device and object identifiers, which are not compared with the
    // database in this function.
    return issue(source, destination, event_ok(request), request, kConfEvent, callback, apdu,
                 handle, error);
}

PLX_EXPORT PELORIX_STATUS PelorixConfTextMessageEx(const PELORIX_ADDRESS* source,
                                                   const PELORIX_ADDRESS* destination,
                                                   const PELORIX_MSG_INFO* request,
                                                   PelorixConfirmProc callback,
                                                   const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                   PELORIX_ERROR* error) {
    // Text messages exist only in this form and its unconfirmed counterpart; they name no object,
    // so there is no handle form to take one from.
    return issue(source, destination, message_ok(request), request, kConfText, callback, apdu,
                 handle, error);
}

PLX_EXPORT PELORIX_STATUS PelorixUnconfCOVNotificationEx(const PELORIX_ADDRESS* source,
                                                         const PELORIX_ADDRESS* destination,
                                                         const PELORIX_COV_NOTIF* request,
                                                         const PELORIX_APDU_PROP* apdu) {
    // The choice and the encoder are passed separately and must belong together, because nothing
    // further down compares them with the type behind the untyped request pointer.
    return send_unconfirmed(source, destination, cov_ok(request), PLX_UNCONF_COV_NOTIFICATION,
                            ApilEncodeCOVNotification, request, apdu);
}

PLX_EXPORT PELORIX_STATUS PelorixUnconfEventNotificationEx(const PELORIX_ADDRESS* source,
                                                           const PELORIX_ADDRESS* destination,
                                                           const PELORIX_EVENT_INFO* request,
                                                           const PELORIX_APDU_PROP* apdu) {
    // Uses the same event_ok as the confirmed form, so a request accepted by one passes the
    // content check of the other.
    return send_unconfirmed(source, destination, event_ok(request), PLX_UNCONF_EVENT_NOTIFICATION,
                            ApilEncodeEventNotification, request, apdu);
}

PLX_EXPORT PELORIX_STATUS PelorixUnconfTextMessageEx(const PELORIX_ADDRESS* source,
                                                     const PELORIX_ADDRESS* destination,
                                                     const PELORIX_MSG_INFO* request,
                                                     const PELORIX_APDU_PROP* apdu) {
    return send_unconfirmed(source, destination, message_ok(request), PLX_UNCONF_TEXT_MESSAGE,
                            ApilEncodeTextMessage, request, apdu);
}

} // extern "C"
