// The routing table. Entries come from one fixed pool; markers of networks
// that could not be found age out after kMarkerLifeInSearches search times,
// take at most a share of the pool, and give way to real routes when the pool
// is exhausted, so a flood of searches for networks that do not exist cannot
// keep real routes from being learnt.
#include "nl_routes.h"

#include <cstring>

namespace nl {
namespace {

// Keeps a list per port of routes, half-router offers and unreachable markers, all drawn from the
// shared pool in g_nl.routes and handed back to it by free_route. A lookup walks the ports in
// order and settles on one path, while an update reuses the record it finds or allocates one. The
// count in g_nl.markers has to follow the lists, so upsert_route changes state through
// set_marker_state and records leave through free_route. mark_unreachable starts the aging timer,
// and each sweep rearms it while markers remain.
NlRoute* route_of(UTIL_LIST_ITEM* item) {
    return reinterpret_cast<NlRoute*>(item);
}

bool is_marker(const NlRoute* r) {
    return r->kind == kRoute && r->state == kUnreachable;
}

// The marker test has to come before the record moves to the free list, since the count is
// adjusted by what the record still is. The caller must pass the port whose list holds the record.
void free_route(NL_PORT* port, NlRoute* r) {
    if (is_marker(r))
        --g_nl.markers;
    ListRemove(&port->routes, r);
    ListAddFirst(&g_nl.routes->free, r);
}

// The oldest marker of any port, or none.
NlRoute* oldest_marker(NL_PORT** owner) {
    NlRoute* oldest = nullptr;
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        for (UTIL_LIST_ITEM* it = p->routes.first; it != nullptr; it = it->next) {
            NlRoute* r = route_of(it);
            // The signed difference keeps the order right when the sweep counter wraps: a marker
            // made at 0xFFFFFFFE compared with one made at 1 gives -3 and so counts as older. On a
            // tie the marker found first stays.
            if (is_marker(r) &&
                (oldest == nullptr || static_cast<int32_t>(r->marked_at - oldest->marked_at) < 0)) {
                oldest = r;
                *owner = p;
            }
        }
    }
    return oldest;
}

bool evict_oldest_marker() {
    NL_PORT* owner = nullptr;
    NlRoute* r = oldest_marker(&owner);
    if (r == nullptr)
        return false;
    free_route(owner, r);
    return true;
}

// When the pool is empty one marker is sacrificed and the allocation tried again, so null means
// that no marker was left to give up either. The record comes back zeroed and in no list; the
// caller fills it and links it.
NlRoute* alloc_route() {
    auto* r = static_cast<NlRoute*>(PoolAlloc(g_nl.routes));
    if (r == nullptr && evict_oldest_marker())
        r = static_cast<NlRoute*>(PoolAlloc(g_nl.routes));
    if (r != nullptr)
        std::memset(r, 0, sizeof *r);
    return r;
}

// Offers for the same network are passed over, but a marker is found, because it is a route record
// in the unreachable state. This lets upsert_route turn a marker into a real route in place, and
// the reverse.
NlRoute* find_route(const NL_PORT* port, uint16_t dnet) {
    for (UTIL_LIST_ITEM* it = port->routes.first; it != nullptr; it = it->next) {
        if (route_of(it)->kind == kRoute && route_of(it)->dnet == dnet)
            return route_of(it);
    }
    return nullptr;
}

void remove_route(NL_PORT* port, uint16_t dnet) {
    NlRoute* r = find_route(port, dnet);
    if (r != nullptr)
        free_route(port, r);
}

// The record is tested before and after the change, so only a real transition moves the count.
// Marking a network that is already marked keeps its old marked_at and does not extend the
// marker's life.
void set_marker_state(NlRoute* r, uint32_t state) {
    const bool was = is_marker(r);
    r->state = state;
    if (is_marker(r) && !was) {
        ++g_nl.markers;
        r->marked_at = g_nl.marker_sweeps;
    } else if (!is_marker(r) && was) {
        --g_nl.markers;
    }
}

void upsert_route(NL_PORT* port, uint16_t dnet, const DL_ADDRESS& next_hop, uint32_t state) {
    NlRoute* r = find_route(port, dnet);
    if (r == nullptr) {
        r = alloc_route();
        if (r == nullptr)
            return;
        r->dnet = dnet;
        r->kind = kRoute;
        // A new record starts as a non-marker, so that set_marker_state below sees the change and
        // counts it when the requested state is unreachable.
        r->state = kReachable;
        ListAddLast(&port->routes, r);
    }
    r->next_hop = next_hop;
    // Fresh news about the route makes it eligible again for port_candidate, which skips routes
    // already tried.
    r->tried = 0;
    set_marker_state(r, state);
}

struct PortRoutes {
    NlRoute* route = nullptr;  // first route not unreachable
    NlRoute* offer = nullptr;  // last offer
    NlRoute* marker = nullptr; // an unreachable marker
};

// Sorts the port's records for one network in a single pass. Of several offers the last in the
// list is kept, of several usable routes the first.
PortRoutes routes_for(const NL_PORT* port, uint16_t dnet) {
    PortRoutes found;
    for (UTIL_LIST_ITEM* it = port->routes.first; it != nullptr; it = it->next) {
        NlRoute* r = route_of(it);
        if (r->dnet != dnet)
            continue;
        if (r->kind == kOffer)
            found.offer = r;
        else if (r->state == kUnreachable)
            found.marker = r;
        else if (found.route == nullptr)
            found.route = r;
    }
    return found;
}

// Without a remote address only a local offer matches, so a local and a remote offer from the same
// sender stay separate records.
bool same_remote(const NlRoute* r, const NADDRESS* remote) {
    if (remote == nullptr)
        return r->offer_form == kOfferLocal;
    return r->offer_form == kOfferRemote && UtilCompNAddress(&r->remote, remote);
}

NlRoute* find_offer(NL_PORT* port, uint16_t dnet, const DL_ADDRESS& sender,
                    const NADDRESS* remote) {
    for (UTIL_LIST_ITEM* it = port->routes.first; it != nullptr; it = it->next) {
        NlRoute* r = route_of(it);
        if (r->kind == kOffer && r->dnet == dnet && same_dl_address(r->next_hop, sender) &&
            same_remote(r, remote))
            return r;
    }
    return nullptr;
}

void sweep_markers(uintptr_t) {
    ++g_nl.marker_sweeps;
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        UTIL_LIST_ITEM* it = p->routes.first;
        while (it != nullptr) {
            NlRoute* r = route_of(it);
            // The next item is taken first because free_route relinks the record into the free
            // list.
            it = it->next;
            // Unsigned subtraction stays correct across a counter wrap. A marker made at sweep 5
            // goes at sweep 15, since 15 - 5 reaches the life of 10.
            if (is_marker(r) && g_nl.marker_sweeps - r->marked_at >= kMarkerLifeInSearches)
                free_route(p, r);
        }
    }
    if (g_nl.markers > 0)
        start_marker_aging();
}

// A pool of 100 entries allows 25 markers. A pool of fewer than 4 would round down to 0, so at
// least one is allowed.
uint32_t marker_limit() {
    const uint32_t limit = g_nl.routes->count / kMarkerShare;
    return limit == 0 ? 1 : limit;
}

} // namespace

// A directly attached network or a usable route ends the walk at once. A route over an unconnected
// point-to-point port, or an offer, is only remembered, because a later port may reach the network
// without setting up a connection. Such a candidate still outranks a marker. The returned offer
// points into the table and is valid only until that record is freed.
Lookup lookup_route(uint16_t dnet) {
    Lookup out;
    Lookup candidate;
    bool marker = false;
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (!p->up)
            continue;
        if (!ptp_port(p) && p->net == dnet) {
            out.result = kLookupReachable;
            out.port = p;
            return out;
        }
        const PortRoutes found = routes_for(p, dnet);
        const bool ptp_down = ptp_port(p) && p->conn_state != kConnected;
        if (found.route != nullptr && !ptp_down) {
            out.result = found.route->state == kBusy ? kLookupBusy : kLookupReachable;
            out.port = p;
            out.via_router = true;
            out.next_hop = found.route->next_hop;
            return out;
        }
        if ((found.route != nullptr || found.offer != nullptr) && candidate.port == nullptr) {
            candidate.result = kLookupPtp;
            candidate.port = p;
            // A configured route on the port takes precedence over its offers; a null offer tells
            // the caller that the port itself must be connected.
            candidate.offer = found.route == nullptr ? found.offer : nullptr;
            if (candidate.offer != nullptr)
                candidate.next_hop = candidate.offer->next_hop;
        } else if (found.marker != nullptr) {
            marker = true;
        }
    }
    if (candidate.port != nullptr)
        return candidate;
    out.result = marker ? kLookupUnreachable : kLookupUnknown;
    return out;
}

void set_route(NL_PORT* port, uint16_t dnet, const DL_ADDRESS& next_hop, uint32_t state) {
    if (dnet == 0 || dnet == NADDRESS_GLOBAL_NET)
        return;
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (!p->up)
            continue;
        if (!ptp_port(p) && p->net == dnet) {
            // The walk may already have given the route to the port if it comes earlier in the
            // list, so it is taken back here: a directly attached network needs no route.
            if (port != nullptr)
                remove_route(port, dnet);
            return;
        }
        if (p == port)
            upsert_route(p, dnet, next_hop, state);
        else
            remove_route(p, dnet);
    }
}

void remove_routes(uint16_t dnet) {
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p))
        remove_route(p, dnet);
}

void mark_unreachable(uint16_t dnet) {
    NL_PORT* target = nullptr;
    for (NL_PORT* p = first_port(); p != nullptr && target == nullptr; p = next_port(p)) {
        if (!ptp_port(p))
            target = p;
    }
    if (target == nullptr || dnet == 0 || dnet == NADDRESS_GLOBAL_NET)
        return;
    NlRoute* existing = find_route(target, dnet);
    // Only a new marker needs room. Replacing the oldest one keeps the count at the limit, and a
    // network already marked reuses its record without evicting another.
    if ((existing == nullptr || !is_marker(existing)) && g_nl.markers >= marker_limit())
        evict_oldest_marker();
    upsert_route(target, dnet, no_address(), kUnreachable);
    // A timer already in the queue is left alone; restarting it for each new marker would keep
    // postponing the sweep.
    if (g_nl.markers > 0 && g_nl.marker_timer.prev == nullptr)
        start_marker_aging();
}

void start_marker_aging() {
    // The floor of 100 ms keeps a very small or zero search time from making the sweep run almost
    // continuously.
    const uint32_t period = g_nl.cfg.find_dnet_timeout < 100 ? 100 : g_nl.cfg.find_dnet_timeout;
    UtilStartTimer(&g_nl.marker_timer, g_nl.timers, static_cast<int32_t>(period), 0, sweep_markers);
}

// An offer is identified by port, network, sender and remote address; a repeat only refreshes its
// performance. When no record can be had the offer is dropped silently.
void add_offer(NL_PORT* port, uint16_t dnet, const DL_ADDRESS& sender, const NADDRESS* remote,
               uint8_t performance) {
    NlRoute* r = find_offer(port, dnet, sender, remote);
    if (r == nullptr) {
        r = alloc_route();
        if (r == nullptr)
            return;
        r->dnet = dnet;
        r->kind = kOffer;
        r->next_hop = sender;
        if (remote != nullptr)
            r->remote = *remote;
        ListAddLast(&port->routes, r);
    }
    r->performance = performance;
    r->offer_form = remote != nullptr ? kOfferRemote : kOfferLocal;
}

void remove_offer(NL_PORT* port, uint16_t dnet, const DL_ADDRESS& sender, const NADDRESS* remote) {
    NlRoute* r = find_offer(port, dnet, sender, remote);
    if (r != nullptr)
        free_route(port, r);
}

void remove_ptp_offers(uint16_t dnet) {
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (!ptp_port(p))
            continue;
        UTIL_LIST_ITEM* it = p->routes.first;
        while (it != nullptr) {
            NlRoute* r = route_of(it);
            it = it->next;
            if (r->kind == kOffer && r->dnet == dnet)
                free_route(p, r);
        }
    }
}

void set_tried(uint16_t dnet, NL_PORT* port, bool tried) {
    NlRoute* r = find_route(port, dnet);
    if (r != nullptr)
        r->tried = tried ? 1 : 0;
}

// Makes the point-to-point routes to the network candidates again; end_search calls it so that a
// failure in one search does not bar them from the next.
void clear_tried(uint16_t dnet) {
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (ptp_port(p))
            set_tried(dnet, p, false);
    }
}

uint32_t reachable_networks(const NL_PORT* port, uint16_t* out, uint32_t max) {
    uint32_t n = 0;
    for (UTIL_LIST_ITEM* it = port->routes.first; it != nullptr && n < max; it = it->next) {
        const NlRoute* r = route_of(it);
        if (r->kind == kRoute && r->state != kUnreachable)
            out[n++] = r->dnet;
    }
    return n;
}

std::vector<uint16_t> listed_networks(const NL_PORT* port) {
    std::vector<uint16_t> nets;
    for (UTIL_LIST_ITEM* it = port->routes.first; it != nullptr; it = it->next) {
        const NlRoute* r = route_of(it);
        if (r->state != kUnreachable)
            nets.push_back(r->dnet);
    }
    return nets;
}

uint32_t set_routes_through(NL_PORT* port, const DL_ADDRESS& next_hop, uint32_t state,
                            uint16_t* out, uint32_t max) {
    uint32_t n = 0;
    for (UTIL_LIST_ITEM* it = port->routes.first; it != nullptr && n < max; it = it->next) {
        NlRoute* r = route_of(it);
        if (r->kind == kRoute && r->state != kUnreachable &&
            same_dl_address(r->next_hop, next_hop)) {
            r->state = state;
            out[n++] = r->dnet;
        }
    }
    return n;
}

// Each pass frees the head through free_route, so the marker count stays right while the list
// empties.
void free_routes(NL_PORT* port) {
    while (port->routes.first != nullptr)
        free_route(port, route_of(port->routes.first));
}

} // namespace nl
