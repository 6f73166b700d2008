// Relaying an NPDU towards a specific network: to the next router, onto the
// final network, into the search for an unknown network, or back as a reject.
#include "nl_port_send.h"
#include "nl_ptp_foreign_hooks.h"
#include "nl_routes.h"
#include "nl_rx.h"
#include "nl_search.h"

namespace nl {
namespace {

// The source of the relayed NPDU: its SNET/SADR, else the arrival network and
// the previous hop.
NADDRESS relay_source(const RxFrame& f) {
    if (f.hdr.has_snet)
        return from_npdu_address(f.hdr.source);
    NADDRESS s = to_naddress(f.prev_hop, f.port->net);
    s.remote = 1;
    return s;
}

// Strips the header; FALSE when the PDU is shorter than it (cannot happen for
// a parsed frame).
bool strip_header(RxFrame& f) {
    return PDURemoveHeader(f.pdu, f.hdr.length) != nullptr;
}

void queue_for_search(RxFrame& f, const Lookup& lk, const NADDRESS& source) {
    auto* rec = static_cast<NlPending*>(PoolAlloc(g_nl.pendings));
    if (rec == nullptr || !strip_header(f)) {
        if (rec != nullptr)
            ListAddFirst(&g_nl.pendings->free, rec);
        reject_frame(f, kRejectBusy, f.hdr.dest.net);
        return;
    }
    *rec = NlPending{};
    rec->pdu = f.pdu;
    rec->kind = kPendingRelay;
    rec->arrival_net = f.port->net;
    rec->source = source;
    rec->dest = from_npdu_address(f.hdr.dest);
    rec->hop_count = f.hdr.hop_count;
    rec->priority = f.hdr.priority();
    rec->expecting_reply = f.hdr.expecting_reply() ? 1 : 0;
    rec->net_message = f.hdr.net_message() ? 1 : 0;
    rec->msg_type = f.hdr.msg_type;
    rec->vendor = f.hdr.vendor;
    const uint32_t state = lk.result == kLookupBusy ? kSearchBusy : kSearching;
    if (queue_on_search(f.hdr.dest.net, f.port, lk.port, lk.via_router ? &lk.next_hop : nullptr,
                        state, rec))
        return;
    // The header is gone; the reject needs only the PDU to reuse.
    ListAddFirst(&g_nl.pendings->free, rec);
    reject_frame(f, kRejectBusy, f.hdr.dest.net);
}

void forward(RxFrame& f, NL_PORT* out, const Lookup& lk, bool final_hop, const NADDRESS& src) {
    const NpduAddress source = to_npdu_address(src);
    NpduAddress dest = f.hdr.dest;
    dest.len = dest.kept();
    NpduBuild b;
    b.net_message = f.hdr.net_message();
    b.msg_type = f.hdr.msg_type;
    b.vendor = f.hdr.vendor;
    b.priority = f.hdr.priority();
    b.expecting_reply = f.hdr.expecting_reply();
    b.hop_count = f.hdr.hop_count;
    b.source = &source;
    b.dest = final_hop ? nullptr : &dest;
    const uint32_t apdu = static_cast<uint32_t>(PDUGetDataSize(f.pdu)) - f.hdr.length;
    if (npdu_header_size(b) + apdu > out->max_npdu) {
        OSALogLimited(OSA_LOG_ERROR, "NL: Cannot relay a packet: too long to fit underlying media");
        reject_frame(f, kRejectTooLong, f.hdr.dest.net);
        return;
    }
    DL_ADDRESS to = lk.next_hop;
    if (final_hop) {
        NADDRESS d = from_npdu_address(f.hdr.dest);
        to = to_dl_address(d);
    }
    // A failure leaves f.pdu a PDU to reuse for the reject, whatever it holds.
    if (!PDUMakePrivate(&f.pdu) || !strip_header(f) || !push_header(f.pdu, b) ||
        port_send(out, final_hop && to.macLen == 0 ? nullptr : &to, f.pdu, b.priority,
                  b.expecting_reply) != DL_OK)
        reject_frame(f, kRejectOther, f.hdr.dest.net);
}

// On the final network: whether the NPDU still needs forwarding after any
// local delivery. The frame is consumed when FALSE.
bool deliver_on_final_network(RxFrame& f, NL_PORT* out) {
    const bool wanted = !f.hdr.net_message() && out->apps > 0;
    const bool own = f.hdr.dest.len > 0 && f.hdr.dest.len <= kMaxMac &&
                     mac_is_own(out, f.hdr.dest.mac, f.hdr.dest.len);
    if (virtual_port(out) || own) {
        if (wanted) {
            deliver_received(f, out, f.pdu);
        } else {
            count_drop(NL_DROP_NO_APPLICATION);
            PDUDereference(f.pdu);
        }
        return false;
    }
    if (f.hdr.dest.len == 0 && wanted) {
        const PDU_HANDLE copy = PDUClone(f.pdu);
        if (copy == PDU_NO_HANDLE)
            count_drop(NL_DROP_NO_PDU);
        else
            deliver_received(f, out, copy);
    }
    return true;
}

} // namespace

void relay(RxFrame& f) {
    const uint16_t dnet = f.hdr.dest.net;
    const NADDRESS source = relay_source(f);
    const Lookup lk = lookup_route(dnet);
    switch (lk.result) {
    case kLookupUnreachable:
        reject_frame(f, kRejectNoRoute, dnet);
        return;
    case kLookupUnknown:
    case kLookupBusy:
        queue_for_search(f, lk, source);
        return;
    case kLookupPtp: {
        NL_PORT* ptp = ptp_port_for_network(dnet, nullptr);
        const bool connecting = ptp != nullptr && ptp->conn_state == kConnecting;
        reject_frame(f, connecting ? kRejectBusy : kRejectNoRoute, dnet);
        return;
    }
    default:
        break;
    }
    if (lk.port == f.port) {
        OSALogLimited(OSA_LOG_WARNING, "NL: Discarding packet: destination network is available "
                                       "through the port the packet came from");
        count_drop(NL_DROP_SAME_PORT);
        PDUDereference(f.pdu);
        return;
    }
    const bool final_hop = !lk.via_router && !ptp_port(lk.port);
    if (final_hop && !deliver_on_final_network(f, lk.port))
        return;
    forward(f, lk.port, lk, final_hop, source);
}

} // namespace nl
