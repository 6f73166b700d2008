// The input side: one message of the data-link frame at a time, checked,
// then delivered, flooded, relayed, queued, rejected or dropped.
#include <cstring>

#include "nl_delivery.h"
#include "nl_netmsg.h"
#include "nl_port_send.h"
#include "nl_ptp_foreign_hooks.h"
#include "nl_routes.h"
#include "nl_rx.h"
#include "nl_search.h"

namespace nl {
namespace {

// Takes frames from the data links and decides what becomes of each. NlProcess alternates between
// delivering queued units and NlReceive, which hands events to handle_dl_event and data to
// process_frame. There the header is parsed, the source network learnt and the hop count lowered,
// in that order, before the frame goes to network_message or application_data. The frame owns one
// PDU reference, and whichever function ends its path must use it up exactly once; a helper that
// returns false to process_frame has already done so.
void drop(RxFrame& f, uint32_t reason) {
    count_drop(reason);
    PDUDereference(f.pdu);
}

bool any_applications() {
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (p->up && p->apps > 0)
            return true;
    }
    return false;
}

// A frame for every network: flooded to the other ports, and a copy for the
// local applications.
void flood(RxFrame& f) {
    // Beyond this port the previous hop's address is lost, so the arrival network and that address
    // are written into the header as the source.
    if (!f.hdr.has_snet && !insert_snet(f, f.port->net)) {
        drop(f, NL_DROP_NO_PDU);
        return;
    }
    if (any_applications()) {
        // Delivery strips the header from its PDU, while the ports still need the whole frame,
        // hence the clone. If cloning fails only the local delivery is lost.
        const PDU_HANDLE copy = PDUClone(f.pdu);
        if (copy == PDU_NO_HANDLE)
            count_drop(NL_DROP_NO_PDU);
        else
            deliver_received(f, nullptr, copy);
    }
    broadcast_except(f.pdu, f.port, f.hdr.priority(), f.hdr.expecting_reply());
    // broadcast_except takes references of its own, so this frame's reference is still ours to
    // release.
    PDUDereference(f.pdu);
}

// The source network is learnt, unless it is one of this router's own.
// FALSE when the frame was consumed.
bool learn_source(RxFrame& f) {
    const NpduAddress& s = f.hdr.source;
    // A bad length is only logged here and the network is still learnt; deliver_received drops
    // such a frame if it is meant for an application.
    if (s.len == 0)
        OSALogLimited(OSA_LOG_ERROR, "NL: Source Address in the NL header has zero length");
    else if (s.len > kMaxMac)
        OSALogLimited(OSA_LOG_ERROR,
                      "NL: Source Address in the NL header is too long (%u); truncated",
                      static_cast<unsigned>(s.len));
    // Nothing is learnt from a port that is down, but the frame goes on so that on_down_port can
    // answer or drop it.
    if (!f.port->up)
        return true;
    // A frame that arrives from outside with one of our own networks as its source has come round
    // a loop.
    if (own_network(s.net)) {
        OSALogLimited(OSA_LOG_ERROR, "NL: Network loop detected");
        if (ptp_port(f.port)) {
            ptp_disconnect(f.port);
            drop(f, NL_DROP_LOOP);
        } else {
            send_reject(f.port, f.prev_hop, nullptr, f.pdu, kRejectOther, s.net);
        }
        return false;
    }
    // The route is stored before the search hears of it, so whatever the search then sends can use
    // it.
    set_route(f.port, s.net, f.prev_hop, kReachable);
    search_event(s.net, kEvRouteLearnt, f.port, &f.prev_hop, nullptr);
    return true;
}

// FALSE when the hop count is spent (the frame is consumed).
bool pass_hop(RxFrame& f) {
    if (f.hdr.dest.len > kMaxMac)
        OSALogLimited(OSA_LOG_ERROR,
                      "NL: Destination Address in the NL header is too long (%u); truncated",
                      static_cast<unsigned>(f.hdr.dest.len));
    // The two half-routers of a link act as one router, so the hop is not counted again on the
    // link side.
    if (ptp_port(f.port))
        return true;
    // With a decrement of 1, a count of 2 goes on as 1 and a count of 1 is dropped. Testing first
    // also keeps the subtraction from wrapping below 0.
    if (f.hdr.hop_count <= g_nl.cfg.hop_decrement) {
        drop(f, NL_DROP_HOP_COUNT);
        return false;
    }
    f.hdr.hop_count = static_cast<uint8_t>(f.hdr.hop_count - g_nl.cfg.hop_decrement);
    // The byte in the frame must change too: flood sends the frame's own bytes, and insert_snet
    // parses the header again from them.
    PDUGetDataPtr(f.pdu)[f.hdr.hop_offset] = f.hdr.hop_count;
    return true;
}

// A frame on a port that was taken down.
void on_down_port(RxFrame& f) {
    // A broadcast is dropped silently; only a frame for one particular destination is answered
    // with a reject.
    if (f.hdr.has_dnet && f.hdr.dest.net == kGlobalNet)
        drop(f, NL_DROP_PORT_DOWN);
    else
        reject_frame(f, kRejectOther, 0);
}

void application_data(RxFrame& f) {
    if (!f.port->up) {
        on_down_port(f);
    } else if (!f.hdr.has_dnet) {
        if (f.port->apps > 0)
            deliver_received(f, f.port, f.pdu);
        else
            drop(f, NL_DROP_NO_APPLICATION);
    } else if (f.hdr.dest.net == kGlobalNet) {
        flood(f);
    } else {
        relay(f);
    }
}

void network_message(RxFrame& f) {
    // Init-Routing-Table is still let through on a port that is down.
    if (!f.port->up && f.hdr.msg_type != kInitRoutingTable) {
        on_down_port(f);
        return;
    }
    if (!f.hdr.has_dnet) {
        // Only a message without DNET is rejected for its unknown type here; one addressed to
        // another network is passed on.
        if (f.hdr.msg_type > kLastKnownMessage) {
            OSALogLimited(OSA_LOG_WARNING, "NL: Rejecting unknown network layer message");
            reject_frame(f, kRejectUnknownMessage, f.port->net);
            return;
        }
        dispatch_message(f, f.pdu);
        return;
    }
    const bool global = f.hdr.dest.net == kGlobalNet;
    // These messages concern this router and also have to travel on, so a clone is handled here.
    // It is taken before flood, which may change both the PDU and the parsed header.
    if (global || f.hdr.msg_type == kRejectMessage) {
        const PDU_HANDLE copy = PDUClone(f.pdu);
        if (copy == PDU_NO_HANDLE)
            count_drop(NL_DROP_NO_PDU);
        else
            dispatch_message(f, copy);
    }
    if (global)
        flood(f);
    else
        relay(f);
}

void process_frame(NL_PORT* port, const DL_RCV_DATA& data) {
    RxFrame f{port, data.pdu, data.source, data.destination, NpduHeader{}};
    if (ptp_port(port) && port->conn_state != kConnected) {
        drop(f, NL_DROP_PTP_DOWN);
        return;
    }
    // Runs before parsing, so even a malformed frame restarts the idle time and clears the
    // back-off.
    ptp_received(port);
    const uint8_t* bytes = PDUGetDataPtr(f.pdu);
    const int32_t size = PDUGetDataSize(f.pdu);
    // The sign is tested before the cast, since a size of -1 would turn into 4294967295.
    const NpduParse parsed = bytes == nullptr || size < 0
                                 ? NpduParse::Short
                                 : parse_npdu(bytes, static_cast<uint32_t>(size), &f.hdr);
    if (parsed != NpduParse::Ok) {
        drop(f, parsed == NpduParse::BadVersion ? NL_DROP_VERSION : NL_DROP_SHORT);
        return;
    }
    if (f.hdr.has_snet && !learn_source(f))
        return;
    if (f.hdr.has_dnet && !pass_hop(f))
        return;
    if (f.hdr.net_message())
        network_message(f);
    else
        application_data(f);
}

} // namespace

// The result points into the caller's storage, which must outlive its use; null means the frame
// named no source.
const NADDRESS* npdu_source(const RxFrame& f, NADDRESS* storage) {
    if (!f.hdr.has_snet)
        return nullptr;
    *storage = from_npdu_address(f.hdr.source);
    return storage;
}

void reject_frame(RxFrame& f, uint8_t reason, uint16_t dnet) {
    NADDRESS source;
    send_reject(f.port, f.prev_hop, npdu_source(f, &source), f.pdu, reason, dnet);
}

// Turns the frame into a unit for the applications, with target null for a global broadcast, and
// queues it. The PDU passed in is used up on every path; it may be f.pdu or a clone, but its
// header must match f.hdr because h.length bytes are removed.
void deliver_received(const RxFrame& f, NL_PORT* target, PDU_HANDLE pdu) {
    NL_DATA_UNIT u{};
    u.port = target;
    const NpduHeader& h = f.hdr;
    if (h.has_dnet && target != nullptr) {
        if (h.dest.len > kMaxMac) {
            count_drop(NL_DROP_BAD_ADDRESS);
            PDUDereference(pdu);
            return;
        }
        u.destination = from_npdu_address(h.dest);
        // The application sits on the destination network itself, so the address is given as a
        // local one.
        u.destination.remote = 0;
        u.destination.net = 0;
    } else if (h.has_dnet) {
        u.destination.form = DL_SAP;
        u.destination.remote = 1;
        u.destination.net = kGlobalNet;
    } else {
        u.destination = to_naddress(f.dl_dest, 0);
    }
    if (h.has_snet) {
        if (h.source.len == 0 || h.source.len > kMaxMac) {
            count_drop(NL_DROP_BAD_ADDRESS);
            PDUDereference(pdu);
            return;
        }
        u.source = from_npdu_address(h.source);
    } else {
        // An application on the arrival port sees the sender as local; any other needs the arrival
        // network to be able to answer.
        u.source = to_naddress(f.prev_hop, target == f.port ? 0 : f.port->net);
    }
    u.priority = h.priority();
    u.expectingReply = h.expecting_reply() ? 1 : 0;
    if (PDURemoveHeader(pdu, h.length) == nullptr && h.length > 0) {
        count_drop(NL_DROP_SHORT);
        PDUDereference(pdu);
        return;
    }
    u.pdu = pdu;
    queue_unit(u);
}

bool insert_snet(RxFrame& f, uint16_t net) {
    // The bytes are about to be changed, and other holders of a shared PDU must not see that; the
    // handle may be replaced.
    if (!PDUMakePrivate(&f.pdu))
        return false;
    const uint8_t slen = static_cast<uint8_t>(f.prev_hop.macLen);
    const uint32_t grow = 3u + slen;
    // The source goes after version, control and destination, but before the hop count. For a
    // global broadcast (DLEN 0) from a 1-byte MAC, prefix is 5 and grow is 4: five bytes move to
    // the front, SNET lands at 5, SLEN at 7, the MAC at 8, and the hop count moves from 5 to 9.
    const uint32_t prefix = 2u + (f.hdr.has_dnet ? 3u + f.hdr.dest.len : 0u);
    uint8_t* p = PDUAddHeader(f.pdu, grow);
    if (p == nullptr)
        return false;
    std::memmove(p, p + grow, prefix);
    p[1] |= kCtrlSnet;
    put_u16(p + prefix, net);
    p[prefix + 2] = slen;
    std::memcpy(p + prefix + 3, f.prev_hop.mac, slen);
    // Parsing again brings the header length and hop offset in f.hdr into line with the longer
    // header.
    return parse_npdu(p, static_cast<uint32_t>(PDUGetDataSize(f.pdu)), &f.hdr) == NpduParse::Ok;
}

} // namespace nl

extern "C" {

// FALSE means only that the queue was empty. An error or an unknown port still gives TRUE, so
// NlProcess goes on with the next record.
BOOLEAN NlReceive(void) {
    nl::g_nl.worker.check();
    DL_PORT* dl = nullptr;
    uint32_t kind = 0;
    DL_RCV_RECORD record{};
    const uint32_t st = DlReceiveFrom(&dl, &kind, &record);
    if (st == DL_ST_QUEUE_EMPTY)
        return FALSE;
    if (st != DL_OK)
        return TRUE;
    NL_PORT* port = nl::port_by_dl(dl);
    if (port == nullptr) {
        // Without a port nobody will take the frame, so its PDU is released here; an event carries
        // none.
        if (kind == DL_RCV_KIND_DATA)
            PDUDereference(record.data.pdu);
        return TRUE;
    }
    ++port->dl_received;
    if (kind == DL_RCV_KIND_EVENT)
        nl::handle_dl_event(port, record.event.code, record.event.value);
    else
        nl::process_frame(port, record.data);
    return TRUE;
}

void NlProcess(void) {
    nl::g_nl.worker.claim_if_free();
    nl::g_nl.processing = true;
    do {
        // Delivering before each receive means units queued by the last frame are handed over
        // before the loop finds the queue empty and ends.
        nl::deliver_queue();
    } while (NlReceive());
    nl::g_nl.processing = false;
}

} // extern "C"
