// The two request paths under the confirmed exports: the caller's thread
// waits for the answer, or a completion routine receives it on the link's
// confirmation thread.
#pragma once

#include <cstdint>

#include "plxapicore.h"
#include "plxcommon.h"

struct ApilAsyncRequest;

// What differs between the confirmed services on their way back.
struct ApilServiceOps {
    uint8_t choice;
    // Services without result data keep at most this many answer octets.
    uint32_t fixed_answer;
    // Decoders whose -70 means 4 and -65 means 54 (else RVRecode).
    bool maps_place_errors;
    // The ACK's parameters into the result records; NULL: nothing to decode.
    APIL_RV (*decode)(const uint8_t* data, uint32_t length, ApilAsyncRequest& call);
    // The outcome of an Error, Reject, Abort or failure into the error
    // record; NULL: ApilConfirmResultToError.
    PELORIX_STATUS(*to_error)
    (APIL_RV rv, const uint8_t* data, uint32_t length, ApilAsyncRequest& call);
    // Calls the completion routine with the service's trailing arguments.
    void (*notify)(const ApilAsyncRequest& call, DWORD handle, const PELORIX_ADDRESS* responder,
                   const PELORIX_ADDRESS* own, PELORIX_STATUS status);
};

// One request on its way: the caller's records the answer goes into. For a
// request with a callback it is allocated and lives until the callback ran.
struct ApilAsyncRequest {
    PelorixConfirmProc callback;
    const ApilServiceOps* ops;
    PELORIX_ERROR* error;
    const void* request;
    void* result;
    void* extra;
    uint32_t capacity;
};

// The encoders of the confirmed services: the record encoded and sent on the
// client transaction. Choices 21 to 25 and above 29 have none.
bool ApilHasRequestEncoder(uint8_t choice);
APIL_RV ApilEncodeRequest(uint8_t choice, uint32_t tsm, const void* request, TSM_INFO* info);

// Sends the request and waits for the answer; the answer's whole buffer is
// handed over in *answer (to free with TlBufferFree).
APIL_RV ApilRunConfRequest(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                           uint8_t choice, const void* request, TL_BUFFER* answer,
                           const PELORIX_APDU_PROP* apdu, uintptr_t user_data);

// Starts the request; the completion comes with the context.
APIL_RV ApilStartConfRequest(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                             uint8_t choice, const void* request, const PELORIX_APDU_PROP* apdu,
                             ApilAsyncRequest* call, uint32_t* handle);

// The two ends of a request. In a library whose requests leave from one of
// its own devices the source is that device's address; elsewhere the
// service sends from the port's own address.
struct ApilRoute {
    NADDRESS source{};
    NADDRESS destination{};
    bool from_source = false;
    const NADDRESS* from() const { return from_source ? &source : nullptr; }
};

// The checks of a request sent from the library's choice of device: 3 when
// the library is not initialised, 16 for a destination that does not convert
// or a record that failed its checks, else 0 with the destination in *to.
PELORIX_STATUS ApilCheckDestination(const PELORIX_ADDRESS* destination, bool record_ok,
                                    NADDRESS* to);

// The first checks of a request export: 3 when the library is not
// initialised; 16 for a source that does not convert or names no device of
// the library (where requests leave from their source; looked up under the
// data mutex), a destination that does not convert, or a record that failed
// its checks; else 0 with the two ends in *route.
PELORIX_STATUS ApilCheckRequest(const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
                                bool record_ok, ApilRoute* route);

// A text of the set given by pointer: the set 0 to 5, the text there, and
// for DBCS (1) the string of its PELORIX_DBCS_STRING.
bool ApilTextOk(uint32_t set, const void* text);

// A caller's buffer is described by a pointer and a size set or unset
// together.
inline bool ApilBufferConsistent(const void* buffer, uint32_t size) {
    return (buffer == nullptr) == (size == 0);
}

// ApilCheckRequest, then ApilIssueRequest.
PELORIX_STATUS ApilCheckAndIssue(const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
                                 bool record_ok, const void* request, const PELORIX_APDU_PROP* apdu,
                                 DWORD* handle, const ApilAsyncRequest& call);

// The completion routine of services with one result record, called with
// (..., result, error).
void ApilNotifyResult(const ApilAsyncRequest& call, DWORD handle, const PELORIX_ADDRESS* responder,
                      const PELORIX_ADDRESS* own, PELORIX_STATUS status);

// The answer area of services without result data, the completion routine
// called with (..., error).
extern const uint32_t kApilPlainAnswer;
void ApilNotifyPlain(const ApilAsyncRequest& call, DWORD handle, const PELORIX_ADDRESS* responder,
                     const PELORIX_ADDRESS* own, PELORIX_STATUS status);

// The whole confirmed export after its checks: synchronous when the call has
// no callback, else started with a copy of the call.
PELORIX_STATUS ApilIssueRequest(const ApilRoute& route, const void* request,
                                const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                const ApilAsyncRequest& call);
// The same from a local device's own address (NULL: the service's choice).
PELORIX_STATUS ApilIssueRequestFrom(const NADDRESS* source, const NADDRESS* destination,
                                    const void* request, const PELORIX_APDU_PROP* apdu,
                                    DWORD* handle, const ApilAsyncRequest& call);

PELORIX_STATUS ApilConfirmResultToError(APIL_RV rv, const uint8_t* data, uint32_t length,
                                        PELORIX_ERROR* error);

// The link's handler of asynchronous confirmations.
void ApilConfirmCallback(APIL_RV result, uint32_t tsm);
