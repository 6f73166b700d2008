// Receiving in segments: the reassembly of a segmented request or answer and
// the SegmentACKs that pace the sender (135-2004 5.3).
#include <algorithm>

#include "tsm_machine.h"

namespace {

// No reassembly grows beyond what one pipe buffer holds.
constexpr uint64_t kMaxRoom = 0x7FFF0000;

} // namespace

// The room is the receiver's own limit: the segments it accepts times the
// octets each may carry.
uint16_t TsmStartReassembly(TSML_TSM* tsm, const APDU_HEAD& head, PDU_HANDLE pdu,
                            uint32_t head_room) {
    const uint32_t seg_size = tsm->params.max_apdu - head_room;
    const uint64_t room = uint64_t{tsm->params.max_segments} * seg_size;
    StoreOpen(&tsm->data, static_cast<uint32_t>(std::min(room, kMaxRoom)), seg_size);
    if (!StoreAdd(&tsm->data, pdu))
        return TSML_STATUS_NO_RESOURCES;
    tsm->actual_window = std::min(tsm->params.window_size, head.window);
    tsm->initial_seq = 0;
    tsm->last_seq = 0;
    return TsmSendSegmentAck(tsm, false, 0);
}

SegmentStep TsmTakeSegment(TSML_TSM* tsm, const APDU_HEAD& head, PDU_HANDLE pdu, uint16_t* sent) {
    *sent = 0;
    if (head.sequence != static_cast<uint8_t>(tsm->last_seq + 1)) {
        tsm->initial_seq = tsm->last_seq;
        *sent = TsmSendSegmentAck(tsm, true, tsm->last_seq);
        return SegmentStep::OutOfOrder;
    }
    if (!StoreAdd(&tsm->data, pdu))
        return StoreFits(&tsm->data, pdu) ? SegmentStep::NoMemory : SegmentStep::NoRoom;
    tsm->last_seq = head.sequence;
    if (!head.more_follows) {
        *sent = TsmSendSegmentAck(tsm, false, head.sequence);
        return SegmentStep::Last;
    }
    if (head.sequence != static_cast<uint8_t>(tsm->initial_seq + tsm->actual_window))
        return SegmentStep::Stored;
    tsm->initial_seq = head.sequence;
    *sent = TsmSendSegmentAck(tsm, false, head.sequence);
    return SegmentStep::WindowDone;
}
