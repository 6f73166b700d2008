// The synchronous and asynchronous paths of confirmed requests, and the
// outcome of an answer for the caller.
#include "request_frame.h"

#include <cstring>

#include "apil_rv.h"
#include "core_state.h"
#include "device_table.h"
#include "osa.h"
#include "plxparser.h"
#include "plxtools.h"

namespace {

// The state ApilConfirmCallback gives a transaction once it has found it and is about to handle
// its answer.
constexpr uint32_t kAsyncTaken = 3;
constexpr uint32_t kTermAck = 0;
constexpr uint32_t kTermError = 1;
constexpr uint32_t kTermInvalid = 12;

// An ACK or Error that fails the checker is an invalid packet.
uint32_t checked_term_code(const TSM_INFO& info) {
    const TL_BUFFER& b = info.buffer;
    // Only an ACK or an Error has its body parsed; any other code falls through to the last line
    // unchanged.
    if (info.term_code == kTermAck &&
        TestConfServACK(info.service_choice, b.data, b.length) != PRS_PASSED)
        return kTermInvalid;
    if (info.term_code == kTermError &&
        TestError(info.service_choice, b.data, b.length) != PRS_PASSED)
        return kTermInvalid;
    return info.term_code;
}

// The wait of a synchronous request; the TSM is closed on every path.
APIL_RV wait_confirm(uint32_t tsm, TL_BUFFER* answer) {
    // The wait gets the address of a copy, so tsm still names this transaction for the calls below
    // and for the close.
    uint32_t handle = tsm;
    APIL_RV rv = ApWaitForConfirm(&handle, OSA_INFINITE);
    // The library may have been closed while this thread slept. A wait that succeeded then counts
    // as APIL_RV_CLOSING, and the answer is not fetched.
    if (rv == APIL_RV_OK && !ApilIsInitialised())
        rv = APIL_RV_CLOSING;
    TSM_INFO info{};
    // The order matters: the termination code and service choice are read first, then the data is
    // handed over to answer. If the first call fails, the second is not made.
    if (rv == APIL_RV_OK && (!TlGetCliTsmInfo(tsm, &info) || !TlReleaseCliTsmData(tsm, answer)))
        rv = APIL_RV_UNEXPECTED;
    if (rv == APIL_RV_OK) {
        // The data now belongs to answer, so the checker is pointed there and not at the buffer
        // noted before the hand-over.
        info.buffer = *answer;
        rv = TermCodeRecode(checked_term_code(info));
    }
    TSMClientClose(tsm);
    return rv;
}

// Services with fixed answer areas refuse longer acknowledgements; an Error
// that passed the checker is read whole, whatever its codes' lengths.
bool exceeds_fixed_area(const ApilServiceOps& ops, APIL_RV rv, const TL_BUFFER& answer) {
    // A fixed_answer of 0 means no limit. With a limit of 4, an answer of 4 octets passes and one
    // of 5 is refused.
    return ops.fixed_answer != 0 && rv != APIL_RV_TERM_ERROR && answer.length > ops.fixed_answer;
}

// Applies only to what a decoder returned. The same codes from a failed request take the error
// path in complete and are not mapped here.
PELORIX_STATUS decoded_status(const ApilServiceOps& ops, APIL_RV rv) {
    if (ops.maps_place_errors && rv == APIL_RV_SOURCE_SHORT)
        return PELORIX_STATUS_NOT_SUPPORTED;
    if (ops.maps_place_errors && rv == APIL_RV_TOO_SMALL)
        return PELORIX_STATUS_VALUE_OUT_OF_SPACE;
    return RVRecode(rv);
}

// The outcome of an answer (or of its failure) into the caller's records.
PELORIX_STATUS complete(APIL_RV rv, const TL_BUFFER& answer, ApilAsyncRequest& call) {
    const ApilServiceOps& ops = *call.ops;
    // Turning the long answer into a failure before the next test sends it down the error path, so
    // the decoder never sees it.
    if (rv == APIL_RV_OK && exceeds_fixed_area(ops, rv, answer))
        rv = APIL_RV_TOO_SMALL;
    // The answer may be empty here, for instance when the request could not be sent, so error
    // routines must cope with length 0.
    if (rv != APIL_RV_OK)
        return ops.to_error != nullptr
                   ? ops.to_error(rv, answer.data, answer.length, call)
                   : ApilConfirmResultToError(rv, answer.data, answer.length, call.error);
    if (ops.decode == nullptr)
        return PELORIX_STATUS_OK;
    return decoded_status(ops, ops.decode(answer.data, answer.length, call));
}

// The caller has a transaction to close only when this returns APIL_RV_OK; a failed encode closes
// it here.
APIL_RV open_and_send(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                      uint8_t choice, const void* request, const PELORIX_APDU_PROP* apdu,
                      uintptr_t user_data, uint32_t* tsm) {
    // Tested before the open, so that a choice without an encoder takes no transaction.
    if (!ApilHasRequestEncoder(choice))
        return APIL_RV_NO_ENCODER;
    TSM_INFO info{};
    APIL_RV rv = TSMClientOpen(source, destination, priority, choice, apdu, user_data, FALSE,
                               TSM_ASTATE_SYNC, tsm, &info);
    if (rv != APIL_RV_OK)
        return rv;
    rv = ApilEncodeRequest(choice, *tsm, request, &info);
    if (rv != APIL_RV_OK)
        TSMClientClose(*tsm);
    return rv;
}

// A source names one of the library's devices; its address is taken in the
// local form the device keeps.
bool hosted_source(const PELORIX_ADDRESS* source, NADDRESS* out) {
    // The converted address is first the key for the lookup and is then overwritten with the
    // device's own, so *out may hold the key even when false is returned.
    if (source == nullptr || !EncodeNetworkAddress(source, out))
        return false;
    // Held until the address has been copied out, because the record is used through a pointer
    // into the shared device table.
    ApilDataLock lock;
    const ApilDeviceRecord* device = ApilFindDeviceByAddress(out);
    // An image device is refused just like an address that matches no device.
    if (device == nullptr || ApilDeviceKind(device) == APIL_DEVICE_IMAGE)
        return false;
    *out = device->address;
    return true;
}

} // namespace

// When the open or the encoding fails, the answer is left as the caller set it up, and no
// transaction remains open.
APIL_RV ApilRunConfRequest(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                           uint8_t choice, const void* request, TL_BUFFER* answer,
                           const PELORIX_APDU_PROP* apdu, uintptr_t user_data) {
    uint32_t tsm = 0;
    APIL_RV rv =
        open_and_send(source, destination, priority, choice, request, apdu, user_data, &tsm);
    if (rv != APIL_RV_OK)
        return rv;
    return wait_confirm(tsm, answer);
}

// The lock covers the open as well, so that a confirmation arriving before
// the start has returned finds its transaction complete.
APIL_RV ApilStartConfRequest(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                             uint8_t choice, const void* request, const PELORIX_APDU_PROP* apdu,
                             ApilAsyncRequest* call, uint32_t* handle) {
    if (!ApilHasRequestEncoder(choice))
        return APIL_RV_NO_ENCODER;
    uint32_t tsm = 0;
    APIL_RV rv;
    {
        // ApilConfirmCallback takes the same lock for its lookup, so it sees the transaction
        // either fully sent or already closed. The early returns below release the lock too.
        ApilLocked lock(ApilCore().cli_tsm_lock);
        TSM_INFO info{};
        // The context pointer travels as the transaction's user data, from which
        // ApilConfirmCallback gets it back. After success the context belongs to that callback;
        // after a failure it is still the caller's.
        rv = TSMClientOpen(source, destination, priority, choice, apdu,
                           reinterpret_cast<uintptr_t>(call), TRUE, TSM_ASTATE_ASYNC, &tsm, &info);
        if (rv != APIL_RV_OK)
            return rv;
        rv = ApilEncodeRequest(choice, tsm, request, &info);
        if (rv != APIL_RV_OK) {
            // Closed while the lock is still held, so no confirmation can find a transaction whose
            // context the caller is about to free.
            TSMClientClose(tsm);
            return rv;
        }
    }
    *handle = tsm;
    return APIL_RV_OK;
}

PELORIX_STATUS ApilIssueRequest(const ApilRoute& route, const void* request,
                                const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                const ApilAsyncRequest& call) {
    return ApilIssueRequestFrom(route.from(), &route.destination, request, apdu, handle, call);
}

PELORIX_STATUS ApilIssueRequestFrom(const NADDRESS* source, const NADDRESS* destination,
                                    const void* request, const PELORIX_APDU_PROP* apdu,
                                    DWORD* handle, const ApilAsyncRequest& call) {
    // Cleared first, so the caller reads 0 after a failure and after a synchronous request, which
    // has no handle to give.
    if (handle != nullptr)
        *handle = 0;
    const uint8_t choice = call.ops->choice;
    if (call.callback != nullptr) {
        // The answer may come after the caller's call record is gone, so the request keeps its own
        // copy. Only the pointers are copied: the result and error records they name must stay
        // valid until the completion routine has run.
        auto* copy = static_cast<ApilAsyncRequest*>(OSAAlloc(sizeof(ApilAsyncRequest)));
        if (copy == nullptr)
            return PELORIX_STATUS_OUT_OF_MEMORY;
        *copy = call;
        uint32_t tsm = 0;
        APIL_RV rv =
            ApilStartConfRequest(source, destination, 0, choice, request, apdu, copy, &tsm);
        if (rv != APIL_RV_OK) {
            // No confirmation will come for a failed start, so the copy is freed here. After a
            // successful start it must not be touched, since the confirmation thread may already
            // have freed it.
            OSAFree(copy);
            return RVRecode(rv);
        }
        // The completion routine can run before this store, so it should rely on the handle it is
        // passed and not on this variable.
        if (handle != nullptr)
            *handle = tsm;
        return PELORIX_STATUS_OK;
    }
    TL_BUFFER answer{};
    // Initialised before the request, so that complete and TlBufferFree get a valid empty buffer
    // even if nothing was sent.
    TlBufferInit(&answer);
    // The decoders take a record they may change, while the caller's is const, hence the copy.
    ApilAsyncRequest sync = call;
    APIL_RV rv = ApilRunConfRequest(source, destination, 0, choice, request, &answer, apdu, 0);
    // The answer must be decoded before its buffer is freed on the next line.
    PELORIX_STATUS status = complete(rv, answer, sync);
    TlBufferFree(&answer);
    return status;
}

PELORIX_STATUS ApilCheckDestination(const PELORIX_ADDRESS* destination, bool record_ok,
                                    NADDRESS* to) {
    if (!ApilIsInitialised())
        return PELORIX_STATUS_NOT_INITIALIZED;
    // The address is converted before record_ok is looked at, so *to can be filled although the
    // call is refused.
    if (destination == nullptr || !EncodeNetworkAddress(destination, to) || !record_ok)
        return PELORIX_STATUS_INVALID_PARAMETER;
    return PELORIX_STATUS_OK;
}

PELORIX_STATUS ApilCheckRequest(const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
                                bool record_ok, ApilRoute* route) {
    if (!ApilIsInitialised())
        return PELORIX_STATUS_NOT_INITIALIZED;
    route->from_source = ApilLibrary.sends_from_source;
    // Where requests do not leave from their source, the source argument is not looked at and may
    // be null; route->from() then yields null as well.
    if (route->from_source && !hosted_source(source, &route->source))
        return PELORIX_STATUS_INVALID_PARAMETER;
    return ApilCheckDestination(destination, record_ok, &route->destination);
}

bool ApilTextOk(uint32_t set, const void* text) {
    // The null test covers every set, so the copy below always has something to read from.
    if (text == nullptr || set > PELORIX_CHARSET_88591)
        return false;
    if (set != PELORIX_CHARSET_DBCS)
        return true;
    PELORIX_DBCS_STRING dbcs;
    // Copied out because the caller's pointer is untyped and need not be aligned for the
    // structure.
    std::memcpy(&dbcs, text, sizeof dbcs);
    return dbcs.String != nullptr;
}

PELORIX_STATUS ApilCheckAndIssue(const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
                                 bool record_ok, const void* request, const PELORIX_APDU_PROP* apdu,
                                 DWORD* handle, const ApilAsyncRequest& call) {
    // Held until this function returns, the synchronous wait included, so that a close waits for
    // the request to end before it frees the devices.
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    ApilRoute route;
    if (PELORIX_STATUS s = ApilCheckRequest(source, destination, record_ok, &route);
        s != PELORIX_STATUS_OK)
        return s;
    return ApilIssueRequest(route, request, apdu, handle, call);
}

// The callback is stored under one general type and cast back here. A service may name this
// function in its ops only if its completion routine takes a result and an error record; otherwise
// the arguments would not match.
void ApilNotifyResult(const ApilAsyncRequest& call, DWORD handle, const PELORIX_ADDRESS* responder,
                      const PELORIX_ADDRESS* own, PELORIX_STATUS status) {
    reinterpret_cast<PelorixConfirmResult>(call.callback)(handle, responder, own, status,
                                                          call.result, call.error);
}

// Room for a reject or abort reason, or an Error with one-octet codes.
const uint32_t kApilPlainAnswer = 4;

// For completion routines that take no result pointer; the cast must match the routine the export
// accepted, as in ApilNotifyResult.
void ApilNotifyPlain(const ApilAsyncRequest& call, DWORD handle, const PELORIX_ADDRESS* responder,
                     const PELORIX_ADDRESS* own, PELORIX_STATUS status) {
    reinterpret_cast<PelorixConfirmPlain>(call.callback)(handle, responder, own, status,
                                                         call.error);
}

// The error class and code of an Error answer, or the reason of a Reject or
// Abort, into the error record.
PELORIX_STATUS ApilConfirmResultToError(APIL_RV rv, const uint8_t* data, uint32_t length,
                                        PELORIX_ERROR* error) {
    // Worked out before the null test, so a caller without an error record still gets the full
    // status.
    PELORIX_STATUS status = RVRecode(rv);
    if (error == nullptr)
        return status;
    // Statuses other than Error, Reject and Abort leave the record as it was, so its fields mean
    // something only together with one of these three.
    if (status == PELORIX_STATUS_BACNET_ERROR) {
        IO_READER r{data, length};
        uint32_t cls = 0, code = 0;
        // The class comes before the code in the answer, and both calls share one reader, so their
        // order must stay.
        IoGetAnyInteger(&r, 4, &cls, IO_TAG_ENUMERATED, FALSE);
        IoGetAnyInteger(&r, 4, &code, IO_TAG_ENUMERATED, FALSE);
        error->FailureType = PELORIX_FAILURE_ERROR;
        error->ErrorClass = cls;
        error->ErrorCode = code;
    } else if (status == PELORIX_STATUS_BACNET_REJECT || status == PELORIX_STATUS_BACNET_ABORT) {
        error->FailureType =
            status == PELORIX_STATUS_BACNET_REJECT ? PELORIX_FAILURE_REJECT : PELORIX_FAILURE_ABORT;
        // Reject and Abort share this field, and FailureType tells them apart. A first octet of 9
        // is stored as 9, and an empty answer as 0.
        error->RejectReason = length > 0 ? data[0] : 0;
    }
    return status;
}

// Runs on the link's confirmation thread; the context and the TSM end here.
void ApilConfirmCallback(APIL_RV result, uint32_t tsm) {
    // Only these three results complete a request; any other returns before the transaction is
    // looked up.
    if (result != APIL_RV_OK && result != APIL_RV_NO_MEMORY && result != APIL_RV_RESPONSE_TOO_LONG)
        return;
    TSM_INFO info{};
    {
        // The lock is held for the lookup and the state change only. It must be free again before
        // the completion routine runs, as that routine may start a new request, which takes the
        // same lock.
        ApilLocked lock(ApilCore().cli_tsm_lock);
        if (!TlGetCliTsmInfo(tsm, &info))
            return;
        TlSetCliTsmAstate(tsm, kAsyncTaken);
    }
    // The copy made by ApilIssueRequestFrom, owned by this function from here on.
    auto* call = reinterpret_cast<ApilAsyncRequest*>(info.user_data);
    TL_BUFFER answer{};
    TlBufferInit(&answer);
    APIL_RV rv = result;
    // For the other two results there is no data to fetch: the answer stays empty and complete
    // takes its error path.
    if (rv == APIL_RV_OK) {
        TlReleaseCliTsmData(tsm, &answer);
        info.buffer = answer;
        rv = TermCodeRecode(checked_term_code(info));
    }
    PELORIX_ADDRESS responder, own;
    ApilDecodeAddress(info.peer_addr, responder);
    ApilDecodeAddress(info.own_addr, own);
    PELORIX_STATUS status = complete(rv, answer, *call);
    // Runs after the result records are filled and before the transaction is closed, so the handle
    // still names an open transaction during the routine.
    call->ops->notify(*call, tsm, &responder, &own, status);
    TlBufferFree(&answer);
    {
        ApilLocked lock(ApilCore().cli_tsm_lock);
        TSMClientClose(tsm);
    }
    // The last use of the context: notify must not keep a reference to it.
    OSAFree(call);
}
