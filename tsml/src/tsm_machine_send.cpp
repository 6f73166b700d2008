// Sending and timing for a transaction record, with its user's counters.
#include <cinttypes>

#include "osa.h"
#include "tsm_machine.h"
#include "tsml_layer.h"

namespace {

// Sends APDUs for client and server records alike and runs the one timer of each. The side, read
// from the record's tag, selects the counters, the server flag in Aborts and SegmentACKs, and the
// timeout handler. Only sends that succeed are counted; a failure is returned to the caller. The
// timer carries the record's address, so a record must stay in place while its timer runs.
void on_timer(uintptr_t user) {
    auto* tsm = reinterpret_cast<TSML_TSM*>(user);
    if (tsm->state == TSM_IDLE)
        OSALogMessage(OSA_LOG_ERROR,
                      "TSML: Unexpected ServerTimeout: state=IDLE, index=%" PRIu32 ", invokeID=%u",
                      tsm->index, static_cast<unsigned>(tsm->invoke_id));
    else if (TsmIsClient(tsm))
        TsmClientTimeout(tsm);
    else
        TsmServerTimeout(tsm);
}

void count_sent(TSML_TSM* tsm, const APDU_HEAD& head, uint32_t data_octets) {
    const bool client = TsmIsClient(tsm);
    TsmCount(tsm, client ? CNT_CLI_PDUS_OUT : CNT_SRV_PDUS_OUT);
    // The head counts as traffic too, so a bare APDU with no data still adds its head length.
    TsmCount(tsm, client ? CNT_CLI_OCTETS_OUT : CNT_SRV_OCTETS_OUT,
             data_octets + ApduHeadLength(head));
}

} // namespace

TSML_USER* TsmUser(const TSML_TSM* tsm) {
    return TsmlGetUser(tsm->user);
}

bool TsmIsClient(const TSML_TSM* tsm) {
    // Both client tags, "CLIA" when active and "CLIP" when free, begin with C, so the side is
    // known even before activation.
    return tsm->tag[0] == 'C';
}

void TsmCount(TSML_TSM* tsm, uint32_t counter, uint32_t amount) {
    TSML_USER* user = TsmUser(tsm);
    // Without a user, or with a counter out of range, the amount is dropped, so callers need not
    // check first.
    if (user != nullptr && counter < kUserCounters)
        user->counters[counter] += amount;
}

uint16_t TsmSend(TSML_TSM* tsm, PDU_HANDLE pdu, const APDU_HEAD& head, int32_t answered) {
    // Read before the send, because after a success the PDU is no longer the caller's to look at.
    const uint32_t octets = ApduDataLength(pdu);
    const uint16_t status = ApduSend(tsm->path, pdu, head, answered);
    if (status == 0)
        count_sent(tsm, head, octets);
    return status;
}

uint16_t TsmSendBare(TSML_TSM* tsm, const APDU_HEAD& head, int32_t answered) {
    const uint16_t status = ApduSendBare(tsm->path, head, answered);
    if (status == 0)
        count_sent(tsm, head, 0);
    return status;
}

void TsmLogTimeout(const char* what, const TSML_TSM* tsm) {
    OSALogLimited(OSA_LOG_WARNING, "TSML: %s %s timeout, invokeID=%u userID=%" PRIu32, what,
                  TsmIsClient(tsm) ? "client" : "server", static_cast<unsigned>(tsm->invoke_id),
                  tsm->user);
}

uint16_t TsmSendAbort(TSML_TSM* tsm, uint8_t reason) {
    return TsmSendBare(tsm, ApduAbortHead(!TsmIsClient(tsm), tsm->invoke_id, reason));
}

uint16_t TsmSendSegmentAck(TSML_TSM* tsm, bool negative, uint8_t sequence) {
    return TsmSendBare(tsm, ApduSegmentAckHead(negative, !TsmIsClient(tsm), tsm->invoke_id,
                                               sequence, tsm->actual_window));
}

void TsmAbortUnmatched(const APDU_EVENT& event, bool server, uint8_t reason) {
    // No record is involved, so this Abort is not counted for a user and a failed send is ignored.
    ApduSendBare(event.path, ApduAbortHead(server, event.head.invoke_id, reason));
}

void TsmStartTimer(TSML_TSM* tsm, uint32_t ms) {
    UtilStartTimer(&tsm->timer, &g_tsml.timers, static_cast<int32_t>(ms),
                   reinterpret_cast<uintptr_t>(tsm), on_timer);
}

void TsmStopTimer(TSML_TSM* tsm) {
    UtilCancelTimer(&tsm->timer);
}
