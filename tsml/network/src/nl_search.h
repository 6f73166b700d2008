// Searches for networks that are unknown, busy or reachable only through a
// connection not yet up, with the transmissions waiting for each.
#pragma once

#include "nl_state.h"

namespace nl {

enum SearchEvent {
    kEvRouteLearnt = 0,   // an NPDU arrived whose SNET is the network
    kEvIAm = 1,           // I-Am-Router-To-Network listed it
    kEvCouldBe = 2,       // I-Could-Be-Router-To-Network offered it
    kEvBusy = 3,          // Router-Busy-To-Network listed it
    kEvRejectBusy = 4,    // Reject-Message-To-Network reason 2
    kEvAvailable = 5,     // Router-Available-To-Network listed it, or a link came up
    kEvTimeout = 6,       // the entry's timer expired
    kEvRejectNoRoute = 7, // Reject-Message-To-Network reason 1 for a network believed reachable
};

// Gives the event to the entry of dnet (0xFFFF: every entry); TRUE when an
// entry took it.
bool search_event(uint16_t dnet, int event, NL_PORT* port, const DL_ADDRESS* address,
                  const NADDRESS* remote);
// Queues the record (may be none) on the entry of dnet, made in `state` when
// there is none. FALSE when no entry is free: the record stays the caller's.
bool queue_on_search(uint16_t dnet, NL_PORT* arrival, NL_PORT* port, const DL_ADDRESS* address,
                     uint32_t state, NlPending* record);
// Stops every search and releases what waits in them (at close).
void close_searches();

} // namespace nl
