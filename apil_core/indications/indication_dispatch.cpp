// Dispatch of incoming requests from the link's receive threads: the checker
// answers malformed requests, the service's handler the rest.
#include "indication_dispatch.h"

#include <cstring>

#include "core_state.h"
#include "notification_handlers.h"
#include "plxparser.h"

namespace {

// Takes incoming requests from the transport, checks them and passes them to the handler of their
// service. A confirmed request is marked as taken, given a buffer large enough for a short answer,
// and then either answered by the checker or handed to its handler, whose return code decides
// whether the buffer is sent, the request released or left open. The answer is built in the buffer
// that brought the request. An unconfirmed request gets no answer and is released once its handler
// is done.
constexpr uint32_t kSmallestAnswerBuffer = 20;
constexpr uint8_t kEnumeratedTag = 0x91;

ApilConfHandler conf_handler(uint8_t choice) {
    if (choice >= PLX_CONF_CHOICES)
        return nullptr;
    // The core's own handler takes precedence; the library's table is consulted only when the core
    // has none for this choice.
    if (ApilCoreConfHandler(choice) != nullptr)
        return ApilCoreConfHandler(choice);
    const auto* library = ApilLibrary.conf_handlers;
    return library != nullptr ? library[choice] : nullptr;
}

ApilUnconfHandler unconf_handler(uint8_t choice) {
    if (choice >= PLX_UNCONF_CHOICES)
        return nullptr;
    if (ApilCoreUnconfHandler(choice) != nullptr)
        return ApilCoreUnconfHandler(choice);
    const auto* library = ApilLibrary.unconf_handlers;
    return library != nullptr ? library[choice] : nullptr;
}

void release(uint32_t tsm) {
    TlTransmit(tsm, HIGH_REQ_SRV_RELEASE, nullptr);
}

// Sends the request buffer back as the answer; a failed send releases the
// request without answer.
void answer(uint32_t tsm, uint32_t code, TL_BUFFER* request) {
    if (TlTransmit(tsm, code, request) != APIL_RV_OK)
        release(tsm);
}

// Room for the 4-octet Error and the reasons the checker writes in place.
bool ensure_answer_room(uint32_t tsm, TSM_INFO& info) {
    if (info.buffer.capacity >= kSmallestAnswerBuffer)
        return true;
    TL_BUFFER bigger;
    if (!TlBufferAlloc(kSmallestAnswerBuffer, &bigger))
        return false;
    // The checker and the handler have yet to read the request, so it moves into the new buffer
    // with its length.
    std::memcpy(bigger.data, info.buffer.data, info.buffer.length);
    bigger.length = info.buffer.length;
    // The new buffer is freed here only if the transaction refuses it, and info.buffer is switched
    // only after it was accepted.
    if (!TlResetSrvTsmData(tsm, &bigger)) {
        TlBufferFree(&bigger);
        return false;
    }
    info.buffer = bigger;
    return true;
}

// The checker's Reject or Error for a malformed request; false when the
// request passed.
bool answered_by_checker(uint32_t tsm, TSM_INFO& info) {
    TL_BUFFER& b = info.buffer;
    // The request's buffer is also the checker's output, so a reason or error it writes replaces
    // the start of the request.
    int32_t rv = TestConfServRequest(info.service_choice, b.data, b.length, b.data);
    if (rv == PRS_PASSED)
        return false;
    if (rv == PRS_REJECTED) {
        b.length = 1;
        answer(tsm, HIGH_REQ_REJECT, &b);
    } else if (rv == PRS_ERROR) {
        // The checker leaves the class in octet 1 and the code in octet 3; adding the tags at 0
        // and 2 completes the Error. Class 2 with code 31 is sent as 91 02 91 1F.
        b.data[0] = kEnumeratedTag;
        b.data[2] = kEnumeratedTag;
        b.length = 4;
        answer(tsm, HIGH_REQ_ERROR, &b);
    }
    return true;
}

void dispatch_confirmed(uint32_t tsm, TSM_INFO& info) {
    ApilConfHandler handler = conf_handler(info.service_choice);
    if (handler == nullptr) {
        release(tsm);
        return;
    }
    // The handler may replace info.buffer with a larger one, so the answer is sent from info and
    // not from an earlier copy.
    uint32_t code = handler(tsm, &info.buffer, &info);
    // A code that is neither a release nor in the answer range below sends nothing, which leaves a
    // request kept by a hook open.
    if (code == APIL_IND_RELEASE || code == APIL_IND_RELEASE_QUIETLY)
        release(tsm);
    else if (code >= HIGH_REQ_CONF_SERV_RESPONSE && code <= HIGH_REQ_ABORT_SRV)
        answer(tsm, code, &info.buffer);
}

} // namespace

void ApilConfIndicationCallback(uint32_t tsm, APIL_RV result) {
    if (result != APIL_RV_OK)
        return;
    TSM_INFO info{};
    {
        // Reading the request and marking it taken happen under one lock, so no other holder of it
        // sees the state in between.
        ApilLocked lock(ApilCore().srv_tsm_lock);
        if (!TlGetSrvTsmInfo(tsm, &info))
            return;
        TlSetSrvTsmAstate(tsm, kTaken);
        // The copy was read before the mark was set, so it is updated separately.
        info.app_state = kTaken;
    }
    // Must precede the checker, which writes into the buffer without being told its capacity.
    if (!ensure_answer_room(tsm, info)) {
        release(tsm);
        return;
    }
    if (!answered_by_checker(tsm, info))
        dispatch_confirmed(tsm, info);
}

void ApilUnconfIndicationCallback(uint32_t tsm) {
    TSM_INFO info{};
    if (TlGetSrvTsmInfo(tsm, &info)) {
        const TL_BUFFER& b = info.buffer;
        ApilUnconfHandler handler = unconf_handler(info.service_choice);
        if (handler != nullptr &&
            TestUnconfServRequest(info.service_choice, b.data, b.length) == PRS_PASSED)
            handler(tsm, &info.buffer, &info);
    }
    // Runs on each path, even when the request could not be read or has no handler, and only after
    // the handler has finished with the buffer.
    TlTransmit(tsm, HIGH_REQ_UNCONF_RELEASE, nullptr);
}
