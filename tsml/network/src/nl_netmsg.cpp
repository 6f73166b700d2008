// Handling of received network-layer messages (all but the connection
// messages, which belong with the point-to-point links).
#include "nl_netmsg.h"

#include "nl_port_send.h"
#include "nl_ptp_foreign_hooks.h"
#include "nl_routes.h"
#include "nl_routing_init.h"
#include "nl_search.h"

namespace nl {
namespace {

// The message as the handlers see it: the frame, the PDU and the data after
// the header.
struct Msg {
    // A copy of the caller's frame, so handlers may exchange its PDU handle without touching the
    // original.
    RxFrame f;
    // Points into the PDU as it was received. After PDUMakePrivate the handle may name another
    // PDU, so later steps fetch the data pointer again.
    const uint8_t* data;
    uint32_t size;
};

// Ends a message that is dropped: counts the reason and gives up the reference the handler holds.
// The PDU must not be used afterwards.
void release(PDU_HANDLE pdu, uint32_t reason) {
    count_drop(reason);
    PDUDereference(pdu);
}

// Network 0 and the global network can stand in a received list but name no single network, so no
// route is kept for them.
bool listed_net(uint16_t dnet) {
    return dnet != 0 && dnet != kGlobalNet;
}

// Who-Is-Router-To-Network for a network this router does not know: asked
// further on every other port, with the asker's address added.
void ask_further(Msg& m) {
    // The address is added only if no earlier router has put one in, and not for a point-to-point
    // port, whose peer has no MAC address to record.
    if (!m.f.hdr.has_snet && !ptp_port(m.f.port) && !insert_snet(m.f, m.f.port->net)) {
        release(m.f.pdu, NL_DROP_NO_PDU);
        return;
    }
    // broadcast_except takes a reference of its own for each port, so the one held here still has
    // to be dropped.
    broadcast_except(m.f.pdu, m.f.port, 0, false);
    PDUDereference(m.f.pdu);
}

void who_is_router(Msg& m) {
    uint16_t dnet = 0;
    switch (read_optional_dnet(m.data, m.size, &dnet)) {
    case OptionalDnet::Malformed:
        release(m.f.pdu, NL_DROP_MALFORMED);
        return;
    case OptionalDnet::Absent:
        // No network given means the asker wants them all; the null makes send_i_am list the
        // networks beyond the other ports.
        send_i_am(m.f.port, nullptr);
        PDUDereference(m.f.pdu);
        return;
    default:
        break;
    }
    if (!listed_net(dnet)) {
        release(m.f.pdu, NL_DROP_IGNORED);
        return;
    }
    const Lookup lk = lookup_route(dnet);
    // A route that leads back through the asking port is not announced. It also fails the tests
    // below and ends as ignored, since the router on that side can answer for itself.
    if ((lk.result == kLookupReachable || lk.result == kLookupBusy) && lk.port != m.f.port) {
        send_i_am(m.f.port, &dnet);
        PDUDereference(m.f.pdu);
        return;
    }
    uint8_t performance = 0;
    NL_PORT* ptp = lk.result == kLookupPtp ? ptp_port_for_network(dnet, &performance) : nullptr;
    if (ptp != nullptr) {
        // While the link is being set up the network is announced and at once marked busy, so the
        // asker learns the route but also that it cannot be used yet.
        if (ptp->conn_state == kConnecting) {
            send_i_am(m.f.port, &dnet);
            send_router_busy(m.f.port, dnet);
        } else {
            // With the link not in the connecting state only an offer is made, sent to the asker
            // alone and carrying the performance index found with the port.
            NADDRESS source;
            send_i_could_be(m.f.port, m.f.prev_hop, npdu_source(m.f, &source), dnet, performance);
        }
        PDUDereference(m.f.pdu);
        return;
    }
    // kLookupPtp gets here only when no point-to-point port was found for the network, which is
    // then treated like an unknown one.
    if (lk.result == kLookupUnknown || lk.result == kLookupPtp)
        ask_further(m);
    else
        release(m.f.pdu, NL_DROP_IGNORED);
}

// The I-Am goes on to the other ports with a header of its own.
void pass_i_am_on(Msg& m) {
    // The header is replaced in place, so the PDU must first be private: another holder could
    // still be reading it. The network list behind the header stays as it was.
    if (!PDUMakePrivate(&m.f.pdu) || PDURemoveHeader(m.f.pdu, m.f.hdr.length) == nullptr) {
        release(m.f.pdu, NL_DROP_NO_PDU);
        return;
    }
    NpduBuild b;
    b.net_message = true;
    b.msg_type = kIAmRouter;
    if (!push_header(m.f.pdu, b)) {
        release(m.f.pdu, NL_DROP_NO_PDU);
        return;
    }
    broadcast_except(m.f.pdu, m.f.port, 0, false);
    PDUDereference(m.f.pdu);
}

void i_am_router(Msg& m) {
    uint16_t nets[kMaxListedNets];
    const uint32_t count = read_dnet_list(m.data, m.size, nets, kMaxListedNets);
    if (count == 0) {
        release(m.f.pdu, NL_DROP_MALFORMED);
        return;
    }
    NL_PORT* port = m.f.port;
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t dnet = nets[i];
        if (!listed_net(dnet))
            continue;
        // Someone else claims a network of this router. A point-to-point link is cut as a loop,
        // while on other ports the sender gets a reject. Either way the rest of the list is
        // skipped and the message is not passed on.
        if (own_network(dnet)) {
            if (ptp_port(port)) {
                ptp_disconnect(port);
                release(m.f.pdu, NL_DROP_LOOP);
            } else {
                reject_frame(m.f, kRejectOther, dnet);
            }
            return;
        }
        set_route(port, dnet, m.f.prev_hop, kReachable);
        // The network now has a route through this port, so a different point-to-point port that
        // serves it is disconnected rather than kept as a second path.
        NL_PORT* other = ptp_port_for_network(dnet, nullptr);
        if (other != nullptr && other != port)
            ptp_disconnect(other);
        // The hop is null for a point-to-point port, which has no MAC address to send to.
        search_event(dnet, kEvIAm, port, ptp_port(port) ? nullptr : &m.f.prev_hop, nullptr);
    }
    pass_i_am_on(m);
}

void could_be_router(Msg& m) {
    CouldBeRouter offer;
    if (!read_could_be_router(m.data, m.size, &offer)) {
        release(m.f.pdu, NL_DROP_MALFORMED);
        return;
    }
    NADDRESS storage;
    const NADDRESS* remote = npdu_source(m.f, &storage);
    // The offer is stored before the search is told, so that whatever the event sets off can
    // already find it.
    add_offer(m.f.port, offer.dnet, m.f.prev_hop, remote, offer.performance);
    search_event(offer.dnet, kEvCouldBe, m.f.port, &m.f.prev_hop, remote);
    PDUDereference(m.f.pdu);
}

void reject_message(Msg& m) {
    RejectData r;
    if (!read_reject(m.data, m.size, &r)) {
        release(m.f.pdu, NL_DROP_MALFORMED);
        return;
    }
    // A no-route reject matters only while the network counts as reachable here; for a network in
    // another state it changes nothing.
    if (r.reason == kRejectNoRoute && lookup_route(r.dnet).result == kLookupReachable) {
        set_route(nullptr, r.dnet, no_address(), kReachable);
        remove_ptp_offers(r.dnet);
        // A new search is queued only when search_event returns false.
        if (!search_event(r.dnet, kEvRejectNoRoute, m.f.port, &m.f.prev_hop, nullptr))
            queue_on_search(r.dnet, nullptr, nullptr, nullptr, kSearchRecovering, nullptr);
    } else if (r.reason == kRejectBusy) {
        set_route(m.f.port, r.dnet, m.f.prev_hop, kBusy);
        search_event(r.dnet, kEvRejectBusy, m.f.port, &m.f.prev_hop, nullptr);
    }
    PDUDereference(m.f.pdu);
}

// An empty Router-Busy/Available covers every network reached through its
// sender; those networks are written into the message passed on.
bool fill_empty_list(Msg& m, uint32_t state, uint16_t* nets, uint32_t* count) {
    *count = set_routes_through(m.f.port, m.f.prev_hop, state, nets, list_capacity(m.f.port));
    if (*count == 0 || !PDUMakePrivate(&m.f.pdu))
        return false;
    const auto size = static_cast<uint32_t>(PDUGetDataSize(m.f.pdu));
    const uint32_t room = static_cast<uint32_t>(PDUGetDataSpace(m.f.pdu)) / kDnetSize;
    // The list is cut to what fits behind the data: with two bytes per network, 7 free bytes hold
    // 3, so 5 networks become 3.
    if (*count > room)
        *count = room;
    // The size is raised before the list is written, and size still holds the old end, where the
    // list begins.
    if (!PDUSetDataSize(m.f.pdu, size + *count * kDnetSize))
        return false;
    write_dnet_list(nets, *count, PDUGetDataPtr(m.f.pdu) + size, *count * kDnetSize);
    return true;
}

void busy_or_available(Msg& m, bool busy) {
    const uint32_t state = busy ? kBusy : kReachable;
    const int event = busy ? kEvBusy : kEvAvailable;
    uint16_t nets[kMaxListedNets];
    uint32_t count = read_dnet_list(m.data, m.size, nets, kMaxListedNets);
    const bool listed = count > 0;
    // From here nets and count are filled in both cases, either from the message or from the
    // routes through its sender.
    if (!listed && !fill_empty_list(m, state, nets, &count)) {
        release(m.f.pdu, NL_DROP_IGNORED);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!listed_net(nets[i]))
            continue;
        // Without a list, set_routes_through has already changed the routes, so only listed
        // networks need it here.
        if (listed)
            set_route(m.f.port, nets[i], m.f.prev_hop, state);
        search_event(nets[i], event, m.f.port, &m.f.prev_hop, nullptr);
    }
    broadcast_except(m.f.pdu, m.f.port, 0, false);
    PDUDereference(m.f.pdu);
}

void unknown_type(Msg& m) {
    // A reject goes out only for a message that carries a destination address; the others are
    // dropped quietly. reject_frame takes over the PDU, so no release follows it.
    if (m.f.hdr.dest.len == 0)
        release(m.f.pdu, NL_DROP_IGNORED);
    else
        reject_frame(m.f, kRejectUnknownMessage, m.f.port->net);
}

void handle(Msg& m) {
    // Every branch has to consume the PDU, because dispatch_message does nothing more with it
    // after this call.
    switch (m.f.hdr.msg_type) {
    case kWhoIsRouter:
        return who_is_router(m);
    case kIAmRouter:
        return i_am_router(m);
    case kICouldBeRouter:
        return could_be_router(m);
    case kRejectMessage:
        return reject_message(m);
    case kRouterBusy:
        return busy_or_available(m, true);
    case kRouterAvailable:
        return busy_or_available(m, false);
    case kInitRoutingTable:
        return init_routing_table(m.f, m.data, m.size);
    case kInitRoutingTableAck:
        return release(m.f.pdu, NL_DROP_IGNORED);
    case kEstablishConnection:
    case kDisconnectConnection:
        return handle_connection_message(m.f, m.data, m.size);
    default:
        return unknown_type(m);
    }
}

} // namespace

void dispatch_message(const RxFrame& f, PDU_HANDLE pdu) {
    Msg m{f, nullptr, 0};
    // pdu may be a copy of the frame's own, and it is the one the handlers must work on and
    // release.
    m.f.pdu = pdu;
    // Routing table initialization is let through on a port that is down; everything else is
    // dropped there.
    if (!f.port->up && f.hdr.msg_type != kInitRoutingTable) {
        release(pdu, NL_DROP_PORT_DOWN);
        return;
    }
    m.data = PDUGetDataPtr(pdu) + f.hdr.length;
    m.size = static_cast<uint32_t>(PDUGetDataSize(pdu)) - f.hdr.length;
    handle(m);
}

} // namespace nl
