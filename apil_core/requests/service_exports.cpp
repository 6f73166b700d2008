// The confirmed requests without result data beside ReadProperty's family:
// SubscribeCOV, SubscribeCOVProperty, WriteProperty, DeleteObject,
// DeviceCommunicationControl and ReinitializeDevice.
#include "apil_codec.h"
#include "apil_rv.h"
#include "core_state.h"
#include "request_encoders.h"
#include "request_frame.h"
#include "write_value.h"

namespace {

// Checks the caller's record for six confirmed requests that return no data and starts them. Five
// exports work out one flag for their record and pass it through issue to ApilCheckAndIssue,
// together with the service's table entry. WriteProperty goes through the steps itself, because
// its value must be encoded after the check and before the request starts. The table entries have
// no decoder, so what the caller gets back is the status, the error record and the callback.
constexpr uint32_t kLargeAnswer = 20;

// Fills an entry with neither a decoder nor an error handler, the two null pointers. As the
// function is constexpr, the entries below are ready before any code runs.
constexpr ApilServiceOps plain(uint8_t choice, uint32_t area = kApilPlainAnswer) {
    return ApilServiceOps{choice, area, false, nullptr, nullptr, ApilNotifyPlain};
}

// Each call record takes the address of its entry rather than a copy, so the entries need static
// storage.
const ApilServiceOps kSubscribeCOV = plain(PLX_CONF_SUBSCRIBE_COV);
// The one entry that replaces the default answer area with kLargeAnswer.
const ApilServiceOps kDeleteObject = plain(PLX_CONF_DELETE_OBJECT, kLargeAnswer);
const ApilServiceOps kWriteProperty = plain(PLX_CONF_WRITE_PROPERTY);
const ApilServiceOps kDCC = plain(PLX_CONF_DEVICE_COMMUNICATION_CONTROL);
const ApilServiceOps kReinitialize = plain(PLX_CONF_REINITIALIZE_DEVICE);
const ApilServiceOps kSubscribeCOVProperty = plain(PLX_CONF_SUBSCRIBE_COV_PROPERTY);

// Shared by the five exports whose record can be encoded as it stands. The flag ok is passed on
// instead of being tested here, so a bad record is reported by the same check as a bad address.
// The null after request is the place of a result, which these services do not have.
PELORIX_STATUS issue(const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination, bool ok,
                     const void* request, const ApilServiceOps& ops, PelorixConfirmProc callback,
                     const PELORIX_APDU_PROP* apdu, DWORD* handle, PELORIX_ERROR* error) {
    const ApilAsyncRequest call{callback, &ops, error, request, nullptr, nullptr, 0};
    return ApilCheckAndIssue(source, destination, ok, request, apdu, handle, call);
}

// A DBCS password is a PELORIX_DBCS_STRING in the area and needs its text.
bool password_ok(uint32_t set, const uint8_t* area) {
    return set == kApilNoPassword || ApilTextOk(set, area);
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixSubscribeCOVEx(const PELORIX_ADDRESS* source,
                                                const PELORIX_ADDRESS* destination,
                                                const PELORIX_COV_CONTEXT* request,
                                                PelorixConfirmProc callback,
                                                const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                PELORIX_ERROR* error) {
    // A null request only makes the flag false; nothing in this function reads through it.
    return issue(source, destination, request != nullptr, request, kSubscribeCOV, callback, apdu,
                 handle, error);
}

// A lifetime goes only with the confirmed flag.
PLX_EXPORT PELORIX_STATUS PelorixSubscribeCOVPropEx(const PELORIX_ADDRESS* source,
                                                    const PELORIX_ADDRESS* destination,
                                                    const PELORIX_COVP_INFO* request,
                                                    PelorixConfirmProc callback,
                                                    const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                    PELORIX_ERROR* error) {
    // Bit 1 of the mask is the lifetime and bit 0 the confirmed flag: masks 0, 1, 3 and 4 pass,
    // while 2 and 6 are refused. The null test must stay first, as the other terms read the
    // record. An index of -1 is the lowest accepted.
    const bool ok = request != nullptr && ((request->Mask & 2) == 0 || (request->Mask & 1) != 0) &&
                    request->MonitoredProp.Index >= -1;
    return issue(source, destination, ok, request, kSubscribeCOVProperty, callback, apdu, handle,
                 error);
}

PLX_EXPORT PELORIX_STATUS PelorixDeleteObjectEx(const PELORIX_ADDRESS* source,
                                                const PELORIX_ADDRESS* destination,
                                                const PELORIX_OBJECT_ID* request,
                                                PelorixConfirmProc callback,
                                                const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                PELORIX_ERROR* error) {
    return issue(source, destination, request != nullptr, request, kDeleteObject, callback, apdu,
                 handle, error);
}

PLX_EXPORT PELORIX_STATUS PelorixDeviceCommControlEx(const PELORIX_ADDRESS* source,
                                                     const PELORIX_ADDRESS* destination,
                                                     const PELORIX_DCC_INFO* request,
                                                     PelorixConfirmProc callback,
                                                     const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                     PELORIX_ERROR* error) {
    // A duration of 0 passes and is then left out by ApilEncodeDCC; 65535 is the longest. The
    // password is looked at last, and only when a set is given.
    const bool ok = request != nullptr && request->Duration <= 65535 && request->Value <= 2 &&
                    password_ok(request->PasswordType, request->Password);
    return issue(source, destination, ok, request, kDCC, callback, apdu, handle, error);
}

PLX_EXPORT PELORIX_STATUS PelorixReinitializeDeviceEx(const PELORIX_ADDRESS* source,
                                                      const PELORIX_ADDRESS* destination,
                                                      const PELORIX_REINIT_DEV_INFO* request,
                                                      PelorixConfirmProc callback,
                                                      const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                      PELORIX_ERROR* error) {
    // The types are taken as one run of values that ends with PLX_REINIT_ABORTRESTORE, so a new
    // type above it would be refused until this limit moves.
    const bool ok = request != nullptr && request->Type <= PLX_REINIT_ABORTRESTORE &&
                    password_ok(request->PasswordType, request->Password);
    return issue(source, destination, ok, request, kReinitialize, callback, apdu, handle, error);
}

// The value is encoded before the request starts.
PLX_EXPORT PELORIX_STATUS PelorixWritePropertyEx(const PELORIX_ADDRESS* source,
                                                 const PELORIX_ADDRESS* destination,
                                                 const PELORIX_WRITE_INFO* request,
                                                 PelorixConfirmProc callback,
                                                 const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                 PELORIX_ERROR* error) {
    // Stands before the check, so that the check, the encoding of the value and the start of the
    // request all come after it.
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    ApilRoute route;
    // Priorities run from -1 to 16, where -1 and 0 mean that none is sent. The value pointer is
    // tested here because the encoding below reads through it.
    const bool ok = request != nullptr && request->Index >= -1 && request->Priority >= -1 &&
                    request->Priority <= 16 && request->Value != nullptr;
    // Must precede the encoding: only a passed check shows that request and its value can be read.
    // It also fills the route used to issue the request.
    if (PELORIX_STATUS s = ApilCheckRequest(source, destination, ok, &route);
        s != PELORIX_STATUS_OK)
        return s;
    ApilEncodedValue value;
    // A value that cannot be encoded ends the call with that status before any request is issued.
    if (PELORIX_STATUS s = ApilEncodeWriteValue(request->Value, value); s != PELORIX_STATUS_OK)
        return s;
    // Holds a pointer into value.octets, not a copy. Both are locals, so value must outlive the
    // use of write, and the octets have to be taken over before ApilIssueRequest returns.
    const ApilWriteRequest write{request->ObjectID, request->PropID, request->Index,
                                 value.octets,      value.length,    request->Priority};
    // The call's own request pointer stays null, since write is gone once this function returns
    // and this service has no decoder that would look at it.
    ApilAsyncRequest call{callback, &kWriteProperty, error, nullptr, nullptr, nullptr, 0};
    return ApilIssueRequest(route, &write, apdu, handle, call);
}

} // extern "C"
