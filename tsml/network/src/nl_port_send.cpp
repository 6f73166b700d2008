// Sending frames and the router's own network-layer messages.
#include "nl_port_send.h"

#include <cstring>

#include "nl_ptp_foreign_hooks.h"
#include "nl_routes.h"

namespace nl {
namespace {

// Room for the largest data-link header of any port plus the network header, so a message can be
// built before its port matters.
uint32_t message_room() {
    return g_nl.max_dl_header_room + kMessageHeaderReserve;
}

// The not-registered status is left out of the log, and the rest goes through the rate-limited
// call.
void log_send_failure(uint32_t status) {
    if (status != DL_ST_NOT_REGISTERED)
        OSALogLimited(OSA_LOG_ERROR, "NL: Transmit failed (DL status=%d)",
                      static_cast<int>(status));
}

} // namespace

NpduAddress to_npdu_address(const NADDRESS& a) {
    NpduAddress n;
    n.net = a.net;
    // The length is capped at the size of the target array, so a longer MAC is cut rather than
    // written past its end.
    n.len = a.mac_len > kMaxMac ? kMaxMac : a.mac_len;
    std::memcpy(n.mac, a.mac, n.len);
    return n;
}

NADDRESS from_npdu_address(const NpduAddress& a) {
    NADDRESS n{};
    n.form = DL_SAP;
    n.remote = 1;
    n.net = a.net;
    // kept() gives the number of MAC bytes really held, which is what may be copied.
    n.mac_len = a.kept();
    std::memcpy(n.mac, a.mac, n.mac_len);
    return n;
}

uint32_t port_send(NL_PORT* port, const DL_ADDRESS* to, PDU_HANDLE pdu, uint8_t priority,
                   bool expecting_reply) {
    // A virtual port has no data link to send on. The PDU stays with the caller, as after every
    // other failure.
    if (port->dl == nullptr)
        return NL_ST_PORT_DOWN;
    // A point-to-point link has one peer and no MAC addresses: whatever the
    // NPDU is for goes to that peer.
    const DL_ADDRESS* dest = ptp_port(port) ? nullptr : to;
    const uint32_t st = DlSend(port->dl, dest, pdu, priority, expecting_reply ? 1 : 0);
    // Only DL_OK means the PDU reference has been taken over; on any other status the caller must
    // still drop it. A successful send also counts as activity on the port.
    if (st == DL_OK) {
        ++port->frames_sent;
        ptp_activity(port);
    }
    return st;
}

void broadcast_except(PDU_HANDLE pdu, const NL_PORT* except, uint8_t priority,
                      bool expecting_reply) {
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (p == except || !usable(p))
            continue;
        // Each send uses up one reference, so one is added per port and taken back if the send
        // fails. The caller's own reference is untouched and must be dropped by the caller.
        PDUReference(pdu);
        const uint32_t st = port_send(p, nullptr, pdu, priority, expecting_reply);
        if (st != DL_OK) {
            log_send_failure(st);
            PDUDereference(pdu);
        }
    }
}

bool push_header(PDU_HANDLE pdu, const NpduBuild& build) {
    const uint32_t size = npdu_header_size(build);
    uint8_t* p = PDUAddHeader(pdu, size);
    // The written size must equal the size reserved, or the PDU would start with a wrong header.
    // On false the PDU may already have been extended, so callers discard it.
    return p != nullptr && write_npdu_header(build, p, size) == size;
}

PDU_HANDLE new_message(const uint8_t* data, uint32_t size) {
    const PDU_HANDLE pdu = PDUAlloc(static_cast<int32_t>(message_room()));
    if (pdu == PDU_NO_HANDLE)
        return pdu;
    // From here a failure must drop the new PDU, since the caller gets no handle to release.
    if (!PDUSetDataSize(pdu, size)) {
        PDUDereference(pdu);
        return PDU_NO_HANDLE;
    }
    // An empty message may come with a null data pointer, which memcpy must not be given.
    if (size > 0)
        std::memcpy(PDUGetDataPtr(pdu), data, size);
    return pdu;
}

bool send_message(NL_PORT* port, const DL_ADDRESS* to, const NADDRESS* dest, uint8_t type,
                  PDU_HANDLE pdu, bool expecting_reply) {
    // Declared outside the if below because b.dest points at it until push_header has run.
    NpduAddress d;
    NpduBuild b;
    b.net_message = true;
    b.msg_type = type;
    b.expecting_reply = expecting_reply;
    if (dest != nullptr) {
        d = to_npdu_address(*dest);
        b.dest = &d;
    }
    // This function consumes the PDU whether it succeeds or not, so callers never release it after
    // the call.
    if (!push_header(pdu, b)) {
        PDUDereference(pdu);
        return false;
    }
    const uint32_t st = port_send(port, to, pdu, 0, expecting_reply);
    if (st == DL_OK)
        return true;
    log_send_failure(st);
    PDUDereference(pdu);
    return false;
}

bool send_message_data(NL_PORT* port, const DL_ADDRESS* to, const NADDRESS* dest, uint8_t type,
                       const uint8_t* data, uint32_t size) {
    // The data is copied into the PDU, which lets the senders below pass arrays from their own
    // stack.
    const PDU_HANDLE pdu = new_message(data, size);
    if (pdu == PDU_NO_HANDLE) {
        count_drop(NL_DROP_NO_PDU);
        return false;
    }
    return send_message(port, to, dest, type, pdu);
}

uint32_t list_capacity(const NL_PORT* port) {
    // The comparison keeps the unsigned subtraction from wrapping on a port with a tiny limit.
    // With two bytes per network, 101 bytes left after the reserve hold 50 networks, and
    // kMaxListedNets caps the result.
    const uint32_t room = port->max_npdu > kMessageHeaderReserve
                              ? (port->max_npdu - kMessageHeaderReserve) / kDnetSize
                              : 0;
    return room < kMaxListedNets ? room : kMaxListedNets;
}

uint32_t networks_beyond(const NL_PORT* except, uint16_t* out, uint32_t max) {
    uint32_t n = 0;
    for (NL_PORT* p = first_port(); p != nullptr && n < max; p = next_port(p)) {
        // Networks behind a port that is down, or behind a link not connected, cannot be reached
        // now and are not announced.
        if (p == except || !p->up || (ptp_port(p) && p->conn_state != kConnected))
            continue;
        // Only a port that is not point-to-point adds a network number of its own. The loop
        // condition guarantees room for this one entry.
        if (!ptp_port(p))
            out[n++] = p->net;
        // The list continues where the last port stopped: with max 10 and n at 4, this call may
        // add 6 at most.
        const uint32_t listed = reachable_networks(p, out + n, max - n);
        if (listed > 0)
            ptp_keep_alive(p);
        n += listed;
    }
    return n;
}

void send_who_is(NL_PORT* port, const uint16_t* dnet) {
    uint8_t data[kDnetSize];
    uint32_t size = 0;
    // Null or the global network leaves the data empty, which asks for all networks.
    if (dnet != nullptr && *dnet != kGlobalNet) {
        put_u16(data, *dnet);
        size = kDnetSize;
    }
    send_message_data(port, nullptr, nullptr, kWhoIsRouter, data, size);
}

void send_who_is_except(const NL_PORT* except, const uint16_t* dnet) {
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (p != except && usable(p))
            send_who_is(p, dnet);
    }
}

void send_i_am(NL_PORT* port, const uint16_t* dnet) {
    uint16_t nets[kMaxListedNets];
    uint32_t count = 1;
    if (dnet != nullptr)
        nets[0] = *dnet;
    else
        count = networks_beyond(port, nets, list_capacity(port));
    // Nothing is sent without a network to name; i_am_router treats an empty list as malformed.
    if (count == 0)
        return;
    uint8_t data[kMaxListedNets * kDnetSize];
    const uint32_t size = write_dnet_list(nets, count, data, sizeof data);
    send_message_data(port, nullptr, nullptr, kIAmRouter, data, size);
}

void send_i_am_everywhere_except(const NL_PORT* except) {
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (p != except && usable(p))
            send_i_am(p, nullptr);
    }
}

bool send_i_could_be(NL_PORT* port, const DL_ADDRESS& to, const NADDRESS* dest, uint16_t dnet,
                     uint8_t performance) {
    // The network comes first, then the performance index in the third byte.
    uint8_t data[3];
    put_u16(data, dnet);
    data[2] = performance;
    return send_message_data(port, &to, dest, kICouldBeRouter, data, sizeof data);
}

void send_router_busy(NL_PORT* port, uint16_t dnet) {
    uint8_t data[kDnetSize];
    put_u16(data, dnet);
    // For the global network the list is sent empty, which a receiver takes as every network
    // reached through this router.
    send_message_data(port, nullptr, nullptr, kRouterBusy, data, dnet < kGlobalNet ? kDnetSize : 0);
}

bool send_establish(NL_PORT* port, const DL_ADDRESS* to, const NADDRESS* dest, uint16_t dnet,
                    uint8_t termination) {
    // The same layout as above with the termination time in the third byte. A null to leaves the
    // link address open, as in the other broadcasts.
    uint8_t data[kEstablishDataSize];
    put_u16(data, dnet);
    data[2] = termination;
    return send_message_data(port, to, dest, kEstablishConnection, data, sizeof data);
}

bool send_disconnect(NL_PORT* port, const DL_ADDRESS& to, const NADDRESS* dest, uint16_t dnet) {
    uint8_t data[kDnetSize];
    put_u16(data, dnet);
    return send_message_data(port, &to, dest, kDisconnectConnection, data, sizeof data);
}

void send_reject(NL_PORT* port, const DL_ADDRESS& prev_hop, const NADDRESS* source, PDU_HANDLE pdu,
                 uint8_t reason, uint16_t dnet) {
    // Counted before anything can fail, so the drop is recorded even if no reply can be built.
    count_drop(NL_DROP_REJECTED);
    // A fresh PDU rather than a reset of the received one: the received PDU
    // may still be shared with a copy handed on.
    if (pdu != PDU_NO_HANDLE)
        PDUDereference(pdu);
    uint8_t data[kRejectDataSize];
    write_reject(reason, dnet, data);
    const PDU_HANDLE reply = new_message(data, sizeof data);
    if (reply == PDU_NO_HANDLE)
        return;
    // The reject goes to the previous hop, with source as the network-layer destination when the
    // message came from further away. send_message releases the reply if sending fails.
    send_message(port, &prev_hop, source, kRejectMessage, reply);
}

} // namespace nl
