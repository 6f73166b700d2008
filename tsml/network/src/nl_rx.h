// A received NPDU as the input side passes it between its steps.
#pragma once

#include "nl_state.h"
#include "npdu_codec.h"

namespace nl {

struct RxFrame {
    NL_PORT* port;
    PDU_HANDLE pdu; // one reference, the input side's until handed on
    DL_ADDRESS prev_hop;
    DL_ADDRESS dl_dest;
    NpduHeader hdr;
};

// The NPDU's source address (SNET/SADR), or none.
const NADDRESS* npdu_source(const RxFrame& f, NADDRESS* storage);
// Rejects the frame to its previous hop; the frame's PDU is consumed.
void reject_frame(RxFrame& f, uint8_t reason, uint16_t dnet);
// Queues the APDU of the frame for the applications of `target` (none: a
// global copy for every port with applications); `pdu` is consumed.
void deliver_received(const RxFrame& f, NL_PORT* target, PDU_HANDLE pdu);
// Gives a frame without SNET the source network and MAC of its previous hop,
// then reads the header again. FALSE (PDU kept) when there is no room.
bool insert_snet(RxFrame& f, uint16_t net);
// Relays a frame for a specific DNET.
void relay(RxFrame& f);

} // namespace nl
