// The answers of an application to the requests it was given (0x0E02 to
// 0x0E05) and its releases of the records (0x0E00, 0x0E01).
#include <cinttypes>
#include <cstring>

#include "osa.h"
#include "tsm_server.h"
#include "tsml_user.h"

namespace {

constexpr uint32_t kErrorHead = 3;
constexpr uint32_t kMinErrorData = 4;

// The confirmed services answered with a SimpleACK when the positive answer
// carries no data.
bool simple_ack_service(uint8_t choice) {
    // One bit for each service choice. The range check has to come before the shift by choice; an
    // unknown choice is logged and treated like a service with a SimpleACK.
    static constexpr uint32_t kSimpleAck =
        1u << PLX_CONF_ACKNOWLEDGE_ALARM | 1u << PLX_CONF_COV_NOTIFICATION |
        1u << PLX_CONF_EVENT_NOTIFICATION | 1u << PLX_CONF_SUBSCRIBE_COV |
        1u << PLX_CONF_ADD_LIST_ELEMENT | 1u << PLX_CONF_REMOVE_LIST_ELEMENT |
        1u << PLX_CONF_DELETE_OBJECT | 1u << PLX_CONF_WRITE_PROPERTY |
        1u << PLX_CONF_WRITE_PROPERTY_MULTIPLE | 1u << PLX_CONF_DEVICE_COMMUNICATION_CONTROL |
        1u << PLX_CONF_TEXT_MESSAGE | 1u << PLX_CONF_REINITIALIZE_DEVICE | 1u << PLX_CONF_VT_CLOSE |
        1u << PLX_CONF_REQUEST_KEY | 1u << PLX_CONF_LIFE_SAFETY_OPERATION |
        1u << PLX_CONF_SUBSCRIBE_COV_PROPERTY;
    if (choice >= PLX_CONF_CHOICES) {
        OSALogLimited(OSA_LOG_ERROR, "TSML: Unknown service choice in srv TSM = %u",
                      static_cast<unsigned>(choice));
        return true;
    }
    return (kSimpleAck >> choice & 1u) != 0;
}

// ServerTake gives a record a new identifier each time, so an answer meant for an earlier use of
// the same record is recognised here and refused.
bool identifier_matches(const TSML_TSM* tsm, uint32_t id) {
    if (tsm->id == id)
        return true;
    OSALogLimited(OSA_LOG_ERROR, "TSML(Low): Unexpected TSM identifier = %" PRIu32, id);
    return false;
}

uint16_t unexpected_state(const char* request, const TSML_USER* user) {
    OSALogLimited(OSA_LOG_WARNING, "TSML: Unexpected TSM state (%s) userID=%" PRIu32, request,
                  user->user_id);
    return TSML_STATUS_BAD_TSM;
}

// An answer that went out ends the transaction.
uint16_t sent(TSML_TSM* tsm, uint16_t status) {
    // TsmServerAnswer has set the record to TSM_ACTIVE, so ServerFree returns it to the pool at
    // once. After a failure the transaction stays as it was and the application can answer again.
    if (status == 0)
        ServerFree(tsm);
    return status;
}

uint16_t send_with_data(TSML_TSM* tsm, const APDU_HEAD& head, const uint8_t* data,
                        uint32_t length) {
    PDU_HANDLE pdu = ApduNewPdu(data, length);
    if (pdu == PDU_NO_HANDLE)
        return TSML_STATUS_NO_RESOURCES;
    const uint16_t status = TsmSend(tsm, pdu, head, tsm->service_choice);
    // A PDU that was not sent still belongs to this function and has to be given back here.
    if (status != 0)
        PDUDereference(pdu);
    return sent(tsm, status);
}

// The third value goes into both service_choice and reason, so one helper serves the
// acknowledgements and Errors, which name the service, and the Reject, which gives a reason.
APDU_HEAD simple_head(const TSML_TSM* tsm, uint8_t type, uint8_t third) {
    APDU_HEAD head{};
    head.type = type;
    head.invoke_id = tsm->invoke_id;
    head.service_choice = third;
    head.reason = third;
    return head;
}

// Segmentation that the application or the requester cannot do, or more
// segments than the requester takes, end the transaction with an Abort in
// place of the answer; the application's answer itself was taken.
uint16_t segmented_response(TSML_TSM* tsm, void** msg, uint32_t length) {
    const uint32_t seg_size = tsm->response_limit - kSegmentedComplexAckHead;
    const uint32_t limit = tsm->peer_max_segments;
    if ((tsm->params.segmentation != PLX_SEGMENTATION_SEGMENTED_BOTH &&
         tsm->params.segmentation != PLX_SEGMENTATION_SEGMENTED_TRANSMIT) ||
        tsm->peer_accepts_segments == 0) {
        // The status of the Abort is not looked at: the transaction ends and the application is
        // told OK even when the Abort could not be sent.
        TsmSendAbort(tsm, PLX_ABORT_SEGMENTATION_NOT_SUPPORTED);
        return sent(tsm, 0);
    }
    // Limits of 0 and UINT32_MAX skip the count. Otherwise 1000 octets in segments of 400 need 3
    // segments, and a requester that takes 2 gets the Abort.
    if (limit != 0 && limit != UINT32_MAX && StoreSegmentCount(length, seg_size) > limit) {
        TsmSendAbort(tsm, PLX_ABORT_BUFFER_OVERFLOW);
        return sent(tsm, 0);
    }
    void* kept = TsmTakeMessage(msg);
    if (kept == nullptr)
        return TSML_STATUS_NO_RESOURCES;
    // The store now owns the message, because segments may have to be cut from it again when the
    // timer expires or the window moves. StoreFree releases it at the end of the transaction.
    StoreHold(&tsm->data, kept, length, seg_size);
    tsm->segment_retry_count = 0;
    tsm->all_sent = false;
    tsm->initial_seq = 0;
    // The first segment goes out alone; the client's SegmentACK sets the
    // window (135-2004 5.4.5.3).
    tsm->actual_window = 1;
    bool last = false;
    const uint16_t status = TsmSendSegment(tsm, 0, &last);
    if (status != 0) {
        StoreFree(&tsm->data);
        return status;
    }
    // Timer and state change only once the first segment is out. After a failure the state is
    // still TSM_AWAIT, so the application gets the record back able to take another answer.
    TsmStartTimer(tsm, tsm->params.segment_timeout);
    tsm->state = TSM_SEGMENTED_ANSWER;
    return TSML_STATUS_OK;
}

uint16_t conf_serv_response(TSML_TSM* tsm, void** msg) {
    const uint32_t length = TsmMessageDataLength(*msg);
    if (uint64_t{length} + kSegmentedComplexAckHead > tsm->response_limit)
        return segmented_response(tsm, msg, length);
    // An empty answer to a service outside the SimpleACK set still goes out as a ComplexACK,
    // without data.
    if (length == 0 && simple_ack_service(tsm->service_choice))
        return sent(tsm, TsmSendBare(tsm, simple_head(tsm, APDU_SIMPLE_ACK, tsm->service_choice),
                                     tsm->service_choice));
    return send_with_data(tsm, TsmComplexAckHead(tsm, false, false, 0), TsmMessageData(*msg),
                          length);
}

uint16_t abort_request(TSML_TSM* tsm, uint8_t reason, const TSML_USER* user) {
    // While the request is still being reassembled the application has not been given it, so there
    // is nothing for it to abort.
    if (tsm->state == TSM_SEGMENTED_REQUEST)
        return unexpected_state("AbortSrvRequest", user);
    const uint16_t status =
        TsmSendBare(tsm, ApduAbortHead(true, tsm->invoke_id, reason), tsm->service_choice);
    if (status == 0)
        TsmCount(tsm, CNT_SRV_ABORTS);
    return sent(tsm, status);
}

uint16_t by_state(TSML_TSM* tsm, uint16_t code, void** msg, const TSML_USER* user) {
    // The transaction ended by timeout or Abort while the application held the record. The answer
    // comes too late, and the record still has to be released.
    if (tsm->state == TSM_IDLE)
        return TSML_STATUS_NO_TRANSACTION;
    const uint8_t* data = TsmMessageData(*msg);
    const uint32_t length = TsmMessageDataLength(*msg);
    // An abort is handled ahead of the state check because it is also allowed while a segmented
    // answer is being sent. Reading data[0] relies on length_status having demanded exactly one
    // octet.
    if (code == HIGH_REQ_ABORT_SRV)
        return abort_request(tsm, data[0], user);
    if (tsm->state != TSM_AWAIT) {
        static constexpr const char* kNames[] = {"ConfServResponse", "ErrorRequest",
                                                 "RejectRequest"};
        // The index relies on the codes for response, error and reject following one another in
        // this order; abort has already returned above.
        return unexpected_state(kNames[code - HIGH_REQ_CONF_SERV_RESPONSE], user);
    }
    switch (code) {
    case HIGH_REQ_CONF_SERV_RESPONSE:
        return conf_serv_response(tsm, msg);
    case HIGH_REQ_ERROR:
        return send_with_data(tsm, simple_head(tsm, APDU_ERROR, tsm->service_choice), data, length);
    default:
        return sent(tsm,
                    TsmSendBare(tsm, simple_head(tsm, APDU_REJECT, data[0]), tsm->service_choice));
    }
}

// Checks lengths before the transaction is touched. An Error is never segmented, so it has to fit
// the response limit whole: with a limit of 50 its data may be 4 to 47 octets long. Answers with
// data are not limited here, since by_state can segment them.
uint16_t length_status(const TSML_TSM* tsm, uint16_t code, uint32_t length) {
    if (code == HIGH_REQ_ERROR) {
        if (length < kMinErrorData)
            return TSML_STATUS_INVALID;
        if (uint64_t{length} + kErrorHead > tsm->response_limit)
            return TSML_STATUS_RESPONSE_TOO_LONG;
    }
    if ((code == HIGH_REQ_REJECT || code == HIGH_REQ_ABORT_SRV) && length != 1)
        return TSML_STATUS_INVALID;
    return TSML_STATUS_OK;
}

} // namespace

APDU_HEAD TsmComplexAckHead(const TSML_TSM* tsm, bool segmented, bool more_follows,
                            uint8_t sequence) {
    APDU_HEAD head = simple_head(tsm, APDU_COMPLEX_ACK, tsm->service_choice);
    head.segmented = segmented;
    head.more_follows = more_follows;
    head.sequence = sequence;
    head.window = tsm->params.window_size;
    return head;
}

// The record is held by the service while the answer is handled, and the
// application holds it again when the handling fails.
uint16_t TsmServerAnswer(TSML_USER* user, uint16_t code, void** msg) {
    TSML_MSG_HEADER head;
    std::memcpy(&head, *msg, sizeof head);
    TSML_TSM* tsm = &user->server_tsms[head.tsm_index];
    if (!identifier_matches(tsm, head.tsm_id))
        return TSML_STATUS_BAD_TSM;
    const bool held = tsm->alloc == TSM_DELIVERED;
    // A record in TSM_ACTIVE belongs to the service, as during a segmented answer; the only thing
    // the application may still do with it is abort it.
    if (!held && !(tsm->alloc == TSM_ACTIVE && code == HIGH_REQ_ABORT_SRV))
        return TSML_STATUS_BAD_TSM;
    const uint16_t length = length_status(tsm, code, head.data_len);
    if (length != TSML_STATUS_OK)
        return length;
    // Kept so that a failed answer leaves the path as it was. The priority is no part of the key
    // in key_of, so changing it does not hide the record from ServerUnindex.
    const uint8_t priority = tsm->path.priority;
    if (UserFollowsStrictLink(user))
        tsm->path.priority = head.params[0];
    // Set before the handling because ServerFree returns only TSM_ACTIVE records to the pool; a
    // TSM_DELIVERED one would wait for a release.
    tsm->alloc = TSM_ACTIVE;
    const uint16_t status = by_state(tsm, code, msg, user);
    // After success the record may already be back in the pool, so it is written to only on
    // failure.
    if (status != TSML_STATUS_OK) {
        tsm->path.priority = priority;
        if (held)
            tsm->alloc = TSM_DELIVERED;
    }
    return status;
}

uint16_t TsmServerRelease(TSML_USER* user, uint16_t code, const void* msg) {
    TSML_TSM_MSG release;
    std::memcpy(&release, msg, sizeof release);
    TSML_TSM* tsm = &user->server_tsms[release.tsm_index];
    if (!identifier_matches(tsm, release.tsm_id) || tsm->alloc != TSM_DELIVERED)
        return TSML_STATUS_BAD_TSM;
    // An ended transaction, or an unconfirmed request, which stays in TSM_IDLE, can be released
    // with either code. One that still awaits its answer needs HIGH_REQ_SRV_RELEASE, and then ends
    // without anything being sent to the requester.
    const bool releasable =
        tsm->state == TSM_IDLE || (code == HIGH_REQ_SRV_RELEASE && tsm->state == TSM_AWAIT);
    if (!releasable)
        return TSML_STATUS_BAD_TSM;
    ServerRelease(tsm);
    return TSML_STATUS_OK;
}
