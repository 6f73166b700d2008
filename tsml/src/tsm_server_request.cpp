// Requests from the network for an application: a confirmed request starts
// or continues a server transaction (135-2004 5.4.5); an
// unconfirmed one is carried to the application by a record of its own.
#include <algorithm>
#include <cinttypes>

#include "osa.h"
#include "tsm_server.h"
#include "tsml_user.h"

namespace {

// The Abort goes first because it needs the path and invoke ID of a record that ServerFree may
// hand back to the pool.
void abort_and_free(TSML_TSM* tsm, uint8_t reason) {
    TsmSendAbort(tsm, reason);
    ServerFree(tsm);
}

// A timeout of 0 means that the application may take as long as it likes.
void start_timer_if_set(TSML_TSM* tsm, uint32_t ms) {
    if (ms != 0)
        TsmStartTimer(tsm, ms);
}

// What the request head says of the requester stays with the transaction.
void take_request(TSML_TSM* tsm, const APDU_EVENT& e) {
    tsm->path = e.path;
    tsm->invoke_id = e.head.invoke_id;
    tsm->service_choice = e.head.service_choice;
    // The smaller limit wins: a requester that takes 480 octets gets no larger answer, even if
    // this side could send 1476.
    tsm->response_limit = std::min(DecodeMaxResp(e.head.max_apdu_code), tsm->params.max_apdu);
    tsm->peer_max_segments = DecodeMaxSegs(e.head.max_segs_code);
    tsm->peer_accepts_segments = e.head.accepts_segments ? 1 : 0;
    // Comes after path and invoke ID are set, since the key is made from them.
    ServerIndex(tsm);
}

void deliver_whole(TSML_TSM* tsm, PDU_HANDLE pdu) {
    // Timer and state are set before delivery: a failed delivery frees the record and stops the
    // timer, and starting it afterwards would leave it running on a pooled record.
    start_timer_if_set(tsm, tsm->params.apdu_timeout);
    tsm->state = TSM_AWAIT;
    ServerDeliver(tsm, LOW_REQ_CONF_SERV_IND, TsmMessageFromPdu(tsm, LOW_REQ_CONF_SERV_IND, pdu));
}

void start_segments(TSML_TSM* tsm, const APDU_EVENT& e) {
    // Without a running transaction only segment 0 can begin one; a later segment has lost its
    // beginning.
    if (e.head.sequence != 0) {
        abort_and_free(tsm, PLX_ABORT_INVALID_APDU_IN_THIS_STATE);
    } else if (tsm->params.segmentation != PLX_SEGMENTATION_SEGMENTED_BOTH &&
               tsm->params.segmentation != PLX_SEGMENTATION_SEGMENTED_RECEIVE) {
        abort_and_free(tsm, PLX_ABORT_SEGMENTATION_NOT_SUPPORTED);
    } else if (TsmStartReassembly(tsm, e.head, e.pdu, kSegmentedRequestHead) != 0) {
        abort_and_free(tsm, PLX_ABORT_PREEMPTED_BY_HIGHER_PRIORITY_TASK);
    } else {
        TsmStartTimer(tsm, TsmSegmentWaitMs(tsm));
        tsm->state = TSM_SEGMENTED_REQUEST;
    }
}

void new_transaction(TSML_TSM* tsm, const APDU_EVENT& e) {
    take_request(tsm, e);
    const uint32_t head = e.head.segmented ? kSegmentedRequestHead : kConfirmedRequestHead;
    // max_apdu limits the whole APDU, so the head is added back to the data length. The check
    // covers the first segment alone; the total is limited by the store's capacity.
    if (ApduDataLength(e.pdu) + head > tsm->params.max_apdu)
        abort_and_free(tsm, PLX_ABORT_BUFFER_OVERFLOW);
    else if (!e.head.segmented)
        deliver_whole(tsm, e.pdu);
    else
        start_segments(tsm, e);
}

// A segment that cannot be stored never leaves a gap in the request: the
// transaction ends as when its last segment does not fit.
void next_request_segment(TSML_TSM* tsm, const APDU_EVENT& e) {
    if (!e.head.segmented) {
        abort_and_free(tsm, PLX_ABORT_INVALID_APDU_IN_THIS_STATE);
        return;
    }
    uint16_t sent = 0;
    switch (TsmTakeSegment(tsm, e.head, e.pdu, &sent)) {
    case SegmentStep::NoRoom:
        abort_and_free(tsm, PLX_ABORT_BUFFER_OVERFLOW);
        return;
    case SegmentStep::NoMemory:
        abort_and_free(tsm, PLX_ABORT_PREEMPTED_BY_HIGHER_PRIORITY_TASK);
        return;
    case SegmentStep::Last: {
        // Stopped explicitly because an apdu_timeout of 0 starts no new timer, and the old segment
        // timer would then expire as if the application had been too slow.
        TsmStopTimer(tsm);
        start_timer_if_set(tsm, tsm->params.apdu_timeout);
        tsm->state = TSM_AWAIT;
        // The store gives up the buffer, so a later ServerFree does not free it too. The room kept
        // in front of the data takes the message head, and the request needs no further copy.
        void* msg = StoreRelease(&tsm->data);
        ServerDeliver(tsm, LOW_REQ_CONF_SERV_IND, msg);
        return;
    }
    default:
        // Stored, WindowDone and OutOfOrder all restart the wait for the next segment.
        TsmStartTimer(tsm, TsmSegmentWaitMs(tsm));
    }
}

void running_transaction(TSML_TSM* tsm, const APDU_EVENT& e) {
    switch (tsm->state) {
    case TSM_SEGMENTED_REQUEST:
        next_request_segment(tsm, e);
        break;
    case TSM_AWAIT: // a repeated request while the application answers
        // The client may have missed the last SegmentACK, so it is sent again. A repeated
        // unsegmented request is dropped, and the application does not see it twice.
        if (e.head.segmented)
            TsmSendSegmentAck(tsm, false, tsm->last_seq);
        break;
    default:
        // ServerFind returns no idle record, so this is a request that reuses the invoke ID of a
        // segmented answer still being sent.
        abort_and_free(tsm, PLX_ABORT_OTHER);
        break;
    }
}

void count_request(TSML_USER* user, PDU_HANDLE pdu) {
    user->counters[CNT_SRV_PDUS_IN] += 1;
    user->counters[CNT_SRV_OCTETS_IN] += ApduDataLength(pdu);
}

} // namespace

void TsmServerRequest(TSML_USER* user, APDU_EVENT* event) {
    count_request(user, event->pdu);
    // A running transaction is looked for before the share is checked, so a requester that has
    // used up its share can still finish what it began.
    TSML_TSM* tsm = ServerFind(user, event->path, event->head.invoke_id);
    if (tsm != nullptr) {
        running_transaction(tsm, *event);
    } else if (ServerRequesterFull(user, event->path)) {
        TsmAbortUnmatched(*event, true, PLX_ABORT_OUT_OF_RESOURCES);
    } else if ((tsm = ServerTake(user)) != nullptr) {
        new_transaction(tsm, *event);
    } else {
        OSALogLimited(OSA_LOG_ERROR, "TSML: Cannot allocate server TSM userID=%" PRIu32,
                      user->user_id);
        TsmAbortUnmatched(*event, true, PLX_ABORT_PREEMPTED_BY_HIGHER_PRIORITY_TASK);
    }
    // Every path above ends here, so the event's PDU is given back exactly once; none of the
    // functions called may do it.
    PDUDereference(event->pdu);
}

void TsmServerUnconfirmed(TSML_USER* user, const APDU_EVENT& event) {
    count_request(user, event.pdu);
    TSML_TSM* tsm = ServerTake(user);
    // Without a free record the request is dropped, though already counted; an unconfirmed request
    // has no answer that could report it.
    if (tsm == nullptr)
        return;
    tsm->path = event.path;
    tsm->service_choice = event.head.service_choice;
    // The record is neither indexed nor given a timer and stays in TSM_IDLE; it only carries the
    // request until the application releases it. The PDU stays with the caller.
    ServerDeliver(tsm, LOW_REQ_UNCONF_SERV_IND,
                  TsmMessageFromPdu(tsm, LOW_REQ_UNCONF_SERV_IND, event.pdu));
}
