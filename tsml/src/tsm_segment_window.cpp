// Sending in segments: the window of segments in flight, and what a
// SegmentACK does to it (135-2004 5.3, 5.4.4.2 and 5.4.5.4).
#include "osa.h"
#include "tsm_machine.h"

namespace {

// When the rest of the data from the initial sequence number fits in the
// window, the window is the final one even if a segment of it could not be
// sent; the segment timer sends it again.
void settle_failed_window(TSML_TSM* tsm, uint32_t initial) {
    StorePosition(&tsm->data, initial);
    const uint32_t left = StoreSegmentsLeft(&tsm->data);
    if (left != 0 && left <= tsm->actual_window) {
        tsm->all_sent = true;
        tsm->final_count = left - 1;
    }
}

void fill_window(TSML_TSM* tsm, uint32_t initial, const char* name) {
    StorePosition(&tsm->data, initial);
    for (uint32_t i = 0; i < tsm->actual_window; ++i) {
        bool last = false;
        const uint16_t status = TsmSendSegment(tsm, static_cast<uint8_t>(initial + i), &last);
        if (status != 0) {
            if (status != TSML_STATUS_NO_RESOURCES)
                OSALogLimited(OSA_LOG_ERROR,
                              "TSML: %s() can't send PDU. Too small Socket_Buffer_Size?", name);
            settle_failed_window(tsm, initial);
            return;
        }
        if (last) {
            tsm->all_sent = true;
            tsm->final_count = i;
            return;
        }
    }
}

} // namespace

uint16_t TsmSendSegment(TSML_TSM* tsm, uint8_t sequence, bool* last) {
    PDU_HANDLE pdu = StoreCut(&tsm->data, last);
    if (pdu == PDU_NO_HANDLE)
        return TSML_STATUS_NO_RESOURCES;
    const bool client = TsmIsClient(tsm);
    const APDU_HEAD head = client ? TsmRequestHead(tsm, true, !*last, sequence)
                                  : TsmComplexAckHead(tsm, true, !*last, sequence);
    const uint16_t status =
        TsmSend(tsm, pdu, head, client ? kNoAnsweredService : tsm->service_choice);
    if (status != 0)
        PDUDereference(pdu);
    return status;
}

void FillWindowCli(TSML_TSM* tsm, uint32_t initial) {
    fill_window(tsm, initial, "FillWindowCli");
}

void FillWindowSrv(TSML_TSM* tsm, uint32_t initial) {
    fill_window(tsm, initial, "FillWindowSrv");
}

// Within the final window only the last segment's number ends the sending;
// an earlier one moves the window like any acknowledgement within it.
bool TsmSegmentAcked(TSML_TSM* tsm, const APDU_HEAD& ack) {
    bool moves = InWindow(ack.sequence, tsm->initial_seq, tsm->actual_window);
    if (tsm->all_sent) {
        const int final = InFinalWindow(ack.sequence, tsm->initial_seq, tsm->final_count);
        if (final == 0)
            return true;
        moves = final > 0;
    }
    TsmStartTimer(tsm, tsm->params.segment_timeout);
    if (!moves)
        return false;
    tsm->initial_seq += SequenceDistance(ack.sequence, tsm->initial_seq) + 1u;
    // The receiver's SegmentACK sets the window of the segments that follow.
    tsm->actual_window = ack.window;
    tsm->segment_retry_count = 0;
    tsm->all_sent = false;
    if (TsmIsClient(tsm))
        FillWindowCli(tsm, tsm->initial_seq);
    else
        FillWindowSrv(tsm, tsm->initial_seq);
    return false;
}
