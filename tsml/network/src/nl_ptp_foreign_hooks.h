// Point-to-point connections and foreign-device registration as the rest of
// the layer sees them: when to connect, when to give up, how long to stay
// connected and what to announce when a point-to-point link comes up.
#pragma once

#include "nl_rx.h"
#include "nl_state.h"

namespace nl {

// A frame went out or came in on the port: a point-to-point link with an idle
// time stays up for the full idle time from now.
void ptp_activity(NL_PORT* port);
// An NPDU came in over the port's link: as ptp_activity, and the peer has
// accepted the connection, so a later refusal pauses the first time again.
void ptp_received(NL_PORT* port);
// Networks behind the port were announced: its idle timer is pushed back by
// the routing keep-alive delay.
void ptp_keep_alive(NL_PORT* port);

// TRUE when the connection is up, under way, or nothing needed doing.
bool ptp_connect(NL_PORT* port, uint16_t net, uint8_t idle_s);
void ptp_disconnect(NL_PORT* port);
// The up point-to-point port able to reach dnet (see the selection rules in
// the definition), or none; *performance gets its performance index.
NL_PORT* ptp_port_for_network(uint16_t dnet, uint8_t* performance);

// Registers a foreign device with its BBMD (first: the port was not
// registered) and keeps it registered every Bip\Fd_Time_To_Live seconds;
// false when the registration could not be sent.
bool NlFdRegister(NL_PORT* port, bool first);
// Ends the registration: deregisters a port that is registered or
// registering, and stops its timers.
void fd_end_registration(NL_PORT* port);

// Events of the data links (DL_EV_...).
void handle_dl_event(NL_PORT* port, uint32_t code, uint32_t value);
// Establish- and Disconnect-Connection-To-Network received, with the data
// after the header; the frame's PDU is consumed.
void handle_connection_message(RxFrame& f, const uint8_t* data, uint32_t size);

// The idle timer starts again from the full idle time (none when it is 0).
void restart_idle_timer(NL_PORT* port);
// A link came up on our request: Establish-Connection-To-Network, the
// networks reachable through the router on the link, the networks behind the
// link on the other ports, and the re-advertisement timer. FALSE when the
// peer half-router could not be told.
bool announce_link_up(NL_PORT* port);
void start_readvertise(NL_PORT* port);

void stop_port_timers(NL_PORT* port);

} // namespace nl
