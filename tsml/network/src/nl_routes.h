// The routing table: per port, the networks reached through it, the offers
// of half-routers, and markers for networks that could not be found.
#pragma once

#include <vector>

#include "nl_state.h"

namespace nl {

enum LookupResult {
    kLookupUnreachable = 0,
    kLookupUnknown = 1,
    kLookupBusy = 2,
    kLookupReachable = 3,
    kLookupPtp = 4
};

struct Lookup {
    int result = kLookupUnknown;
    NL_PORT* port = nullptr;
    bool via_router = false;
    DL_ADDRESS next_hop{};
    const NlRoute* offer = nullptr; // for kLookupPtp through a half-router's offer
};

Lookup lookup_route(uint16_t dnet);

// Creates or updates the port's route to dnet and removes the routes to it
// from the other ports; with no port only removes. Nothing for 0 and 0xFFFF.
void set_route(NL_PORT* port, uint16_t dnet, const DL_ADDRESS& next_hop, uint32_t state);
// Removes the route to dnet from every port, up or down, whatever its networks.
void remove_routes(uint16_t dnet);
void mark_unreachable(uint16_t dnet);

void add_offer(NL_PORT* port, uint16_t dnet, const DL_ADDRESS& sender, const NADDRESS* remote,
               uint8_t performance);
void remove_offer(NL_PORT* port, uint16_t dnet, const DL_ADDRESS& sender, const NADDRESS* remote);
void remove_ptp_offers(uint16_t dnet);
void set_tried(uint16_t dnet, NL_PORT* port, bool tried);
void clear_tried(uint16_t dnet);

// Networks of the port's routes (kind route, not unreachable), at most max.
uint32_t reachable_networks(const NL_PORT* port, uint16_t* out, uint32_t max);
// Networks of the port's routes and offers that are not unreachable, in
// table order.
std::vector<uint16_t> listed_networks(const NL_PORT* port);
// Sets every route of the port through next_hop (not unreachable) to state
// and lists their networks, at most max.
uint32_t set_routes_through(NL_PORT* port, const DL_ADDRESS& next_hop, uint32_t state,
                            uint16_t* out, uint32_t max);

void free_routes(NL_PORT* port);
// Ages the unreachable markers; run by the worker's timer queue.
void start_marker_aging();

// Markers of unreachable networks live this many search times, and take at
// most one route entry in kMarkerShare.
constexpr uint32_t kMarkerLifeInSearches = 10;
constexpr uint32_t kMarkerShare = 4;

} // namespace nl
