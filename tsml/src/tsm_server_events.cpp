// What reaches a server transaction besides requests: SegmentACKs and Aborts
// from the client, and the expiry of its timer.
#include "tsm_server.h"
#include "tsml_user.h"

namespace {

// A SegmentACK or an Abort names no service: the transaction is looked for
// among every user of the receiving port.
TSML_TSM* find_transaction(const APDU_EVENT& e) {
    for (TSML_USER* u = TsmlNextUser(0); u != nullptr; u = TsmlNextUser(u->user_id + 1)) {
        if (u->port != e.path.port)
            continue;
        if (TSML_TSM* tsm = ServerFind(u, e.path, e.head.invoke_id))
            return tsm;
    }
    return nullptr;
}

void segment_ack(TSML_TSM* tsm, const APDU_EVENT& e) {
    switch (tsm != nullptr ? tsm->state : TSM_IDLE) {
    case TSM_SEGMENTED_ANSWER:
        if (TsmSegmentAcked(tsm, e.head))
            ServerFree(tsm);
        break;
    case TSM_AWAIT:
        TsmSendAbort(tsm, PLX_ABORT_INVALID_APDU_IN_THIS_STATE);
        ServerAbortToApp(tsm, PLX_ABORT_INVALID_APDU_IN_THIS_STATE);
        break;
    case TSM_SEGMENTED_REQUEST:
        TsmSendAbort(tsm, PLX_ABORT_INVALID_APDU_IN_THIS_STATE);
        ServerFree(tsm);
        break;
    default:
        TsmAbortUnmatched(e, true, PLX_ABORT_INVALID_APDU_IN_THIS_STATE);
        break;
    }
}

void client_abort(TSML_TSM* tsm, const APDU_EVENT& e) {
    if (tsm == nullptr)
        return;
    TsmCount(tsm, CNT_SRV_ABORTS);
    if (tsm->state == TSM_AWAIT)
        ServerAbortToApp(tsm, e.head.reason);
    else
        ServerFree(tsm);
}

void segmented_response_timeout(TSML_TSM* tsm) {
    if (tsm->segment_retry_count >= tsm->params.retries) {
        TsmLogTimeout("Segment response final", tsm);
        TsmCount(tsm, CNT_SRV_RESPONSE_FINAL);
        ServerFree(tsm);
        return;
    }
    ++tsm->segment_retry_count;
    TsmCount(tsm, CNT_SRV_RESPONSE_RETRIES);
    TsmStartTimer(tsm, tsm->params.segment_timeout);
    FillWindowSrv(tsm, tsm->initial_seq);
}

} // namespace

void TsmServerClientPdu(APDU_EVENT* event) {
    TSML_TSM* tsm = find_transaction(*event);
    if (event->head.type == APDU_SEGMENT_ACK)
        segment_ack(tsm, *event);
    else
        client_abort(tsm, *event);
    PDUDereference(event->pdu);
}

// The application that does not answer in time gets an Abort like the
// requester; the record waits for its release.
void TsmServerTimeout(TSML_TSM* tsm) {
    switch (tsm->state) {
    case TSM_SEGMENTED_REQUEST:
        TsmLogTimeout("Segment request", tsm);
        TsmCount(tsm, CNT_SRV_REQUEST_TIMEOUTS);
        ServerFree(tsm);
        break;
    case TSM_AWAIT:
        TsmLogTimeout("Await response", tsm);
        TsmCount(tsm, CNT_SRV_AWAIT_TIMEOUTS);
        TsmSendAbort(tsm, PLX_ABORT_OTHER);
        ServerAbortToApp(tsm, PLX_ABORT_OTHER);
        break;
    case TSM_SEGMENTED_ANSWER:
        segmented_response_timeout(tsm);
        break;
    default:
        break;
    }
}
