// The timer of a client transaction: retries of the request, retries of a
// window of segments, and the end of a reassembly that stalled.
#include "tsm_client.h"

namespace {

void segmented_request_timeout(TSML_TSM* tsm) {
    if (tsm->segment_retry_count >= tsm->params.retries) {
        TsmLogTimeout("Segment request final", tsm);
        TsmCount(tsm, CNT_CLI_SEGMENT_FINAL);
        ClientEndEmpty(tsm, TERM_SEGMENT_ACK_TIMEOUT);
        return;
    }
    ++tsm->segment_retry_count;
    TsmCount(tsm, CNT_CLI_SEGMENT_RETRIES);
    TsmStartTimer(tsm, tsm->params.segment_timeout);
    FillWindowCli(tsm, tsm->initial_seq);
}

// A segmented request starts over from its first segment.
void await_timeout(TSML_TSM* tsm) {
    if (tsm->retry_count >= tsm->params.retries) {
        TsmLogTimeout("Await confirmation final", tsm);
        TsmCount(tsm, CNT_CLI_AWAIT_FINAL);
        ClientEndEmpty(tsm, TERM_NO_ANSWER);
        return;
    }
    ++tsm->retry_count;
    TsmCount(tsm, CNT_CLI_AWAIT_RETRIES);
    uint16_t status;
    if (tsm->data.length <= tsm->data.seg_size) {
        TsmStartTimer(tsm, tsm->params.apdu_timeout);
        status = ClientSendWhole(tsm);
    } else {
        status = ClientStartSegments(tsm);
    }
    if (status != 0)
        ClientSendFailed(tsm, status);
}

} // namespace

void TsmClientTimeout(TSML_TSM* tsm) {
    switch (tsm->state) {
    case TSM_SEGMENTED_REQUEST:
        segmented_request_timeout(tsm);
        break;
    case TSM_AWAIT:
        await_timeout(tsm);
        break;
    case TSM_SEGMENTED_ANSWER:
        TsmLogTimeout("Segment confirmation", tsm);
        TsmCount(tsm, CNT_CLI_CONFIRMATION_TIMEOUTS);
        ClientEndEmpty(tsm, TERM_CONFIRMATION_TIMEOUT);
        break;
    default:
        break;
    }
}
