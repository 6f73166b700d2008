// The point-to-point and foreign-device entry points of the layer.
#include "nl_ptp_foreign_hooks.h"

#include <algorithm>

#include "nl_port_send.h"
#include "nl_routes.h"
#include "port_entry_check.h"

namespace nl {
namespace {

// Runs the connection state of point-to-point ports and the registration state of foreign devices,
// driven by data-link events, timers and calls from the rest of the layer. Both kinds share
// conn_state in the port record, which moves between disconnected, connecting and connected. Timer
// callbacks receive the port as a raw pointer. A point-to-point link comes up through link_up and
// goes down mostly through link_down, while a registration is sent by NlFdRegister, repeated by
// registration_expired and closed by fd_end_registration.
constexpr uint32_t kRefused = 1;
constexpr uint32_t kPasswordRefused = 3; // reason of a Disconnect-Request
constexpr uint32_t kFirstBackOffMs = 15000;
constexpr uint32_t kMaxBackOffMs = 600000;

void idle_expired(uintptr_t user) {
    ptp_disconnect(reinterpret_cast<NL_PORT*>(user));
}

void start_idle_timer(NL_PORT* port) {
    UtilStartTimer(&port->idle_timer, g_nl.timers, static_cast<int32_t>(port->idle_s) * 1000,
                   reinterpret_cast<uintptr_t>(port), idle_expired);
}

void link_down(NL_PORT* port) {
    port->conn_state = kDisconnected;
    UtilCancelTimer(&port->idle_timer);
    UtilCancelTimer(&port->readvertise_timer);
}

void reconnect_if_permanent(NL_PORT* port) {
    // The idle time 0 means no idle timer, so a permanent link is not closed for lack of traffic.
    if (port->permanent)
        ptp_connect(port, port->conn_net, 0);
}

void back_off_expired(uintptr_t user) {
    auto* port = reinterpret_cast<NL_PORT*>(user);
    // The link may have been opened by other traffic or by the peer during the pause; then there
    // is nothing to redial.
    if (port->conn_state == kDisconnected)
        reconnect_if_permanent(port);
}

// A permanent port whose peer refused it (no answer, a wrong password) calls
// again after a pause that doubles with every refusal, instead of dialling
// without end.
void reconnect_after_refusal(NL_PORT* port) {
    if (!port->permanent)
        return;
    // The pauses run 15, 30, 60, 120, 240 and 480 s; the next doubling would give 960 s and is
    // held at 600 s. ptp_received sets the value back to 0.
    port->back_off_ms =
        port->back_off_ms == 0 ? kFirstBackOffMs : std::min(port->back_off_ms * 2, kMaxBackOffMs);
    UtilStartTimer(&port->back_off_timer, g_nl.timers, static_cast<int32_t>(port->back_off_ms),
                   reinterpret_cast<uintptr_t>(port), back_off_expired);
}

// The back-off is not reset here: a peer that refuses the password first
// takes the call, so only what it says over the link shows it accepted.
void link_up(NL_PORT* port) {
    port->conn_state = kConnected;
    restart_idle_timer(port);
}

void connect_confirmed(NL_PORT* port, uint32_t value) {
    // A second confirmation for a link that is up must not announce everything again.
    if (port->conn_state == kConnected)
        return;
    // Only this value counts as a refusal; any other is taken as success, including the 0 that
    // ptp_connect passes in.
    if (value == kRefused) {
        OSALogMessage(OSA_LOG_ERROR,
                      "NL: Couldn't establish PTP connection: negative ack received from DL");
        port->conn_state = kDisconnected;
        reconnect_after_refusal(port);
        return;
    }
    link_up(port);
    if (!announce_link_up(port)) {
        OSALogMessage(OSA_LOG_ERROR,
                      "NL: Couldn't establish PTP connection: can't talk to the peer half-router");
        port->conn_state = kDisconnected;
        // link_up may have started the idle timer; announce_link_up failed before starting the
        // re-advertisement timer, so that one needs no cancelling here.
        UtilCancelTimer(&port->idle_timer);
    }
}

// Among the ports' routes and offers for dnet: whether the port can reach it.
bool port_reaches(const NL_PORT* port, uint16_t dnet, bool* by_route) {
    bool offer = false;
    for (UTIL_LIST_ITEM* it = port->routes.first; it != nullptr; it = it->next) {
        const auto* r = reinterpret_cast<const NlRoute*>(it);
        if (r->dnet != dnet || r->state == kUnreachable)
            continue;
        // A route settles the answer at once, while an offer is only remembered because a route
        // may follow later in the list.
        if (r->kind == kRoute) {
            *by_route = true;
            return true;
        }
        offer = true;
    }
    *by_route = false;
    return offer;
}

void registration_expired(uintptr_t user);

void start_registration_timer(NL_PORT* port) {
    UtilStartTimer(&port->fd_timer, g_nl.timers, static_cast<int32_t>(g_nl.cfg.fd_reg_timeout),
                   reinterpret_cast<uintptr_t>(port), registration_expired);
}

void reregistration_due(uintptr_t user) {
    NlFdRegister(reinterpret_cast<NL_PORT*>(user), false);
}

bool timer_running(const UTIL_TIMER& timer) {
    return timer.prev != nullptr;
}

// No answer within the registration time-out: the registration is sent again
// while attempts are left, and ends after the last one.
void registration_expired(uintptr_t user) {
    auto* port = reinterpret_cast<NL_PORT*>(user);
    // With 3 retries configured the count starts at 4: the first three expiries leave 3, 2 and 1
    // and send again, and the fourth leaves 0 and ends the registration. That makes four requests
    // in all.
    if (port->fd_attempts > 0)
        --port->fd_attempts;
    if (port->fd_attempts == 0) {
        fd_end_registration(port);
        return;
    }
    // The timer is started before the request goes out, so a lost request or answer still leads
    // back to this function.
    start_registration_timer(port);
    DlConnect(port->dl);
}

} // namespace

void restart_idle_timer(NL_PORT* port) {
    // Cancelled even when no new timer follows: the idle time may just have changed to 0, and the
    // old timer would still close the link.
    UtilCancelTimer(&port->idle_timer);
    if (port->idle_s != 0)
        start_idle_timer(port);
}

bool NlFdRegister(NL_PORT* port, bool first) {
    // A running timer means a request is still waiting for its answer; sending another would also
    // refill the attempts.
    if (!timer_running(port->fd_timer)) {
        start_registration_timer(port);
        // A renewal leaves the port connected while it waits, so only a first registration shows
        // as connecting.
        if (first)
            port->conn_state = kConnecting;
        port->fd_attempts = g_nl.cfg.fd_reg_retries + 1;
        if (DlConnect(port->dl) != DL_ST_REQUEST_SENT) {
            UtilCancelTimer(&port->fd_timer);
            if (first)
                port->conn_state = kDisconnected;
            return false;
        }
    }
    if (port->fd_ttl != 0 && !timer_running(port->fd_reregister_timer))
        UtilStartTimer(&port->fd_reregister_timer, g_nl.timers,
                       static_cast<int32_t>(port->fd_ttl * 1000), reinterpret_cast<uintptr_t>(port),
                       reregistration_due);
    return true;
}

void fd_end_registration(NL_PORT* port) {
    // The data link is told only when there is something to end, but the timers are stopped in
    // either case.
    if (port->conn_state != kDisconnected && port->dl != nullptr)
        DlDisconnect(port->dl);
    port->conn_state = kDisconnected;
    UtilCancelTimer(&port->fd_timer);
    UtilCancelTimer(&port->fd_reregister_timer);
}

void ptp_activity(NL_PORT* port) {
    if (ptp_port(port) && port->conn_state == kConnected && port->idle_s != 0)
        start_idle_timer(port);
}

void ptp_received(NL_PORT* port) {
    ptp_activity(port);
    port->back_off_ms = 0;
}

void ptp_keep_alive(NL_PORT* port) {
    if (ptp_port(port) && port->idle_s != 0 && port->idle_timer.prev != nullptr)
        UtilDelayTimer(&port->idle_timer, static_cast<int32_t>(g_nl.cfg.keep_alive_s) * 1000);
}

// The state decides what happens: a connected port is left alone, a connecting one may only have
// its idle time lengthened, and a disconnected one is dialled. True does not mean the link can be
// used yet, so callers look at conn_state.
bool ptp_connect(NL_PORT* port, uint16_t net, uint8_t idle_s) {
    if (!ptp_port(port))
        return false;
    OSALogMessage(OSA_LOG_INFO, "NL: Start PTP connection...");
    if (port->conn_state == kConnected)
        return true;
    if (port->conn_state == kConnecting) {
        // The longest wish wins, with 0 as endless. With 30 s set, a request for 60 gives 60, one
        // for 10 keeps 30 and one for 0 gives 0; once 0 is set it stays.
        if (idle_s == 0 || (port->idle_s != 0 && idle_s > port->idle_s))
            port->idle_s = idle_s;
        return true;
    }
    const uint32_t st = DlConnect(port->dl);
    if (st == DL_ST_NOTHING_NOW)
        return true;
    if (st != DL_OK && st != DL_ST_REQUEST_SENT)
        return false;
    // These fields must be set before connect_confirmed runs, because link_up reads the idle time
    // and announce_link_up sends both values to the peer.
    port->idle_s = idle_s;
    port->conn_net = net;
    port->conn_state = kConnecting;
    // The data link connected at once, so the confirmation is handled here instead of waiting for
    // an event.
    if (st == DL_OK)
        connect_confirmed(port, 0);
    return true;
}

void ptp_disconnect(NL_PORT* port) {
    if (port->conn_state == kDisconnected)
        return;
    // A pending redial would otherwise reopen the link that is being closed on purpose.
    UtilCancelTimer(&port->back_off_timer);
    OSALogMessage(OSA_LOG_INFO, "NL: Disconnecting PTP");
    if (port->dl != nullptr)
        DlDisconnect(port->dl);
    link_down(port);
}

NL_PORT* ptp_port_for_network(uint16_t dnet, uint8_t* performance) {
    NL_PORT* chosen = nullptr;
    bool chosen_by_route = false;
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        bool by_route = false;
        if (!p->up || !ptp_port(p) || !port_reaches(p, dnet, &by_route))
            continue;
        // A link that is up or being dialled beats every idle one, whatever its performance index,
        // since using it needs no new call.
        if (p->conn_state != kDisconnected) {
            chosen = p;
            break;
        }
        if (chosen == nullptr || p->performance < chosen->performance ||
            (by_route && !chosen_by_route)) {
            chosen = p;
            chosen_by_route = by_route;
        }
    }
    // When no port is found the caller's value is left untouched.
    if (chosen != nullptr && performance != nullptr)
        *performance = chosen->performance;
    return chosen;
}

void handle_dl_event(NL_PORT* port, uint32_t code, uint32_t value) {
    switch (code) {
    case DL_EV_PTP_CONNECT_CONF:
        OSALogMessage(OSA_LOG_INFO, "NL: Received connect-confirm(%d) from %s port",
                      static_cast<int>(value), "PTP");
        connect_confirmed(port, value);
        break;
    case DL_EV_PTP_CONNECT_IND:
        OSALogMessage(OSA_LOG_INFO, "NL: Received PTP connect indication from DL");
        // The side that was called does not send Establish; it sends only its networks, and its
        // re-advertisement starts when the caller's Establish arrives.
        link_up(port);
        send_i_am(port, nullptr);
        break;
    case DL_EV_PTP_DISCONNECT_IND:
        OSALogMessage(OSA_LOG_INFO, "NL: Received PTP disconnect indication from DL");
        link_down(port);
        // A wrong password would be refused again at once, so this case waits for the back-off;
        // after any other reason a permanent port redials immediately.
        if (value == kPasswordRefused)
            reconnect_after_refusal(port);
        else
            reconnect_if_permanent(port);
        break;
    case DL_EV_BIP_CONNECT_CONF:
        OSALogLimited(OSA_LOG_INFO, "NL: Received connect-confirm(%d) from %s port",
                      static_cast<int>(value), "B/IP");
        // Here a nonzero value means success, unlike the point-to-point confirmation. On 0 the
        // timer keeps running, so registration_expired tries again.
        if (value != 0) {
            port->conn_state = kConnected;
            UtilCancelTimer(&port->fd_timer);
        }
        break;
    case DL_EV_BIP_DISCONNECT_IND:
        // The BBMD refused a broadcast: it no longer knows this device, which
        // must register anew to be heard.
        OSALogLimited(OSA_LOG_INFO, "NL: Received B/IP disconnect indication from DL");
        port->conn_state = kDisconnected;
        NlFdRegister(port, true);
        break;
    default:
        break;
    }
}

// The callbacks hold the bare port pointer, so all five timers have to be stopped before the port
// record is given up.
void stop_port_timers(NL_PORT* port) {
    UtilCancelTimer(&port->idle_timer);
    UtilCancelTimer(&port->readvertise_timer);
    UtilCancelTimer(&port->back_off_timer);
    UtilCancelTimer(&port->fd_timer);
    UtilCancelTimer(&port->fd_reregister_timer);
}

} // namespace nl
