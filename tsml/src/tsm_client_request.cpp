// The requests of an application that start or end a client transaction:
// 0x0D00 (confirmed request), 0x0D01 (unconfirmed request) and 0x0C00 (abort).
#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "osa.h"
#include "plxenums.h"
#include "tsm_client.h"
#include "tsml_layer.h"
#include "tsml_limits.h"
#include "tsml_naddress.h"

namespace {

// Checks an application's requests and turns them into APDUs. A confirmed request keeps its
// message in tsm->data so that it can be sent again, and its record joins the active list only
// after the first send succeeded. An unconfirmed request uses the record for one send and leaves
// it free and idle. An abort needs an active record and ends it with a confirmation. A nonzero
// status means that no transaction was started or ended.
constexpr uint8_t kMaxPriority = 3;

struct Request {
    TSML_MSG_HEADER head;
    TSML_TRANS_PARAMS params;
};

Request read_request(const void* msg) {
    Request r;
    std::memcpy(&r.head, msg, sizeof r.head);
    // The parameters lie inside the message head, not in the data behind it, so they are copied
    // out of the head just read.
    std::memcpy(&r.params, r.head.params, sizeof r.params);
    return r;
}

bool address_ok(const TSML_USER* user, const NADDRESS& a, bool broadcast_allowed) {
    return NAddressIsValid(&a, UserFollowsStrictLink(user)) &&
           (broadcast_allowed || !NAddressIsBroadcast(&a));
}

bool params_ok(const TSML_USER* user, const TSML_TRANS_PARAMS& p) {
    // max_segments is checked only when segmented answers are accepted: with segmented_accepted at
    // 0 a value of 0 passes, with 1 it must be at least 2.
    return p.priority <= kMaxPriority && address_ok(user, p.own_addr, false) &&
           address_ok(user, p.peer_addr, false) && p.apdu_timeout <= kMaxTimeoutMs &&
           p.retries <= kMaxRetries && in_range(p.max_apdu, kMinApdu, user->port_max_apdu) &&
           p.segmented_accepted <= 1 && p.window_size <= kMaxWindowSize &&
           p.segmentation <= PLX_SEGMENTATION_LAST &&
           (p.segmented_accepted == 0 || in_range(p.max_segments, 2, kMaxSegments)) &&
           p.segment_timeout <= kMaxTimeoutMs;
}

void take_params(TSML_TSM* tsm, const Request& r, NL_PORT* port) {
    const TSML_TRANS_PARAMS& p = r.params;
    tsm->id = r.head.tsm_id;
    tsm->path = APDU_PATH{port, p.own_addr, p.peer_addr, p.priority};
    tsm->service_choice = p.service_choice;
    tsm->params = TSM_PARAMS{p.max_apdu,    p.apdu_timeout, p.retries,      p.segmented_accepted,
                             p.window_size, p.segmentation, p.max_segments, p.segment_timeout};
}

void log_state(const char* request, const TSML_USER* user) {
    OSALogLimited(OSA_LOG_WARNING, "TSML: Unexpected TSM state (%s) userID=%" PRIu32, request,
                  user->user_id);
}

uint16_t start(TSML_TSM* tsm) {
    // seg_size already leaves room for the head of a segmented request, so data of exactly
    // seg_size octets still goes out whole.
    if (tsm->data.length <= tsm->data.seg_size) {
        TsmStartTimer(tsm, tsm->params.apdu_timeout);
        const uint16_t status = ClientSendWhole(tsm);
        tsm->retry_count = 0;
        tsm->state = TSM_AWAIT;
        return status;
    }
    // Refused before the timer or the state is touched.
    if (tsm->params.segmentation != PLX_SEGMENTATION_SEGMENTED_BOTH &&
        tsm->params.segmentation != PLX_SEGMENTATION_SEGMENTED_TRANSMIT)
        return TSML_STATUS_NO_SEGMENTATION;
    tsm->retry_count = 0;
    return ClientStartSegments(tsm);
}

} // namespace

// The maximum length is clamped to the largest the code can tell: a port
// whose APDUs may be longer still announces the longest coded size.
APDU_HEAD TsmRequestHead(const TSML_TSM* tsm, bool segmented, bool more_follows, uint8_t sequence) {
    APDU_HEAD head{};
    head.type = APDU_CONFIRMED_REQUEST;
    head.segmented = segmented;
    head.more_follows = more_follows;
    head.accepts_segments = tsm->params.accepts_segments != 0;
    head.max_segs_code =
        g_tsml.apdu_max_segs_present != 0 ? EncodeMaxSegs(tsm->params.max_segments) : 0;
    head.max_apdu_code = EncodeMaxResp(std::min(tsm->params.max_apdu, kLargestCodedApdu));
    head.invoke_id = tsm->invoke_id;
    head.sequence = sequence;
    head.window = tsm->params.window_size;
    head.service_choice = tsm->service_choice;
    return head;
}

// The data stays in the store after the send, because await_timeout calls this again for each
// retry.
uint16_t ClientSendWhole(TSML_TSM* tsm) {
    PDU_HANDLE pdu = ApduNewPdu(TsmMessageData(tsm->data.msg), tsm->data.length);
    if (pdu == PDU_NO_HANDLE)
        return TSML_STATUS_NO_RESOURCES;
    const uint16_t status = TsmSend(tsm, pdu, TsmRequestHead(tsm, false, false, 0));
    // A successful send takes over the PDU; after a failed one it is still held here and must be
    // released.
    if (status != 0)
        PDUDereference(pdu);
    return status;
}

uint16_t ClientStartSegments(TSML_TSM* tsm) {
    // Also runs when await_timeout starts the request over. Only the segment retries begin again;
    // retry_count is left alone, or the restarts would never reach their limit.
    tsm->segment_retry_count = 0;
    tsm->initial_seq = 0;
    // The first segment goes out alone; the server's SegmentACK sets the
    // window (135-2004 5.4.4.1).
    tsm->actual_window = 1;
    tsm->all_sent = false;
    tsm->state = TSM_SEGMENTED_REQUEST;
    TsmStartTimer(tsm, tsm->params.segment_timeout);
    // Rewinds the store, whose position an earlier round has moved on.
    StorePosition(&tsm->data, 0);
    bool last = false;
    // The value of last is not needed: callers come here only with more data than one segment
    // holds, so the first cannot be the last.
    return TsmSendSegment(tsm, 0, &last);
}

uint16_t TsmConfServRequest(TSML_USER* user, void** msg) {
    const Request r = read_request(*msg);
    TSML_TSM* tsm = &user->client_tsms[r.head.tsm_index];
    if (tsm->alloc != TSM_FREE)
        return TSML_STATUS_BAD_TSM;
    if (!params_ok(user, r.params))
        return TSML_STATUS_INVALID;
    // The ID must be unused on this path, so the path is built from the request before the record
    // takes over any of it.
    const APDU_PATH path{user->port, r.params.own_addr, r.params.peer_addr, r.params.priority};
    uint8_t invoke_id = 0;
    if (!ClientChooseInvokeId(path, &invoke_id))
        return TSML_STATUS_NO_RESOURCES;
    if (tsm->state != TSM_IDLE) {
        log_state("ConfServRequest", user);
        return TSML_STATUS_BAD_TSM;
    }
    // From here *msg is the new buffer for the ReqACK, and the request buffer belongs to this
    // function until StoreHold takes it. The fields in r were copied earlier and stay valid.
    void* kept = TsmTakeMessage(msg);
    if (kept == nullptr)
        return TSML_STATUS_NO_RESOURCES;
    take_params(tsm, r, user->port);
    tsm->invoke_id = invoke_id;
    StoreHold(&tsm->data, kept, r.head.data_len, r.params.max_apdu - kSegmentedRequestHead);
    const uint16_t status = start(tsm);
    // The record goes back to idle with nothing held. It was never activated, so there is nothing
    // to unlink, and the application learns of the failure from the status alone.
    if (status != 0) {
        TsmStopTimer(tsm);
        StoreFree(&tsm->data);
        tsm->state = TSM_IDLE;
        return status;
    }
    // Joining the list after the send is early enough, since answers are handled on this same
    // worker and cannot come in between.
    ClientActivate(tsm);
    TsmCount(tsm, CNT_CLI_REQUESTS);
    return TSML_STATUS_OK;
}

uint16_t TsmUnconfServRequest(TSML_USER* user, const void* msg) {
    const Request r = read_request(msg);
    TSML_TSM* tsm = &user->client_tsms[r.head.tsm_index];
    if (tsm->alloc != TSM_FREE)
        return TSML_STATUS_BAD_TSM;
    const uint32_t requested = r.params.max_apdu;
    const uint32_t limit = std::min(requested, user->port_max_apdu);
    // The sum is made in 64 bits: a data_len of 0xFFFFFFFF plus the head would wrap in 32 bits to
    // a small number and pass.
    if (uint64_t{r.head.data_len} + kUnconfirmedRequestHead > limit)
        return TSML_STATUS_REQUEST_TOO_LONG;
    // Only here may the peer be a broadcast address, as no answer has to be matched to it.
    if (r.params.priority > kMaxPriority || !address_ok(user, r.params.own_addr, false) ||
        !address_ok(user, r.params.peer_addr, true))
        return TSML_STATUS_INVALID;
    if (tsm->state != TSM_IDLE) {
        log_state("UnconfServRequest", user);
        return TSML_STATUS_BAD_TSM;
    }
    PDU_HANDLE pdu = ApduNewPdu(TsmMessageData(msg), r.head.data_len);
    if (pdu == PDU_NO_HANDLE)
        return TSML_STATUS_NO_RESOURCES;
    // TsmSend takes the path from the record, so it is filled in although no transaction follows.
    // State and alloc stay as they were.
    take_params(tsm, r, user->port);
    APDU_HEAD head{};
    head.type = APDU_UNCONFIRMED_REQUEST;
    head.service_choice = r.params.service_choice;
    const uint16_t status = TsmSend(tsm, pdu, head);
    if (status != 0)
        PDUDereference(pdu);
    else
        TsmCount(tsm, CNT_CLI_REQUESTS);
    return status;
}

// A failed send changes nothing: the transaction goes on.
uint16_t TsmAbortCliRequest(TSML_USER* user, const void* msg) {
    TSML_MSG_HEADER head;
    std::memcpy(&head, msg, sizeof head);
    TSML_TSM* tsm = &user->client_tsms[head.tsm_index];
    // The index alone is not enough: the record may by now serve a later transaction, which the
    // identifier tells apart.
    if (tsm->alloc != TSM_ACTIVE || tsm->id != head.tsm_id)
        return TSML_STATUS_BAD_TSM;
    // The first data octet is the abort reason, so a message without data cannot be used.
    if (head.data_len == 0)
        return TSML_STATUS_INVALID;
    if (uint64_t{head.data_len} + 2 > tsm->params.max_apdu)
        return TSML_STATUS_REQUEST_TOO_LONG;
    if (tsm->state == TSM_IDLE) {
        log_state("AbortCliRequest", user);
        return TSML_STATUS_BAD_TSM;
    }
    const uint8_t priority = tsm->path.priority;
    // TsmSendAbort sends on the record's path, so the priority of the request is put there for the
    // send and restored if that fails.
    if (UserFollowsStrictLink(user))
        tsm->path.priority = head.params[0];
    const uint16_t status = TsmSendAbort(tsm, TsmMessageData(msg)[0]);
    if (status != 0) {
        tsm->path.priority = priority;
        return status;
    }
    TsmCount(tsm, CNT_CLI_ABORTS);
    ClientEndEmpty(tsm, TERM_ABORTED_BY_APP);
    return TSML_STATUS_OK;
}
