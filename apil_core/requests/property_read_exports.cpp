// ReadProperty and ReadPropertyMultiple requests to a device by address.
#include "core_state.h"
#include "property_read_acks.h"
#include "request_frame.h"

namespace {

// Starts ReadProperty and ReadPropertyMultiple requests and hands their answers back. Each of the
// two exported functions checks its arguments, lets ApilCheckRequest fill in the route, and passes
// ApilIssueRequest a call record that names a service table. That table supplies the decode and
// notify functions, which cast the record's untyped request, result and callback back to the types
// of the service. Value buffers must be either absent with size zero or present with a nonzero
// size.
bool buffer_consistent(const PELORIX_PROPERTY_CONTENTS& c) {
    return (c.Buffer == nullptr) == (c.BufferSize == 0);
}

APIL_RV decode_read_property(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    return ApilDecodeReadPropertyAck(data, length,
                                     static_cast<const PELORIX_OBJ_PROP_REFERENCE*>(call.request),
                                     static_cast<PELORIX_PROPERTY_CONTENTS*>(call.result));
}

void notify_read_property(const ApilAsyncRequest& call, DWORD handle,
                          const PELORIX_ADDRESS* responder, const PELORIX_ADDRESS* own,
                          PELORIX_STATUS status) {
    // The callback is stored under the general PelorixConfirmProc type and must be cast back to
    // the signature of this service before the call. The client must therefore have passed a
    // function of exactly this type.
    reinterpret_cast<PelorixConfirmReadProperty>(call.callback)(
        handle, responder, own, status,
        static_cast<const PELORIX_OBJ_PROP_REFERENCE*>(call.request),
        static_cast<PELORIX_PROPERTY_CONTENTS*>(call.result), call.error);
}

// The decode and notify functions cast without any check, so this table may only go with a
// PELORIX_OBJ_PROP_REFERENCE request and a PELORIX_PROPERTY_CONTENTS result.
const ApilServiceOps kReadPropertyOps = {PLX_CONF_READ_PROPERTY, 0,       true,
                                         decode_read_property,   nullptr, notify_read_property};

APIL_RV decode_rpm(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    return ApilDecodeRPMAck(data, length, static_cast<const PELORIX_RPM_HOOK_INFO*>(call.request),
                            static_cast<PELORIX_RPM_RAW_RESULT_LIST*>(call.result));
}

void notify_rpm(const ApilAsyncRequest& call, DWORD handle, const PELORIX_ADDRESS* responder,
                const PELORIX_ADDRESS* own, PELORIX_STATUS status) {
    // The capacity is the request's object count, so the callback learns how many result lists the
    // array holds.
    reinterpret_cast<PelorixConfirmRPM>(call.callback)(
        handle, responder, own, status, static_cast<PELORIX_RPM_RAW_RESULT_LIST*>(call.result),
        call.capacity, call.error);
}

const ApilServiceOps kRPMOps = {
    PLX_CONF_READ_PROPERTY_MULTIPLE, 0, true, decode_rpm, nullptr, notify_rpm};

bool rpm_request_ok(const PELORIX_RPM_HOOK_INFO* r) {
    if (r == nullptr || r->Count == 0 || r->List == nullptr)
        return false;
    for (DWORD i = 0; i < r->Count; ++i) {
        const PELORIX_RPM_HOOK_LIST& entry = r->List[i];
        if (entry.ItemCount == 0 || entry.Items == nullptr)
            return false;
        // An index of -1 means no array index and is left out of the request. Anything lower would
        // be encoded as a huge unsigned number, -2 for instance as 4294967294.
        for (DWORD k = 0; k < entry.ItemCount; ++k)
            if (entry.Items[k].Index < -1)
                return false;
    }
    return true;
}

bool rpm_results_ok(const PELORIX_RPM_RAW_RESULT_LIST* results, DWORD count) {
    if (results == nullptr)
        return false;
    // The array must hold at least one list per requested object; only its contents can be tested
    // here, not its length.
    for (DWORD i = 0; i < count; ++i) {
        const PELORIX_RPM_RAW_RESULT_LIST& list = results[i];
        if (list.Count > 0 && list.Items == nullptr)
            return false;
        for (DWORD k = 0; k < list.Count; ++k)
            if (!buffer_consistent(list.Items[k].Value))
                return false;
    }
    return true;
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixReadPropertyEx(const PELORIX_ADDRESS* source,
                                                const PELORIX_ADDRESS* destination,
                                                const PELORIX_OBJ_PROP_REFERENCE* request,
                                                PelorixConfirmProc callback,
                                                const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                PELORIX_PROPERTY_CONTENTS* value,
                                                PELORIX_ERROR* error) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    ApilRoute route;
    // The null tests come first because the later terms dereference request and value.
    const bool ok =
        request != nullptr && request->Index >= -1 && value != nullptr && buffer_consistent(*value);
    if (PELORIX_STATUS s = ApilCheckRequest(source, destination, ok, &route);
        s != PELORIX_STATUS_OK)
        return s;
    // The call holds pointers to the caller's request, value and error records, not copies, so
    // these must stay valid for as long as the answer can be decoded and reported.
    ApilAsyncRequest call{callback, &kReadPropertyOps, error, request, value, nullptr, 0};
    return ApilIssueRequest(route, request, apdu, handle, call);
}

PLX_EXPORT PELORIX_STATUS
PelorixReadPropertyMultipleEx(const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
                              const PELORIX_RPM_HOOK_INFO* request, PelorixConfirmProc callback,
                              const PELORIX_APDU_PROP* apdu, DWORD* handle,
                              PELORIX_RPM_RAW_RESULT_LIST* results, PELORIX_ERROR* error) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    ApilRoute route;
    // The request is checked first: the && keeps request->Count from being read through a null
    // pointer.
    const bool ok = rpm_request_ok(request) && rpm_results_ok(results, request->Count);
    if (PELORIX_STATUS s = ApilCheckRequest(source, destination, ok, &route);
        s != PELORIX_STATUS_OK)
        return s;
    ApilAsyncRequest call{callback, &kRPMOps, error, request, results, nullptr, request->Count};
    return ApilIssueRequest(route, request, apdu, handle, call);
}

} // extern "C"
