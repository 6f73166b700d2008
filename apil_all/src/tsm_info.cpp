// What a caller sees of a transaction, and the largest service data that fits
// its APDUs.
#include <algorithm>

#include "link_ops.h"
#include "plxenums.h"

namespace {

bool may_send_segments(uint32_t segmentation) {
    return segmentation == PLX_SEGMENTATION_SEGMENTED_BOTH ||
           segmentation == PLX_SEGMENTATION_SEGMENTED_TRANSMIT;
}

// (apdu - head) * segments + 2, within u32; an APDU shorter than its head
// holds no data.
uint32_t segmented_max(uint32_t apdu, uint32_t head, uint32_t segments) {
    uint64_t room = apdu > head ? uint64_t{apdu - head} * segments + 2 : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(room, UINT32_MAX));
}

uint32_t single_max(uint32_t apdu, uint32_t head) {
    return apdu > head ? apdu - head : 0;
}

void fill_common(TSM_INFO& info, uint8_t priority, const NADDRESS& own, const NADDRESS& peer,
                 uint8_t service_choice, uint32_t app_state) {
    info = TSM_INFO{};
    info.priority = priority;
    info.own_addr = own;
    info.peer_addr = peer;
    info.service_choice = service_choice;
    info.app_state = app_state;
}

} // namespace

namespace apil {

void fill_cli_info(const ClientTsm& t, TSM_INFO& info) {
    fill_common(info, t.priority, t.own, t.peer, t.service_choice, t.app_state);
    info.max_apdu = t.max_apdu;
    info.segmented_accepted = t.segmented_accepted;
    info.segmentation = t.segmentation;
    info.max_segs = t.max_segs;
    info.max_segs_send = t.max_segs_send;
    info.buffer = t.answer;
    info.user_data = t.user_data;
    info.term_code = t.term_code;
    // A confirmed request is headed by 4 octets, each segment by 6.
    bool segmented = may_send_segments(t.segmentation);
    info.max_data =
        segmented ? segmented_max(t.max_apdu, 6, t.max_segs_send) : single_max(t.max_apdu, 4);
    info.needs_segmentation = segmented ? 1 : 0;
}

void fill_srv_info(const ServerTsm& t, TSM_INFO& info) {
    fill_common(info, t.priority, t.own, t.peer, t.service_choice, t.app_state);
    info.max_apdu = t.max_response;
    info.segmented_accepted = t.segmented_accepted;
    info.segmentation = t.segmentation;
    info.max_segs = t.max_segs;
    info.max_segs_send = t.max_segs_send;
    info.buffer = t.request;
    info.user_data = t.app_data;
    // The requester's limit counts unless it is none or beyond our own.
    uint32_t segments = t.max_segs;
    if (segments == 0 || segments > t.max_segs_send)
        segments = t.max_segs_send;
    // A ComplexACK is headed by 3 octets, each segment by 5.
    bool segmented = may_send_segments(t.segmentation) && t.segmented_accepted != 0;
    info.max_data =
        segmented ? segmented_max(t.max_response, 5, segments) : single_max(t.max_response, 3);
    info.needs_segmentation = segmented ? 1 : 0;
}

uint32_t block_max(const ApduDefaults& d) {
    return d.segmentation == PLX_SEGMENTATION_NONE ? single_max(d.max_apdu, 3)
                                                   : segmented_max(d.max_apdu, 5, d.max_segs);
}

} // namespace apil
