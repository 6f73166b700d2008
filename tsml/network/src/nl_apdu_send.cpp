// Sending the APDUs of the transaction layer: on the local network, to every
// network, or towards a remote network through the routing table.
#include <cstring>

#include "nl_delivery.h"
#include "nl_port_send.h"
#include "nl_routes.h"
#include "nl_search.h"

namespace nl {
namespace {

constexpr uint8_t kHopsAsOrigin = 255;
constexpr uint8_t kHopsAfterSnet = 254;

bool valid_unit(const NL_DATA_UNIT& u) {
    if (u.port == nullptr || u.source.remote != 0)
        return false;
    if (virtual_port(u.port))
        return u.source.mac_len != 0;
    return u.source.mac_len <= NADDRESS_MAX_MAC &&
           mac_is_own(u.port, u.source.mac, u.source.mac_len);
}

// A copy of the APDU for the local applications, on the given port (none: a
// global copy). The original PDU stays the caller's.
void loop_copy(const NL_DATA_UNIT& u, NL_PORT* port, PDU_HANDLE pdu) {
    NL_DATA_UNIT copy = u;
    copy.port = port;
    copy.pdu = PDUClone(pdu);
    if (copy.pdu == PDU_NO_HANDLE) {
        count_drop(NL_DROP_NO_PDU);
        return;
    }
    queue_unit(copy);
}

// Hands the unit itself to the delivery queue; the PDU goes with it.
uint32_t loop_back(const NL_DATA_UNIT& u, NL_PORT* port) {
    NL_DATA_UNIT copy = u;
    copy.port = port;
    queue_unit(copy);
    return DL_OK;
}

uint32_t send_local(const NL_DATA_UNIT& u) {
    NL_PORT* port = u.port;
    if (virtual_port(port))
        return loop_back(u, port);
    if (u.destination.mac_len == u.source.mac_len &&
        std::memcmp(u.destination.mac, u.source.mac, u.source.mac_len) == 0)
        return loop_back(u, port);
    NpduBuild b;
    b.priority = u.priority;
    b.expecting_reply = u.expectingReply != 0;
    const DL_ADDRESS to = to_dl_address(u.destination);
    const bool broadcast = u.destination.mac_len == 0;
    if (!push_header(u.pdu, b))
        return NL_ST_TOO_LONG;
    if (broadcast && port->apps > 0) {
        // The applications of the port get the APDU, not the NPDU.
        NL_DATA_UNIT copy = u;
        copy.pdu = PDUClone(u.pdu);
        if (copy.pdu != PDU_NO_HANDLE && PDURemoveHeader(copy.pdu, npdu_header_size(b)) != nullptr)
            queue_unit(copy);
        else if (copy.pdu != PDU_NO_HANDLE)
            PDUDereference(copy.pdu);
    }
    const uint32_t st =
        port_send(port, broadcast ? nullptr : &to, u.pdu, u.priority, u.expectingReply != 0);
    if (st != DL_OK)
        PDURemoveHeader(u.pdu, npdu_header_size(b));
    return st;
}

NADDRESS network_source(const NL_DATA_UNIT& u) {
    NADDRESS s = u.source;
    s.remote = 1;
    s.net = u.port->net;
    return s;
}

uint32_t send_global(const NL_DATA_UNIT& u) {
    NL_PORT* port = u.port;
    NL_DATA_UNIT global = u;
    global.source = network_source(u);
    loop_copy(global, nullptr, u.pdu);
    PDU_HANDLE own_copy = port->dl != nullptr ? PDUClone(u.pdu) : PDU_NO_HANDLE;
    const NpduAddress source = to_npdu_address(global.source);
    NpduAddress all;
    all.net = kGlobalNet;
    NpduBuild b;
    b.source = &source;
    b.dest = &all;
    b.hop_count = kHopsAfterSnet;
    b.priority = u.priority;
    b.expecting_reply = u.expectingReply != 0;
    if (push_header(u.pdu, b))
        broadcast_except(u.pdu, port, u.priority, b.expecting_reply);
    PDUDereference(u.pdu);
    if (own_copy == PDU_NO_HANDLE)
        return DL_OK;
    b.source = nullptr;
    b.hop_count = kHopsAsOrigin;
    if (!push_header(own_copy, b) ||
        port_send(port, nullptr, own_copy, u.priority, b.expecting_reply) != DL_OK)
        PDUDereference(own_copy);
    return DL_OK;
}

uint32_t queue_for_search(const NL_DATA_UNIT& u, const Lookup& lk) {
    auto* rec = static_cast<NlPending*>(PoolAlloc(g_nl.pendings));
    if (rec == nullptr)
        return NL_ST_NO_RESOURCES;
    *rec = NlPending{};
    rec->pdu = u.pdu;
    rec->kind = kPendingLocal;
    rec->arrival_net = u.port->net;
    rec->source = network_source(u);
    rec->dest = u.destination;
    rec->hop_count = kHopsAsOrigin;
    rec->priority = u.priority;
    rec->expecting_reply = u.expectingReply;
    const uint32_t state = lk.result == kLookupUnknown ? static_cast<uint32_t>(kSearching)
                                                       : static_cast<uint32_t>(lk.result);
    if (queue_on_search(u.destination.net, nullptr, lk.port, lk.via_router ? &lk.next_hop : nullptr,
                        state, rec))
        return DL_OK;
    ListAddFirst(&g_nl.pendings->free, rec);
    return NL_ST_NO_RESOURCES;
}

// The unit as the applications of the port it reaches see it, the same as a
// frame that came in from the network: from the sender's network, to an
// address of the port's own network (a station or its broadcast), which
// carries no network number.
NL_DATA_UNIT arriving_on_own_network(const NL_DATA_UNIT& u) {
    NL_DATA_UNIT arriving = u;
    arriving.source = network_source(u);
    arriving.destination.remote = 0;
    arriving.destination.net = 0;
    return arriving;
}

// The route leads onto a network of this router: the APDU may be for this
// station's own applications there. TRUE when it was taken locally.
bool taken_locally(const NL_DATA_UNIT& u, NL_PORT* out, const Lookup& lk, uint32_t* status) {
    const bool direct = !lk.via_router;
    const bool own_mac = direct && out->dl != nullptr &&
                         mac_is_own(out, u.destination.mac, u.destination.mac_len) &&
                         u.destination.mac_len != 0;
    if (own_mac || virtual_port(out)) {
        *status = DL_OK;
        if (out->apps > 0) {
            loop_back(arriving_on_own_network(u), out);
        } else {
            count_drop(NL_DROP_NO_APPLICATION);
            PDUDereference(u.pdu);
        }
        return true;
    }
    if (direct && u.destination.mac_len == 0 && out->apps > 0)
        loop_copy(arriving_on_own_network(u), out, u.pdu);
    return false;
}

uint32_t send_remote(const NL_DATA_UNIT& u) {
    const Lookup lk = lookup_route(u.destination.net);
    if (lk.result == kLookupUnreachable)
        return NL_ST_UNREACHABLE;
    if (lk.result != kLookupReachable)
        return queue_for_search(u, lk);
    NL_PORT* out = lk.port;
    const bool no_dnet = !lk.via_router && !ptp_port(out);
    uint32_t status = DL_OK;
    if (no_dnet && taken_locally(u, out, lk, &status))
        return status;
    const NADDRESS src = network_source(u);
    const NpduAddress source = to_npdu_address(src);
    const NpduAddress dest = to_npdu_address(u.destination);
    NpduBuild b;
    b.source = out != u.port ? &source : nullptr;
    b.dest = no_dnet ? nullptr : &dest;
    b.hop_count = b.source != nullptr ? kHopsAfterSnet : kHopsAsOrigin;
    b.priority = u.priority;
    b.expecting_reply = u.expectingReply != 0;
    const uint32_t size = npdu_header_size(b);
    if (size + static_cast<uint32_t>(PDUGetDataSize(u.pdu)) > out->max_npdu ||
        !push_header(u.pdu, b))
        return NL_ST_TOO_LONG;
    const DL_ADDRESS to = no_dnet ? to_dl_address(u.destination) : lk.next_hop;
    const uint32_t st = port_send(out, no_dnet && to.macLen == 0 ? nullptr : &to, u.pdu, u.priority,
                                  b.expecting_reply);
    if (st != DL_OK)
        PDURemoveHeader(u.pdu, size);
    return st;
}

} // namespace
} // namespace nl

extern "C" uint32_t NlTransmit(const NL_DATA_UNIT* unit) {
    using namespace nl;
    g_nl.worker.check();
    if (unit == nullptr || !valid_unit(*unit))
        return NL_ST_BAD_UNIT;
    if (!unit->port->up)
        return NL_ST_PORT_DOWN;
    const uint16_t net = unit->destination.net;
    if (unit->destination.remote == 0 || net == unit->port->net)
        return send_local(*unit);
    if (net == kGlobalNet)
        return send_global(*unit);
    return send_remote(*unit);
}
