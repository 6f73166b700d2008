// What a point-to-point half-router says when its link comes up and while it
// stays up (ANSI/ASHRAE 135 clause 6.7), and the connection messages it
// receives: Establish- and Disconnect-Connection-To-Network.
#include "nl_port_send.h"
#include "nl_ptp_foreign_hooks.h"
#include "nl_routes.h"
#include "nl_search.h"

namespace nl {
namespace {

// Handles both ends of a point-to-point link's announcements. announce_link_up tells the peer
// first, then the other ports and the search code, and starts a timer whose expiry advertises on
// the other ports and starts it again. Received connection messages enter through
// handle_connection_message, which checks their size before either handler reads the data. Each
// handler path uses up the frame's PDU, by releasing it or by passing it to reject_frame.
void readvertise_expired(uintptr_t user) {
    auto* port = reinterpret_cast<NL_PORT*>(user);
    send_i_am_everywhere_except(port);
    start_readvertise(port);
}

// Router-Available-To-Network for the networks behind the link, on every
// other port that can send.
void offer_networks_behind(NL_PORT* ptp) {
    uint16_t nets[kMaxListedNets];
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (p == ptp || !usable(p))
            continue;
        // The list is built anew for each port because list_capacity differs from port to port.
        const uint32_t count = reachable_networks(ptp, nets, list_capacity(p));
        if (count == 0)
            continue;
        uint8_t data[kMaxListedNets * kDnetSize];
        const uint32_t size = write_dnet_list(nets, count, data, sizeof data);
        send_message_data(p, nullptr, nullptr, kRouterAvailable, data, size);
    }
}

void establish_received(RxFrame& f, const uint8_t* data) {
    const uint16_t dnet = get_u16(data);
    const uint8_t termination = data[2];
    NL_PORT* port = f.port;
    if (ptp_port(port)) {
        // The peer half-router states how long the link may stay idle.
        port->idle_s = termination;
        restart_idle_timer(port);
        // A null prev means the timer is not running; a repeated Establish must not keep putting
        // off the next advertisement.
        if (port->readvertise_timer.prev == nullptr)
            start_readvertise(port);
        PDUDereference(f.pdu);
        return;
    }
    // From any other port the message asks this router to open the link that leads to dnet.
    NL_PORT* ptp = ptp_port_for_network(dnet, nullptr);
    if (ptp == nullptr) {
        reject_frame(f, kRejectNoRoute, dnet);
        return;
    }
    // With the link already up there is nothing to dial, so the asking port just hears which
    // networks can be reached; the termination time in the request is not applied.
    if (ptp->conn_state == kConnected)
        send_i_am(port, nullptr);
    else
        ptp_connect(ptp, dnet, termination);
    PDUDereference(f.pdu);
}

void disconnect_received(RxFrame& f, const uint8_t* data) {
    const uint16_t dnet = get_u16(data);
    NL_PORT* ptp = ptp_port_for_network(dnet, nullptr);
    if (ptp == nullptr) {
        reject_frame(f, kRejectOther, dnet);
        return;
    }
    ptp_disconnect(ptp);
    PDUDereference(f.pdu);
}

} // namespace

void start_readvertise(NL_PORT* port) {
    UtilStartTimer(&port->readvertise_timer, g_nl.timers,
                   static_cast<int32_t>(g_nl.cfg.readvertise_s) * 1000,
                   reinterpret_cast<uintptr_t>(port), readvertise_expired);
}

bool announce_link_up(NL_PORT* port) {
    // Comes first because nothing may be announced for a link whose peer cannot be told.
    if (!send_establish(port, nullptr, nullptr, port->conn_net, port->idle_s))
        return false;
    send_i_am(port, nullptr);
    offer_networks_behind(port);
    uint16_t nets[kMaxListedNets];
    const uint32_t count = reachable_networks(port, nets, kMaxListedNets);
    for (uint32_t i = 0; i < count; ++i)
        search_event(nets[i], kEvAvailable, port, nullptr, nullptr);
    start_readvertise(port);
    return true;
}

void handle_connection_message(RxFrame& f, const uint8_t* data, uint32_t size) {
    const bool establish = f.hdr.msg_type == kEstablishConnection;
    // Establish carries a byte after the network number, which its handler reads as data[2];
    // Disconnect needs only the number. Longer data is accepted.
    if (size < (establish ? kEstablishDataSize : kDnetSize)) {
        count_drop(NL_DROP_MALFORMED);
        PDUDereference(f.pdu);
        return;
    }
    if (establish)
        establish_received(f, data);
    else
        disconnect_received(f, data);
}

} // namespace nl
