// The application's answers to requests its hooks kept. Each answer takes the
// request from "held" to "answering"; a refused or failed answer gives it
// back, so that the application can answer it properly.
#include <cstring>

#include "answer_reader.h"
#include "apil_rv.h"
#include "core_state.h"
#include "indication_dispatch.h"
#include "request_writer.h"
#include "service_answers.h"

namespace {

// Answer kinds a confirmed service allows.
enum : uint8_t { kSimpleAck = 1, kError = 2, kComplexAck = 4, kOwnError = 8 };

constexpr uint32_t kAnswerBuffer = 50;

uint8_t ApilResponseKinds(uint8_t choice) {
    switch (choice) {
    case PLX_CONF_GET_ALARM_SUMMARY:
    case PLX_CONF_GET_ENROLLMENT_SUMMARY:
    case PLX_CONF_ATOMIC_READ_FILE:
    case PLX_CONF_ATOMIC_WRITE_FILE:
    case PLX_CONF_READ_PROPERTY:
    case PLX_CONF_READ_PROPERTY_CONDITIONAL:
    case PLX_CONF_READ_PROPERTY_MULTIPLE:
    case PLX_CONF_VT_OPEN:
    case PLX_CONF_VT_DATA:
    case PLX_CONF_AUTHENTICATE:
    case PLX_CONF_READ_RANGE:
    case PLX_CONF_GET_EVENT_INFORMATION:
        return kComplexAck | kError;
    case PLX_CONF_ADD_LIST_ELEMENT:
    case PLX_CONF_REMOVE_LIST_ELEMENT:
    case PLX_CONF_WRITE_PROPERTY_MULTIPLE:
    case PLX_CONF_VT_CLOSE:
        return kSimpleAck | kOwnError;
    case PLX_CONF_CREATE_OBJECT:
    case PLX_CONF_PRIVATE_TRANSFER:
        return kComplexAck | kOwnError;
    default:
        return choice < PLX_CONF_CHOICES ? kSimpleAck | kError : 0;
    }
}

struct Prepared {
    PELORIX_STATUS status;
    TSM_INFO info;
};

PELORIX_STATUS state_status(const TSM_INFO& info) {
    return info.app_state <= kReleased ? PELORIX_STATUS_ILLEGAL_RESPONSE : PELORIX_STATUS_ERROR;
}

// Takes a held request for an answer.
Prepared prepare(DWORD handle, uint32_t next_state) {
    Prepared p{PELORIX_STATUS_OK, {}};
    ApilLocked lock(ApilCore().srv_tsm_lock);
    if (!TlGetSrvTsmInfo(handle, &p.info))
        p.status = PELORIX_STATUS_INVALID_PARAMETER;
    else if (p.info.app_state != kHeld)
        p.status = state_status(p.info);
    else
        TlSetSrvTsmAstate(handle, next_state);
    return p;
}

// A failed answer leaves the request held.
PELORIX_STATUS finish(DWORD handle, APIL_RV rv, TL_BUFFER* answer) {
    if (rv == APIL_RV_OK)
        return PELORIX_STATUS_OK;
    if (answer != nullptr)
        TlBufferFree(answer);
    ApilLocked lock(ApilCore().srv_tsm_lock);
    TlSetSrvTsmAstate(handle, kHeld);
    return RVRecode(rv);
}

// The first write of a WritePropertyMultiple request, as the failed one.
bool put_first_write(ApilWriter& w, const TL_BUFFER& request) {
    IO_READER r{request.data, request.length};
    PELORIX_OBJECT_ID id{};
    uint32_t property = 0, index = 0;
    if (!ApilReadContextObjectId(r, 0, &id) || !ApilReadOpening(r, 1) ||
        !ApilReadContextUnsigned(r, 0, &property))
        return false;
    bool indexed = ApilNextIs(r, 1) && ApilReadContextUnsigned(r, 1, &index);
    return ApilPutOpening(w, 1) && ApilPutContextObjectId(w, 0, id) &&
           ApilPutContextUnsigned(w, 1, property) &&
           (!indexed || ApilPutContextUnsigned(w, 2, index)) && ApilPutClosing(w, 1);
}

// The vendor and service number of a ConfirmedPrivateTransfer request.
bool put_transfer_ids(ApilWriter& w, const TL_BUFFER& request) {
    IO_READER r{request.data, request.length};
    uint32_t vendor = 0, service = 0;
    return ApilReadContextUnsigned(r, 0, &vendor) && ApilReadContextUnsigned(r, 1, &service) &&
           ApilPutContextUnsigned(w, 1, vendor) && ApilPutContextUnsigned(w, 2, service);
}

// The error answer in the form the service allows: a plain Error, or the
// service's own error with the error inside [0] and what it adds after.
APIL_RV encode_error(ApilWriter& w, uint8_t choice, uint32_t cls, uint32_t code,
                     const TL_BUFFER& request) {
    const bool own_form = (ApilResponseKinds(choice) & kOwnError) != 0;
    const APIL_RV rv = ApilPutErrorPair(w, cls, code, own_form);
    if (rv != APIL_RV_OK || !own_form)
        return rv;
    bool added;
    switch (choice) {
    case PLX_CONF_WRITE_PROPERTY_MULTIPLE:
        added = put_first_write(w, request);
        break;
    case PLX_CONF_PRIVATE_TRANSFER:
        added = put_transfer_ids(w, request);
        break;
    default: // the first failed element is not known
        added = ApilPutContextUnsigned(w, 1, 0);
        break;
    }
    if (!added)
        return APIL_RV_MALFORMED;
    return APIL_RV_OK;
}

// A held request's answer: the steps every answer export shares.
template <typename F> PELORIX_STATUS answer_held(DWORD handle, uint32_t next_state, F answer) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    Prepared p = prepare(handle, next_state);
    if (p.status != PELORIX_STATUS_OK)
        return p.status;
    return answer(p.info);
}

// An answer with data, written into a buffer of its own.
template <typename F>
PELORIX_STATUS send_written(DWORD handle, uint32_t code, F write,
                            uint32_t capacity = kAnswerBuffer) {
    TL_BUFFER b;
    if (!TlBufferAlloc(capacity, &b))
        return finish(handle, APIL_RV_NO_MEMORY, nullptr);
    ApilWriter w = ApilMakeWriter(b.data, capacity);
    APIL_RV rv = write(w);
    if (rv != APIL_RV_OK)
        return finish(handle, rv, &b);
    b.length = w.length;
    return finish(handle, TlTransmit(handle, code, &b), nullptr);
}

// A Reject or an Abort: one octet with the reason.
PELORIX_STATUS send_reason(DWORD handle, uint32_t code, DWORD reason) {
    return answer_held(handle, kAnswering, [&](const TSM_INFO&) {
        return send_written(handle, code, [reason](ApilWriter& w) {
            const uint8_t octet = static_cast<uint8_t>(reason);
            return ApilPutOctets(w, &octet, 1) ? APIL_RV_OK : APIL_RV_TOO_SMALL;
        });
    });
}

} // namespace

APIL_RV ApilPutErrorPair(ApilWriter& w, uint32_t cls, uint32_t code, bool enclosed) {
    if (cls > 0xFFFF || code > 0xFFFF)
        return APIL_RV_INVALID_ARGUMENT;
    if ((enclosed && !ApilPutOpening(w, 0)) || !ApilPutEnumerated(w, cls) ||
        !ApilPutEnumerated(w, code) || (enclosed && !ApilPutClosing(w, 0)))
        return APIL_RV_TOO_SMALL;
    return APIL_RV_OK;
}

namespace {

// An answer that does not fit: too long for the segments the requester
// takes, or for the one APDU it takes.
APIL_RV out_of_room(const TSM_INFO& info) {
    return info.needs_segmentation != 0 ? APIL_RV_RESPONSE_TOO_LONG : APIL_RV_NO_SEGMENTATION;
}

} // namespace

PELORIX_STATUS ApilSendAnswer(DWORD handle, uint32_t choices, uint32_t capacity, uint32_t code,
                              ApilAnswerWriter write, const void* args) {
    return answer_held(handle, kAnswering, [&](const TSM_INFO& info) {
        if (info.service_choice >= 32 || (choices & 1u << info.service_choice) == 0)
            return finish(handle, APIL_RV_ILLEGAL_RESPONSE, nullptr);
        return send_written(
            handle, code,
            [&](ApilWriter& w) {
                const APIL_RV rv = write(w, args);
                return rv == APIL_RV_TOO_SMALL ? out_of_room(info) : rv;
            },
            capacity != 0 ? capacity : info.max_data);
    });
}

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixSrvcResponse(DWORD handle) {
    return answer_held(handle, kAnswering, [handle](const TSM_INFO& info) {
        if ((ApilResponseKinds(info.service_choice) & kSimpleAck) == 0)
            return finish(handle, APIL_RV_ILLEGAL_RESPONSE, nullptr);
        return finish(handle, TlTransmit(handle, HIGH_REQ_CONF_SERV_RESPONSE, nullptr), nullptr);
    });
}

PLX_EXPORT PELORIX_STATUS PelorixSrvcError(DWORD handle, DWORD error_class, DWORD error_code) {
    return answer_held(handle, kAnswering, [&](const TSM_INFO& info) {
        return send_written(handle, HIGH_REQ_ERROR, [&](ApilWriter& w) {
            return encode_error(w, info.service_choice, error_class, error_code, info.buffer);
        });
    });
}

PLX_EXPORT PELORIX_STATUS PelorixSrvcAbort(DWORD handle, DWORD reason) {
    return send_reason(handle, HIGH_REQ_ABORT_SRV, reason);
}

PLX_EXPORT PELORIX_STATUS PelorixSrvcReject(DWORD handle, DWORD reason) {
    return send_reason(handle, HIGH_REQ_REJECT, reason);
}

PLX_EXPORT PELORIX_STATUS PelorixSrvcIgnore(DWORD handle) {
    return answer_held(handle, kReleased, [handle](const TSM_INFO&) {
        return RVRecode(TlTransmit(handle, HIGH_REQ_SRV_RELEASE, nullptr));
    });
}

} // extern "C"
