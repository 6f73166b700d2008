// Sending on ports: one port, every other port, and the network-layer
// messages the router sends.
#pragma once

#include "netmsg_codec.h"
#include "nl_state.h"
#include "npdu_codec.h"

namespace nl {

// The longest network list this layer builds or reads in one message.
constexpr uint32_t kMaxListedNets = 1024;
// Header room of the messages the router builds itself: the NPDU header with
// both addresses and a vendor message type, beyond the data links' own.
constexpr uint32_t kMessageHeaderReserve = 26;

NpduAddress to_npdu_address(const NADDRESS& a);
NADDRESS from_npdu_address(const NpduAddress& a);

// DlSend on the port; counts the frame. The caller keeps the PDU reference
// unless the result is 0. NL_ST_PORT_DOWN for a port without data link.
uint32_t port_send(NL_PORT* port, const DL_ADDRESS* to, PDU_HANDLE pdu, uint8_t priority,
                   bool expecting_reply);
// Sends the PDU as a broadcast on every usable port but one, each with a
// reference of its own; the caller's reference stays the caller's.
void broadcast_except(PDU_HANDLE pdu, const NL_PORT* except, uint8_t priority,
                      bool expecting_reply);
// Writes the header in front of the PDU's data; FALSE when the room is short.
bool push_header(PDU_HANDLE pdu, const NpduBuild& build);

// A new network-layer message PDU holding the data; PDU_NO_HANDLE when none
// is free.
PDU_HANDLE new_message(const uint8_t* data, uint32_t size);
// Puts the message header in front (to dest when given, hop count 255,
// priority 0) and sends it; the PDU is consumed whatever happens.
bool send_message(NL_PORT* port, const DL_ADDRESS* to, const NADDRESS* dest, uint8_t type,
                  PDU_HANDLE pdu, bool expecting_reply = false);
bool send_message_data(NL_PORT* port, const DL_ADDRESS* to, const NADDRESS* dest, uint8_t type,
                       const uint8_t* data, uint32_t size);

// Networks reachable through the ports other than `except`, at most max.
uint32_t networks_beyond(const NL_PORT* except, uint16_t* out, uint32_t max);
// The most networks a list on the port can carry.
uint32_t list_capacity(const NL_PORT* port);

void send_who_is(NL_PORT* port, const uint16_t* dnet);
void send_who_is_except(const NL_PORT* except, const uint16_t* dnet);
// One network, or (dnet NULL) every network beyond the port; nothing for an
// empty list. Always a broadcast on the port.
void send_i_am(NL_PORT* port, const uint16_t* dnet);
void send_i_am_everywhere_except(const NL_PORT* except);
bool send_i_could_be(NL_PORT* port, const DL_ADDRESS& to, const NADDRESS* dest, uint16_t dnet,
                     uint8_t performance);
void send_router_busy(NL_PORT* port, uint16_t dnet);
bool send_establish(NL_PORT* port, const DL_ADDRESS* to, const NADDRESS* dest, uint16_t dnet,
                    uint8_t termination);
bool send_disconnect(NL_PORT* port, const DL_ADDRESS& to, const NADDRESS* dest, uint16_t dnet);
// Reject-Message-To-Network to the previous hop, with DNET/DADR = the
// rejected NPDU's source when it had one. Reuses `pdu` when given (it is
// consumed). Counts the rejected NPDU.
void send_reject(NL_PORT* port, const DL_ADDRESS& prev_hop, const NADDRESS* source, PDU_HANDLE pdu,
                 uint8_t reason, uint16_t dnet);

} // namespace nl
