// The client forms of the confirmed services addressed by device image:
// each takes its device's address under the data mutex and runs the
// address-based form synchronously with the library's APDU defaults.
#include <cstring>

#include "apil_codec.h"
#include "core_state.h"
#include "image_targets.h"
#include "request_frame.h"

namespace {

// Carries out confirmed and unconfirmed services for a caller who holds a device image handle
// instead of an address. Each form passes its argument checks to APIL_DEVICE_FORM, which holds the
// library, runs prepare and leaves the device's address in a local named to. The address-based
// form then does the work, with null given for the optional arguments that these forms do not
// offer. The data mutex is not held by this code while the request runs, so the image may change
// or go meanwhile.
constexpr size_t kLongestPassword = 20;
// The longest duration PelorixDeviceCommControl lets through; 65535 passes and 65536 is refused.
constexpr DWORD kLongestDuration = 65535;

// The password in character set 0 with its terminating zero, or none.
bool put_password(const char* password, DWORD* set, BYTE* area) {
    // No password is a valid case with a set value of its own; area is left as the caller
    // initialised it. An empty string differs: it is stored as a password of length 0.
    if (password == nullptr) {
        *set = kApilNoPassword;
        return true;
    }
    // Looks at no more than 21 characters, enough to tell a password that fits from one that is
    // too long without running through the rest. Twenty characters give n = 20 and pass;
    // twenty-one or more give n = 21 and are refused.
    const size_t n = strnlen(password, kLongestPassword + 1);
    if (n > kLongestPassword)
        return false;
    *set = PELORIX_CHARSET_ANSI;
    // The extra octet is the terminating zero, so area needs room for 21 octets at the longest
    // password.
    std::memcpy(area, password, n + 1);
    return true;
}

// A record where one is required and the device's address; status 0 lets
// the form go on.
PELORIX_STATUS prepare(const char* name, PELORIX_HDEVICE device, bool record_ok,
                       PELORIX_ADDRESS* address) {
    // Argument faults are settled before the handle is looked up, so a missing record is reported
    // even when the handle is bad too.
    if (device == nullptr || !record_ok)
        return PELORIX_STATUS_INVALID_PARAMETER;
    return ApilCliDeviceAddress(name, device, address);
}

} // namespace

// Every form holds the started library until its request is answered.
#define APIL_DEVICE_FORM(record_ok)                                                                \
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);                                             \
    PELORIX_ADDRESS to{};                                                                          \
    if (PELORIX_STATUS s = prepare(__func__, device, (record_ok), &to); s != PELORIX_STATUS_OK)    \
    return s

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixAcknowledgeAlarm(PELORIX_HDEVICE device,
                                                  const PELORIX_ACK_ALARM* request,
                                                  PELORIX_ERROR* error) {
    // The macro declares to and may return, so it has to stand as a statement of its own in the
    // function body, ahead of the first use of to.
    APIL_DEVICE_FORM(request != nullptr);
    return PelorixAcknowledgeAlarmEx(nullptr, &to, request, nullptr, nullptr, nullptr, error);
}

PLX_EXPORT PELORIX_STATUS PelorixConfPrivateTransfer(PELORIX_HDEVICE device,
                                                     const PELORIX_PT_INFO* request,
                                                     PELORIX_PT_INFO* result,
                                                     PELORIX_ERROR* error) {
    // Both the request and the place for the answer are required; error is passed on untested.
    APIL_DEVICE_FORM(request != nullptr && result != nullptr);
    return PelorixConfPrivateTransferEx(nullptr, &to, request, nullptr, nullptr, nullptr, result,
                                        error);
}

PLX_EXPORT PELORIX_STATUS PelorixCreateObject(PELORIX_HDEVICE device,
                                              const PELORIX_OBJECT_SPECIFIER* spec,
                                              PELORIX_PROPERTY_VALUE* values, DWORD count,
                                              PELORIX_OBJECT_ID* created, PELORIX_ERROR* error,
                                              DWORD* first_failed) {
    // The null test of spec comes first, which lets the type test read it. Values and count must
    // be both present or both absent.
    APIL_DEVICE_FORM(spec != nullptr && spec->Type <= 1 && (values == nullptr) == (count == 0));
    // Built after the macro because it copies *spec, which is known to be there only once the
    // checks have passed. The second field tells whether initial values follow: a count of 3 gives
    // 1, a count of 0 gives 0.
    const PELORIX_CREATE_OBJ_INFO request{*spec, static_cast<BYTE>(count != 0), values, count};
    return PelorixCreateObjectEx(nullptr, &to, &request, nullptr, nullptr, nullptr, created, error,
                                 first_failed);
}

PLX_EXPORT PELORIX_STATUS PelorixDeleteObject(PELORIX_HDEVICE device,
                                              const PELORIX_OBJECT_ID* object,
                                              PELORIX_ERROR* error) {
    APIL_DEVICE_FORM(object != nullptr);
    return PelorixDeleteObjectEx(nullptr, &to, object, nullptr, nullptr, nullptr, error);
}

PLX_EXPORT PELORIX_STATUS PelorixDeviceCommControl(PELORIX_HDEVICE device, DWORD duration,
                                                   DWORD enable_disable, const char* password,
                                                   PELORIX_ERROR* error) {
    // The record is filled before the macro, since copying the password is itself one of the
    // checks.
    PELORIX_DCC_INFO request{};
    request.Duration = duration;
    request.Value = enable_disable;
    // The range tests come first, so the password is copied only when both numbers are acceptable.
    const bool ok = enable_disable <= PLX_DCC_DISABLE_INITIATION && duration <= kLongestDuration &&
                    put_password(password, &request.PasswordType, request.Password);
    // The outcome is only handed over here, after the macro has taken hold of the library. A
    // library that is not started is therefore reported ahead of a bad argument.
    APIL_DEVICE_FORM(ok);
    return PelorixDeviceCommControlEx(nullptr, &to, &request, nullptr, nullptr, nullptr, error);
}

PLX_EXPORT PELORIX_STATUS PelorixGetAlarmSummary(PELORIX_HDEVICE device,
                                                 PELORIX_ALARM_SUMMARY* summaries, DWORD capacity,
                                                 DWORD* count, PELORIX_ERROR* error) {
    // The service has no parameters, so the checks concern only the output: the buffer must agree
    // with its capacity, and count must be given.
    APIL_DEVICE_FORM(ApilBufferConsistent(summaries, capacity) && count != nullptr);
    return PelorixGetAlarmSummaryEx(nullptr, &to, nullptr, nullptr, nullptr, summaries, capacity,
                                    count, error);
}

PLX_EXPORT PELORIX_STATUS PelorixGetEnrollmentSummary(PELORIX_HDEVICE device,
                                                      const PELORIX_ENRL_FILTER* filter,
                                                      PELORIX_ENRL_SUMMARY* summaries,
                                                      DWORD capacity, DWORD* count,
                                                      PELORIX_ERROR* error) {
    // Unlike the alarm summary, this service needs a filter record, which is checked together with
    // the output buffer and count.
    APIL_DEVICE_FORM(filter != nullptr && ApilBufferConsistent(summaries, capacity) &&
                     count != nullptr);
    return PelorixGetEnrollmentSummaryEx(nullptr, &to, filter, nullptr, nullptr, nullptr, summaries,
                                         capacity, count, error);
}

PLX_EXPORT PELORIX_STATUS PelorixGetEventInfo(PELORIX_HDEVICE device, const PELORIX_EII* request,
                                              PELORIX_EVENT_INFO_ACK* result,
                                              PELORIX_ERROR* error) {
    // Only the result is required. A null request is not refused here but goes on to the
    // address-based form as it is.
    APIL_DEVICE_FORM(result != nullptr);
    return PelorixGetEventInfoEx(nullptr, &to, request, nullptr, nullptr, nullptr, result, error);
}

PLX_EXPORT PELORIX_STATUS PelorixLifeSafetyOperation(PELORIX_HDEVICE device,
                                                     const PELORIX_LSI* request,
                                                     PELORIX_ERROR* error) {
    APIL_DEVICE_FORM(request != nullptr);
    return PelorixLifeSafetyOperationEx(nullptr, &to, request, nullptr, nullptr, nullptr, error);
}

// The state is checked once the handle is known good.
PLX_EXPORT PELORIX_STATUS PelorixReinitializeDevice(PELORIX_HDEVICE device, DWORD state,
                                                    const char* password, PELORIX_ERROR* error) {
    PELORIX_REINIT_DEV_INFO request{};
    request.Type = state;
    // The password is put into the record while the macro's arguments are evaluated, before
    // prepare tests the handle. The macro uses its argument once, so the copy is made once.
    APIL_DEVICE_FORM(put_password(password, &request.PasswordType, request.Password));
    // By this point the handle has been resolved, so a bad handle's status wins over a bad state.
    // PelorixDeviceCommControl does the reverse and refuses a bad value before it looks up the
    // handle.
    if (state > PLX_REINIT_ABORTRESTORE)
        return PELORIX_STATUS_INVALID_PARAMETER;
    return PelorixReinitializeDeviceEx(nullptr, &to, &request, nullptr, nullptr, nullptr, error);
}

PLX_EXPORT PELORIX_STATUS PelorixSubscribeCOV(PELORIX_HDEVICE device,
                                              const PELORIX_COV_CONTEXT* request,
                                              PELORIX_ERROR* error) {
    // A null request is refused here; its contents are left to the address-based form.
    APIL_DEVICE_FORM(request != nullptr);
    return PelorixSubscribeCOVEx(nullptr, &to, request, nullptr, nullptr, nullptr, error);
}

PLX_EXPORT PELORIX_STATUS PelorixSubscribeCOVProp(PELORIX_HDEVICE device,
                                                  const PELORIX_COVP_INFO* request,
                                                  PELORIX_ERROR* error) {
    APIL_DEVICE_FORM(request != nullptr);
    return PelorixSubscribeCOVPropEx(nullptr, &to, request, nullptr, nullptr, nullptr, error);
}

PLX_EXPORT PELORIX_STATUS PelorixUnconfPrivateTransfer(PELORIX_HDEVICE device,
                                                       const PELORIX_PT_INFO* request) {
    // An unconfirmed service brings no answer, which is why there is neither a result nor an error
    // record. The status cannot tell whether the device acted on the request.
    APIL_DEVICE_FORM(request != nullptr);
    return PelorixUnconfPrivateTransferEx(nullptr, &to, request, nullptr);
}

} // extern "C"
