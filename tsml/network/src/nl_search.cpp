// The search entries and their state machine. States: 1 searching, 2 busy,
// 3 reachable (momentary: the queue goes out and the entry is freed),
// 4 connecting, 5 connection confirmed, 6 recovering.
#include "nl_search.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "nl_port_send.h"
#include "nl_ptp_foreign_hooks.h"
#include "nl_routes.h"

namespace nl {
namespace {

// Holds NPDUs whose destination network has no usable path yet, and sends, rejects or drops them
// once the search is decided. queue_on_search finds or creates the one entry per network and
// attaches the record; search_event and the entry's timer then drive it through its states. reach
// sends the queue over the path stored in the entry, give_up turns relayed frames into rejects,
// and end_search returns the entry to its pool. Many helpers can end the entry, so callers must
// not touch it after such a call.
constexpr int32_t kRecoverWait = 40000;

// Milliseconds of the monotonic clock the timers run on, for the debug lines
// of deferred frames.
unsigned long debug_time_ms() {
    using namespace std::chrono;
    return static_cast<unsigned long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

NlSearch* search_of(UTIL_LIST_ITEM* item) {
    return reinterpret_cast<NlSearch*>(item);
}
NlPending* pending_of(UTIL_LIST_ITEM* item) {
    return reinterpret_cast<NlPending*>(item);
}

NlSearch* find_search(uint16_t dnet) {
    for (UTIL_LIST_ITEM* it = g_nl.active_searches.first; it != nullptr; it = it->next) {
        if (search_of(it)->dnet == dnet)
            return search_of(it);
    }
    return nullptr;
}

// A PDU still held here means the frame was not sent, so it is counted under the reason and
// released. A record whose PDU was handed on or already released is recycled without being
// counted.
void free_pending(NlPending* rec, uint32_t reason) {
    if (rec->pdu != PDU_NO_HANDLE) {
        count_drop(reason);
        PDUDereference(rec->pdu);
    }
    ListAddFirst(&g_nl.pendings->free, rec);
}

// Keeps the queue in descending priority and in arrival order within one priority. With 3, 1, 0
// waiting, a new 1 goes before the 0 and behind the older 1. Priority 0 has nothing below it, so
// the scan is skipped.
void add_pending(NlSearch* s, NlPending* rec) {
    UTIL_LIST_ITEM* ref = nullptr;
    if (rec->priority != 0) {
        for (UTIL_LIST_ITEM* it = s->pending.first; it != nullptr && ref == nullptr;
             it = it->next) {
            if (pending_of(it)->priority < rec->priority)
                ref = it;
        }
    }
    ListInsertBefore(&s->pending, ref, rec);
}

void on_timer(uintptr_t user);

// The timer carries the raw entry pointer, so it has to be cancelled before the entry goes back to
// the pool, as end_search does.
void arm(NlSearch* s, uint32_t ms) {
    UtilStartTimer(&s->timer, g_nl.timers, static_cast<int32_t>(ms), reinterpret_cast<uintptr_t>(s),
                   on_timer);
}

// Whatever still waits is dropped and counted as abandoned, so a caller that wants to keep the
// queue must detach it first, as give_up does. The entry belongs to the free list afterwards.
void end_search(NlSearch* s) {
    clear_tried(s->dnet);
    while (s->pending.first != nullptr) {
        auto* rec = pending_of(s->pending.first);
        ListRemove(&s->pending, rec);
        free_pending(rec, NL_DROP_ABANDONED);
    }
    UtilCancelTimer(&s->timer);
    ListRemove(&g_nl.active_searches, s);
    ListAddFirst(&g_nl.searches->free, s);
}

// A null port keeps the current one, but the next hop is replaced in either case: a null address
// means direct delivery on the port.
void set_path(NlSearch* s, NL_PORT* port, const DL_ADDRESS* address) {
    if (port != nullptr)
        s->port = port;
    s->next_hop = address != nullptr ? *address : no_address();
    s->path_kind = address != nullptr ? kPathRouter : kPathPort;
}

// Deferred reject: Reject-Message-To-Network reason 1 to the record's source.
void send_deferred_reject(const NlSearch* s, NlPending* rec) {
    OSALogMessage(OSA_LOG_DEBUG, "NL Deferred_reject: time=%lu", debug_time_ms());
    const bool via = s->path_kind != kPathPort;
    // The entry is searching for the network of the rejected frame's source, so the reject goes
    // through the path's router, or straight to the source's MAC when that network is on the port
    // itself.
    const DL_ADDRESS to = via ? s->next_hop : to_dl_address(rec->source);
    uint8_t data[kRejectDataSize];
    write_reject(kRejectNoRoute, rec->dest.net, data);
    // The reject is built as a new message, so the original frame is released first. Clearing the
    // handle lets send_deferred recycle the record directly.
    if (rec->pdu != PDU_NO_HANDLE) {
        PDUDereference(rec->pdu);
        rec->pdu = PDU_NO_HANDLE;
    }
    send_message_data(s->port, &to, via ? &rec->source : nullptr, kRejectMessage, data,
                      sizeof data);
}

void send_deferred_data(const NlSearch* s, NlPending* rec) {
    OSALogMessage(OSA_LOG_DEBUG, "NL Deferred_send: time=%lu", debug_time_ms());
    NL_PORT* port = s->port;
    const bool via = s->path_kind != kPathPort;
    const NpduAddress source = to_npdu_address(rec->source);
    const NpduAddress dest = to_npdu_address(rec->dest);
    NpduBuild b;
    // A source on the outgoing network is identified by its own MAC, so the NPDU needs no source
    // network.
    b.source = rec->source.net == port->net ? nullptr : &source;
    // The destination stays in the header while another router or the far end of a point-to-point
    // link has to forward the frame; on the final network it is left out.
    b.dest = via || ptp_port(port) ? &dest : nullptr;
    b.hop_count = rec->hop_count;
    b.priority = static_cast<uint8_t>(rec->priority);
    b.expecting_reply = rec->expecting_reply != 0;
    b.net_message = rec->net_message != 0;
    b.msg_type = rec->msg_type;
    b.vendor = rec->vendor;
    const uint32_t size = static_cast<uint32_t>(PDUGetDataSize(rec->pdu)) + npdu_header_size(b);
    // The size is checked with the new header included. With a limit of 501, 490 octets of data
    // and a 12-octet header make 502, and the frame is dropped.
    if (size > port->max_npdu || !push_header(rec->pdu, b)) {
        free_pending(rec, NL_DROP_TOO_LONG);
        return;
    }
    const DL_ADDRESS to = via ? s->next_hop : to_dl_address(rec->dest);
    // A destination without a MAC is a broadcast on its network; when delivered directly it is
    // sent with no address. Through a router the frame still goes to that router, which finds the
    // broadcast in the header.
    if (port_send(port, to.macLen == 0 && !via ? nullptr : &to, rec->pdu, b.priority,
                  b.expecting_reply) == DL_OK)
        rec->pdu = PDU_NO_HANDLE;
    // After a successful send the handle is already cleared, so this only recycles the record; the
    // failure is counted just when the PDU is still held.
    free_pending(rec, NL_DROP_SEND_FAILED);
}

void send_deferred(const NlSearch* s, NlPending* rec) {
    // A relayed frame must not go back out to the network it came from.
    if (rec->kind == kPendingRelay && rec->arrival_net == s->port->net)
        free_pending(rec, NL_DROP_SAME_PORT);
    else if (rec->kind == kPendingReject) {
        send_deferred_reject(s, rec);
        ListAddFirst(&g_nl.pendings->free, rec);
    } else
        send_deferred_data(s, rec);
}

// The network is reachable through the entry's path: everything waiting goes
// out and the entry is freed.
void reach(NlSearch* s, NL_PORT* port, const DL_ADDRESS* address) {
    if (port != nullptr)
        set_path(s, port, address);
    UtilCancelTimer(&s->timer);
    // Without a port there is nowhere to send, so the waiting records are dropped with the entry.
    if (s->port == nullptr) {
        end_search(s);
        return;
    }
    while (s->pending.first != nullptr) {
        auto* rec = pending_of(s->pending.first);
        // The record is unlinked before it is sent because sending puts it on the free list, which
        // reuses its links.
        ListRemove(&s->pending, rec);
        send_deferred(s, rec);
    }
    end_search(s);
}

// Each busy report restarts the wait. When it runs out, on_timeout sends the queue over the stored
// path anyway.
void go_busy(NlSearch* s, NL_PORT* port, const DL_ADDRESS* address) {
    if (port != nullptr)
        set_path(s, port, address);
    s->state = kSearchBusy;
    arm(s, g_nl.cfg.router_busy_timeout);
}

void search_for(NlSearch* s, const NL_PORT* arrival) {
    s->state = kSearching;
    send_who_is_except(arrival, &s->dnet);
    arm(s, g_nl.cfg.find_dnet_timeout);
}

// The path is forgotten but the queue is kept. The new lookup comes at once or after 40 seconds,
// at random, so that routers hit by the same failure do not all recover together.
void start_recovering(NlSearch* s) {
    UtilCancelTimer(&s->timer);
    s->port = nullptr;
    s->next_hop = no_address();
    s->path_kind = kPathPort;
    s->state = kSearchRecovering;
    arm(s, (std::rand() & 1) != 0 ? kRecoverWait : 0);
}

// Establish-Connection-To-Network to a half-router; TRUE when it went out.
bool ask_half_router(NlSearch* s, NL_PORT* port, const DL_ADDRESS& address,
                     const NADDRESS* remote) {
    // The entry changes only after the request went out; on failure it keeps its path, state and
    // timer.
    if (!send_establish(port, &address, remote, s->dnet, g_nl.cfg.ptp_term_time))
        return false;
    s->port = port;
    s->next_hop = address;
    s->path_kind = remote != nullptr ? kPathRemoteRouter : kPathRouter;
    // The remote address is copied because the pointer may lead into an offer that is removed
    // while the connection is pending.
    if (remote != nullptr)
        s->remote = *remote;
    s->state = kSearchConnecting;
    arm(s, g_nl.cfg.connect_timeout);
    return true;
}

struct Candidate {
    NL_PORT* port = nullptr;
    const NlRoute* offer = nullptr; // none: a configured point-to-point route
    uint8_t performance = 0;
};

// Lower performance values win. On a tie an offer heard over a point-to-point port gives way to
// anything that is not such an offer; otherwise the earlier candidate stays.
bool better(const Candidate& c, const Candidate& best) {
    if (best.port == nullptr || c.performance < best.performance)
        return true;
    return c.performance == best.performance && best.offer != nullptr && ptp_port(best.port) &&
           !(c.offer != nullptr && ptp_port(c.port));
}

Candidate port_candidate(NL_PORT* p, uint16_t dnet) {
    Candidate c;
    for (UTIL_LIST_ITEM* it = p->routes.first; it != nullptr; it = it->next) {
        const auto* r = reinterpret_cast<const NlRoute*>(it);
        if (r->dnet != dnet)
            continue;
        // An untried configured route beats the port's offers whatever their values. With that
        // route tried, offers of 7 and 3 yield the 3.
        if (r->kind == kRoute && ptp_port(p) && r->state != kUnreachable && !r->tried)
            return Candidate{p, nullptr, p->performance};
        if (r->kind == kOffer && (c.port == nullptr || r->performance < c.performance))
            c = Candidate{p, r, r->performance};
    }
    return c;
}

Candidate choose_candidate(uint16_t dnet) {
    Candidate best;
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (!p->up)
            continue;
        const Candidate c = port_candidate(p, dnet);
        if (c.port == nullptr)
            continue;
        // A port already being connected is taken at once, without comparing performance, since
        // its connection is under way.
        if (c.offer == nullptr && p->conn_state == kConnecting)
            return c;
        if (better(c, best))
            best = c;
    }
    return best;
}

// Starts the best connection candidate; FALSE (entry ended) when none works.
bool connect_candidate(NlSearch* s) {
    const Candidate c = choose_candidate(s->dnet);
    bool started = false;
    if (c.port != nullptr && c.offer == nullptr) {
        started = ptp_connect(c.port, s->dnet, g_nl.cfg.ptp_term_time);
        if (started) {
            s->port = c.port;
            s->next_hop = no_address();
            s->path_kind = kPathPort;
            s->state = kSearchConnecting;
            arm(s, g_nl.cfg.connect_timeout);
        }
    } else if (c.port != nullptr) {
        // The pointer leads into the routing table; ask_half_router copies what it needs before
        // anything can free the offer.
        const NADDRESS* remote = c.offer->offer_form == kOfferRemote ? &c.offer->remote : nullptr;
        started = ask_half_router(s, c.port, c.offer->next_hop, remote);
    }
    if (!started)
        end_search(s);
    return started;
}

// Timeout while connecting: this candidate failed, try the next one.
void next_candidate(NlSearch* s) {
    // The failed candidate is ruled out before the next choice: a configured route is flagged as
    // tried, an offer is deleted. Each round therefore has one candidate fewer, and without this
    // the same one could be chosen again.
    if (s->path_kind == kPathPort) {
        set_tried(s->dnet, s->port, true);
        ptp_disconnect(s->port);
    } else {
        send_disconnect(s->port, s->next_hop,
                        s->path_kind == kPathRemoteRouter ? &s->remote : nullptr, s->dnet);
        remove_offer(s->port, s->dnet, s->next_hop,
                     s->path_kind == kPathRemoteRouter ? &s->remote : nullptr);
    }
    const Candidate c = choose_candidate(s->dnet);
    if (c.port == nullptr) {
        end_search(s);
        return;
    }
    connect_candidate(s);
}

// Nothing answered: every relayed NPDU is answered with one reject per
// source, local transmissions are dropped, and the network is marked
// unreachable.
void give_up(NlSearch* s) {
    // The queue is moved out of the entry first, because end_search would otherwise drop every
    // record in it.
    UTIL_LIST waiting = s->pending;
    ListInitHead(&s->pending);
    // The number is copied because the entry is recycled before the network is marked.
    const uint16_t dnet = s->dnet;
    end_search(s);
    mark_unreachable(dnet);
    while (waiting.first != nullptr) {
        auto* rec = pending_of(waiting.first);
        ListRemove(&waiting, rec);
        if (rec->kind != kPendingRelay) {
            free_pending(rec, NL_DROP_ABANDONED);
            continue;
        }
        // Later frames from the same source are dropped here, so three relayed frames from A, A
        // and B lead to two rejects.
        for (UTIL_LIST_ITEM* it = waiting.first; it != nullptr;) {
            auto* later = pending_of(it);
            it = it->next;
            if (later->kind == kPendingRelay && UtilCompNAddress(&later->source, &rec->source)) {
                ListRemove(&waiting, later);
                free_pending(later, NL_DROP_ABANDONED);
            }
        }
        count_drop(NL_DROP_REJECTED);
        PDUDereference(rec->pdu);
        rec->pdu = PDU_NO_HANDLE;
        // The record itself becomes the reject and keeps its source and destination. If the search
        // for the source fails too, give_up drops it as a non-relay record, so a reject does not
        // cause another reject.
        rec->kind = kPendingReject;
        const Lookup lk = lookup_route(rec->source.net);
        // The lookup result is passed on as the starting state, which works because the values
        // agree: unknown 1 is searching, 2 busy, 3 reachable and 4 connecting. A reachable source
        // gets its reject at once, and one already being searched joins that queue. If the source
        // is unreachable or no entry is free, the record goes back to the pool.
        if (lk.result == kLookupUnreachable ||
            !queue_on_search(rec->source.net, nullptr, lk.port,
                             lk.via_router ? &lk.next_hop : nullptr,
                             static_cast<uint32_t>(lk.result), rec))
            ListAddFirst(&g_nl.pendings->free, rec);
    }
}

// The routing table is consulted afresh, since it may have changed during the wait. A network
// marked unreachable by now ends the entry, and its queue is dropped without rejects.
void recover(NlSearch* s) {
    OSALogMessage(OSA_LOG_WARNING, "NL: PTP Recovering for DNET: %u",
                  static_cast<unsigned>(s->dnet));
    const Lookup lk = lookup_route(s->dnet);
    switch (lk.result) {
    case kLookupUnknown:
        search_for(s, nullptr);
        break;
    case kLookupBusy:
        go_busy(s, lk.port, lk.via_router ? &lk.next_hop : nullptr);
        break;
    case kLookupPtp:
        connect_candidate(s);
        break;
    case kLookupReachable:
        reach(s, lk.port, lk.via_router ? &lk.next_hop : nullptr);
        break;
    default:
        end_search(s);
        break;
    }
}

void on_timeout(NlSearch* s) {
    switch (s->state) {
    case kSearching:
        give_up(s);
        break;
    case kSearchBusy:
    case kSearchConfirmed:
        // When the wait for a busy router or a confirmed connection ends, the queue is tried over
        // the path already stored; the null arguments leave it unchanged.
        reach(s, nullptr, nullptr);
        break;
    case kSearchConnecting:
        next_candidate(s);
        break;
    case kSearchRecovering:
        recover(s);
        break;
    default:
        end_search(s);
        break;
    }
}

void on_timer(uintptr_t user) {
    on_timeout(reinterpret_cast<NlSearch*>(user));
}

// I-Am-Router-To-Network while a connection is being set up: the network is
// reachable another way, so the connection under way is no longer needed.
void announced_while_connecting(NlSearch* s, NL_PORT* port, const DL_ADDRESS* address) {
    if (address != nullptr) {
        if (s->path_kind == kPathPort)
            ptp_disconnect(s->port);
        s->next_hop = *address;
        s->path_kind = kPathRemoteRouter;
    } else {
        if (s->path_kind != kPathPort)
            send_disconnect(s->port, s->next_hop,
                            s->path_kind == kPathRemoteRouter ? &s->remote : nullptr, s->dnet);
        s->next_hop = no_address();
        s->path_kind = kPathPort;
    }
    // The port is replaced last, because the disconnects above still need the old one.
    s->port = port;
    s->state = kSearchConfirmed;
    // The queue is held a little longer: a further announcement sends it earlier, a busy report
    // returns the entry to connecting, and otherwise the timeout sends it.
    arm(s, g_nl.cfg.connect_ack_timeout);
}

void back_to_connecting(NlSearch* s) {
    s->state = kSearchConnecting;
    arm(s, g_nl.cfg.connect_timeout);
}

// Also serves the recovering state, so an announcement during the recovery wait sends the queue
// without waiting for the new lookup.
void event_searching(NlSearch* s, int ev, NL_PORT* port, const DL_ADDRESS* address,
                     const NADDRESS* remote) {
    switch (ev) {
    case kEvRouteLearnt:
    case kEvIAm:
    case kEvAvailable:
        reach(s, port, address);
        break;
    case kEvCouldBe:
        // A half-router can be asked only when both its port and its address are known. If the
        // request cannot be sent, the search simply runs on under its old timer.
        if (port != nullptr && address != nullptr)
            ask_half_router(s, port, *address, remote);
        break;
    case kEvBusy:
    case kEvRejectBusy:
        go_busy(s, port, address);
        break;
    default:
        break;
    }
}

// Only an explicit busy or available report counts here; other events leave the running wait as it
// is.
void event_busy(NlSearch* s, int ev, NL_PORT* port, const DL_ADDRESS* address) {
    if (ev == kEvBusy)
        go_busy(s, port, address);
    else if (ev == kEvAvailable)
        reach(s, port, address);
}

void event_connecting(NlSearch* s, int ev, NL_PORT* port, const DL_ADDRESS* address) {
    if (ev == kEvRouteLearnt || ev == kEvAvailable)
        reach(s, port, address);
    else if (ev == kEvIAm)
        announced_while_connecting(s, port, address);
}

// The path is kept when a busy report sends the entry back to connecting; only the state and the
// timer change.
void event_confirmed(NlSearch* s, int ev, NL_PORT* port, const DL_ADDRESS* address) {
    if (ev == kEvRouteLearnt || ev == kEvIAm || ev == kEvAvailable)
        reach(s, port, address);
    else if (ev == kEvBusy || ev == kEvRejectBusy)
        back_to_connecting(s);
}

void give_event(NlSearch* s, int ev, NL_PORT* port, const DL_ADDRESS* address,
                const NADDRESS* remote) {
    // This is handled ahead of the state switch because a router's report that it has no route
    // invalidates the stored path in any state.
    if (ev == kEvRejectNoRoute) {
        start_recovering(s);
        return;
    }
    switch (s->state) {
    case kSearching:
    case kSearchRecovering:
        event_searching(s, ev, port, address, remote);
        break;
    case kSearchBusy:
        event_busy(s, ev, port, address);
        break;
    case kSearchConnecting:
        event_connecting(s, ev, port, address);
        break;
    case kSearchConfirmed:
        event_confirmed(s, ev, port, address);
        break;
    default:
        break;
    }
}

NlSearch* create_search(uint16_t dnet, const NL_PORT* arrival, NL_PORT* port,
                        const DL_ADDRESS* address, uint32_t state) {
    auto* s = static_cast<NlSearch*>(PoolAlloc(g_nl.searches));
    if (s == nullptr)
        return nullptr;
    std::memset(s, 0, sizeof *s);
    s->dnet = dnet;
    s->port = port;
    s->next_hop = address != nullptr ? *address : no_address();
    s->path_kind = address != nullptr ? kPathRouter : kPathPort;
    // The entry is linked before its state is set up, so that end_search can unlink it whatever
    // follows.
    ListAddLast(&g_nl.active_searches, s);
    switch (state) {
    case kSearching:
        search_for(s, arrival);
        break;
    case kSearchBusy:
        go_busy(s, port, address);
        break;
    case kSearchRecovering:
        start_recovering(s);
        break;
    default:
        // Reachable and connecting are only recorded here. Acting on them now could end the entry
        // before the caller has queued its record, so queue_on_search does it afterwards.
        s->state = state;
        break;
    }
    return s;
}

} // namespace

// The result tells whether a search existed for the network, not whether its state made use of the
// event. The global network number gives the event to each active search.
bool search_event(uint16_t dnet, int event, NL_PORT* port, const DL_ADDRESS* address,
                  const NADDRESS* remote) {
    if (dnet != kGlobalNet) {
        NlSearch* s = find_search(dnet);
        if (s != nullptr)
            give_event(s, event, port, address, remote);
        return s != nullptr;
    }
    // An event only ever frees the entry it is given to.
    bool taken = false;
    for (UTIL_LIST_ITEM* it = g_nl.active_searches.first; it != nullptr;) {
        NlSearch* s = search_of(it);
        // The event may free this entry, so its successor is read beforehand.
        it = it->next;
        taken = true;
        give_event(s, event, port, address, remote);
    }
    return taken;
}

// TRUE means the record was taken over, even if it has been sent or dropped by the time of return.
// FALSE means no entry was free and the caller still owns it. If a search for the network already
// exists, the given path and state are ignored and the record only joins its queue.
bool queue_on_search(uint16_t dnet, NL_PORT* arrival, NL_PORT* port, const DL_ADDRESS* address,
                     uint32_t state, NlPending* record) {
    NlSearch* s = find_search(dnet);
    const bool created = s == nullptr;
    if (created) {
        s = create_search(dnet, arrival, port, address, state);
        if (s == nullptr)
            return false;
    }
    if (record != nullptr)
        add_pending(s, record);
    // The record must be in the queue by now, since both calls may finish with the entry and free
    // it; nothing below uses the entry.
    if (created && state == kSearchReachable)
        reach(s, nullptr, nullptr);
    else if (created && state == kSearchConnecting)
        connect_candidate(s);
    return true;
}

// Each call unlinks the head entry, so the loop ends once all are gone; their waiting records are
// counted as abandoned.
void close_searches() {
    while (g_nl.active_searches.first != nullptr)
        end_search(search_of(g_nl.active_searches.first));
}

} // namespace nl
