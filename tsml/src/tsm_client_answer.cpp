// The answers of servers to the client transactions: matched to their
// transaction, then taken as the transaction's state allows (135-2004 5.4.4).
#include <cinttypes>

#include "osa.h"
#include "tsm_client.h"

namespace {

// Takes each received answer to its transaction and lets the transaction's state decide what it
// means. A handler may end the transaction with a confirmation, start or continue a reassembly in
// tsm->data, move a segmented request along, or abort. After a handler has ended the transaction,
// the record is idle and off the active list, so it must not touch the record again. Handlers only
// borrow the PDU, which TsmClientAnswer releases once at the end.
bool segmented_ack(const APDU_HEAD& head) {
    return head.type == APDU_COMPLEX_ACK && head.segmented;
}

// A Reject or an Abort hands on its reason alone.
void* answer_message(const TSML_TSM* tsm, const APDU_EVENT& e) {
    void* msg = TsmMessageFromPdu(tsm, LOW_REQ_CONFIRMATION, e.pdu);
    // The head was written for the full PDU length. ClientEnd writes it again from this smaller
    // size, so the application sees a data_len of 1.
    if (msg != nullptr && (e.head.type == APDU_REJECT || e.head.type == APDU_ABORT))
        OSASetDataSize(msg, TSML_MSG_HEADER_SIZE + 1);
    return msg;
}

// A SimpleACK, a whole ComplexACK, an Error, a Reject or an Abort ends the
// transaction with its data; an answer for another service says so.
void finish(TSML_TSM* tsm, const APDU_EVENT& e) {
    uint16_t code = TERM_ACK;
    switch (e.head.type) {
    case APDU_ERROR:
        code = TERM_ERROR;
        break;
    case APDU_REJECT:
        code = TERM_REJECT;
        break;
    case APDU_ABORT:
        code = TERM_ABORT;
        TsmCount(tsm, CNT_CLI_ABORTS);
        break;
    default:
        break;
    }
    // The comparison depends on the numeric order of the TERM_ codes: renumbering them would
    // change which answers have their service checked.
    if (code <= TERM_ERROR && e.head.service_choice != tsm->service_choice)
        code = TERM_OTHER_SERVICE;
    ClientEnd(tsm, code, answer_message(tsm, e), e.path.priority);
}

void start_receiving(TSML_TSM* tsm, const APDU_EVENT& e) {
    // The same store holds the request and then the answer, so the request goes first. It cannot
    // be sent again after this, which is why a timeout in TSM_SEGMENTED_ANSWER ends the
    // transaction instead of retrying.
    StoreFree(&tsm->data);
    const uint16_t status = TsmStartReassembly(tsm, e.head, e.pdu, kSegmentedComplexAckHead);
    if (status != 0) {
        ClientSendFailed(tsm, status);
        return;
    }
    // With a segment_timeout of 2000 ms the wait for the next segment is 8000 ms.
    TsmStartTimer(tsm, TsmSegmentWaitMs(tsm));
    tsm->state = TSM_SEGMENTED_ANSWER;
}

// The whole answer has come once its last segment is stored; the
// SegmentACK for it is sent, and the answer goes to the application even
// when that SegmentACK could not go out.
void next_answer_segment(TSML_TSM* tsm, const APDU_EVENT& e) {
    uint16_t sent = 0;
    switch (TsmTakeSegment(tsm, e.head, e.pdu, &sent)) {
    case SegmentStep::NoRoom:
        ClientAbortEnd(tsm, PLX_ABORT_BUFFER_OVERFLOW, TERM_SEGMENT_OVERFLOW);
        return;
    case SegmentStep::NoMemory:
        ClientAbortEnd(tsm, PLX_ABORT_PREEMPTED_BY_HIGHER_PRIORITY_TASK, TERM_NO_RESOURCES);
        return;
    case SegmentStep::Last:
        TsmStopTimer(tsm);
        // StoreRelease empties the store before ClientEnd frees it, so the message survives and
        // passes to the application.
        ClientEnd(tsm, TERM_ACK, StoreRelease(&tsm->data), e.path.priority);
        return;
    // Stored, WindowDone and OutOfOrder come here. All three restart the wait, so even a segment
    // out of order keeps the reassembly alive.
    default:
        if (sent != 0) {
            ClientSendFailed(tsm, sent);
            return;
        }
        TsmStartTimer(tsm, TsmSegmentWaitMs(tsm));
    }
}

bool receives_segments(const TSML_TSM* tsm) {
    return tsm->params.segmentation == PLX_SEGMENTATION_SEGMENTED_BOTH ||
           tsm->params.segmentation == PLX_SEGMENTATION_SEGMENTED_RECEIVE;
}

void in_segmented_request(TSML_TSM* tsm, const APDU_EVENT& e) {
    if (e.head.type == APDU_SEGMENT_ACK) {
        // False means the last segment is not acknowledged yet; TsmSegmentAcked has then already
        // dealt with the window and the segment timer.
        if (TsmSegmentAcked(tsm, e.head)) {
            TsmStartTimer(tsm, tsm->params.apdu_timeout);
            tsm->state = TSM_AWAIT;
        }
    } else if (e.head.type == APDU_ABORT) {
        finish(tsm, e);
    } else if (!tsm->all_sent) {
        // The server cannot answer a request it has not fully received, so anything but a
        // SegmentACK or an Abort is unexpected before the last segment is out.
        ClientAbortEnd(tsm, PLX_ABORT_INVALID_APDU_IN_THIS_STATE, TERM_UNEXPECTED_APDU);
    } else if (!segmented_ack(e.head)) {
        // With all segments sent, an answer may arrive before the last SegmentACK. It is taken as
        // the final answer, without passing through TSM_AWAIT.
        finish(tsm, e);
    } else if (e.head.sequence == 0 && receives_segments(tsm)) {
        start_receiving(tsm, e);
    } else {
        ClientAbortEnd(tsm, PLX_ABORT_INVALID_APDU_IN_THIS_STATE, TERM_UNEXPECTED_APDU);
    }
}

void segmented_in_await(TSML_TSM* tsm, const APDU_EVENT& e) {
    // The length is checked first, so an oversized segment ends with TERM_TOO_LONG even when the
    // client could not receive segments at all.
    if (ApduDataLength(e.pdu) + kSegmentedComplexAckHead > tsm->params.max_apdu)
        ClientAbortEnd(tsm, PLX_ABORT_BUFFER_OVERFLOW, TERM_TOO_LONG);
    else if (!receives_segments(tsm))
        ClientAbortEnd(tsm, PLX_ABORT_SEGMENTATION_NOT_SUPPORTED, TERM_SEGMENTATION_REFUSED);
    else if (e.head.sequence != 0)
        ClientAbortEnd(tsm, PLX_ABORT_INVALID_APDU_IN_THIS_STATE, TERM_UNEXPECTED_APDU);
    else
        start_receiving(tsm, e);
}

void in_await(TSML_TSM* tsm, const APDU_EVENT& e) {
    // A late or repeated SegmentACK for the request changes nothing, and the timer for the answer
    // keeps running.
    if (e.head.type == APDU_SEGMENT_ACK)
        return;
    if (segmented_ack(e.head))
        segmented_in_await(tsm, e);
    else if (e.head.type == APDU_COMPLEX_ACK &&
             ApduDataLength(e.pdu) + kComplexAckHead > tsm->params.max_apdu)
        ClientAbortEnd(tsm, PLX_ABORT_BUFFER_OVERFLOW, TERM_TOO_LONG);
    else
        finish(tsm, e);
}

void in_segmented_confirmation(TSML_TSM* tsm, const APDU_EVENT& e) {
    // Only further segments or an Abort fit here. A whole ComplexACK or an Error in the middle of
    // a reassembly aborts the transaction.
    if (segmented_ack(e.head))
        next_answer_segment(tsm, e);
    else if (e.head.type == APDU_ABORT)
        finish(tsm, e);
    else
        ClientAbortEnd(tsm, PLX_ABORT_INVALID_APDU_IN_THIS_STATE, TERM_UNEXPECTED_APDU);
}

void in_idle(const TSML_TSM* tsm, const APDU_EVENT& e) {
    // These two show that the server still has a segmented exchange open, so it is told to stop.
    // Other answers are dropped, an Error with a log entry.
    if (segmented_ack(e.head) || e.head.type == APDU_SEGMENT_ACK)
        TsmAbortUnmatched(e, false, PLX_ABORT_INVALID_APDU_IN_THIS_STATE);
    else if (e.head.type == APDU_ERROR)
        OSALogLimited(OSA_LOG_ERROR, "TSML: Invalid TSM state = %" PRIu32, tsm->state);
}

void dispatch(TSML_TSM* tsm, const APDU_EVENT& e) {
    // Counted before the state is looked at, so answers that are then ignored count too.
    TsmCount(tsm, CNT_CLI_PDUS_IN);
    TsmCount(tsm, CNT_CLI_OCTETS_IN, ApduDataLength(e.pdu));
    switch (tsm->state) {
    case TSM_SEGMENTED_REQUEST:
        in_segmented_request(tsm, e);
        break;
    case TSM_AWAIT:
        in_await(tsm, e);
        break;
    case TSM_SEGMENTED_ANSWER:
        in_segmented_confirmation(tsm, e);
        break;
    default:
        in_idle(tsm, e);
        break;
    }
}

} // namespace

void TsmClientAnswer(APDU_EVENT* event) {
    TSML_TSM* tsm = ClientFind(*event);
    if (tsm != nullptr) {
        dispatch(tsm, *event);
    } else {
        OSALogLimited(OSA_LOG_ERROR,
                      "TSML: Received unexpected Ack PDU (request TSM not found), invokeID=%u",
                      static_cast<unsigned>(event->head.invoke_id));
        if (segmented_ack(event->head) || event->head.type == APDU_SEGMENT_ACK)
            TsmAbortUnmatched(*event, false, PLX_ABORT_INVALID_APDU_IN_THIS_STATE);
    }
    // Reached whether or not a transaction was found, so the PDU is released exactly once.
    PDUDereference(event->pdu);
}
