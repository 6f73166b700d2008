// Starting and stopping the network layer, binding the ports of the port
// table, and the ports applications register on.
#include <cstring>
#include <vector>

#include "nl_broadcast.h"
#include "nl_delivery.h"
#include "nl_drop_report.h"
#include "nl_ptp_foreign_hooks.h"
#include "nl_routes.h"
#include "nl_search.h"
#include "nl_seed.h"
#include "port_entry_check.h"

namespace nl {
namespace {

constexpr uint32_t kMaxTableEntries = 255;
constexpr uint32_t kVirtualMaxNpdu = 1497;
constexpr uint32_t kApduHeader = 21; // the longest NPDU header in front of an APDU

// The port table as read from the configuration; frees its entries' arrays.
class PortTable {
public:
    ~PortTable() {
        for (NL_PORT_ENTRY& e : entries_)
            OSAFree(e.Ptp_Dnets);
    }
    // FALSE when memory is short.
    bool read() {
        int32_t count = 0;
        // The first call, without an array, only asks for the number of entries. A failed read or
        // a negative count is treated as an empty table, which init_ports then reports.
        if (!CfgReadNlPortTable(nullptr, &count) || count < 0)
            count = 0;
        if (static_cast<uint32_t>(count) > kMaxTableEntries)
            count = kMaxTableEntries;
        // The allocation may throw; caught here, it becomes NL_ST_NO_RESOURCES in start instead of
        // an exception leaving the C function NlInit.
        try {
            entries_.assign(static_cast<size_t>(count), NL_PORT_ENTRY{});
        } catch (...) {
            return false;
        }
        int32_t asked = count;
        if (count > 0 && !CfgReadNlPortTable(entries_.data(), &asked))
            entries_.clear();
        return true;
    }
    NL_PORT_ENTRY* data() { return entries_.data(); }
    uint32_t size() const { return static_cast<uint32_t>(entries_.size()); }

private:
    std::vector<NL_PORT_ENTRY> entries_;
};

uint32_t dl_u32(DL_PORT* dl, uint32_t param) {
    // The status of DlGetParam is not looked at; a parameter that was not written reads as 0.
    uint32_t value = 0;
    DlGetParam(dl, param, &value, sizeof value, nullptr);
    return value;
}

void add_configured_routes(NL_PORT* port, const NL_PORT_ENTRY& e) {
    for (uint32_t i = 0; i < e.Num_Ptp_Dnets && e.Ptp_Dnets != nullptr; ++i) {
        const uint16_t dnet = e.Ptp_Dnets[i];
        // A network that a port bound earlier is attached to directly needs no route through this
        // link. Ports later in the table are not bound yet and so are not considered.
        if (dnet < 1 || dnet > 65534 || port_by_net(dnet) != nullptr)
            continue;
        // The route pool is shared by the ports and holds Max_Known_Dnets records. When it runs
        // out, the rest of the list is left out and the port is bound all the same.
        auto* r = static_cast<NlRoute*>(PoolAlloc(g_nl.routes));
        if (r == nullptr)
            return;
        std::memset(r, 0, sizeof *r);
        r->dnet = dnet;
        r->kind = kRoute;
        r->state = kReachable;
        r->next_hop = no_address();
        ListAddLast(&port->routes, r);
    }
}

// Binds the data link of a physical or point-to-point entry; FALSE (logged)
// when it cannot.
bool bind_link(NL_PORT* port, const NL_PORT_ENTRY& e, uint32_t index) {
    const uint32_t st = DlBind(static_cast<uint32_t>(e.Protocol), e.Label, e.Nic, e.Secondary_Info,
                               index, -1, &port->dl);
    if (st != DL_OK) {
        OSALogMessage(OSA_LOG_ERROR,
                      "NL: InitNlPorts: %s: Port %d: (Nic: '%s'): DlBind failed; status=%d",
                      e.Label, static_cast<int>(e.Port), e.Nic, static_cast<int>(st));
        return false;
    }
    port->max_npdu = dl_u32(port->dl, DL_PARAM_MAX_NPDU);
    port->header_room = dl_u32(port->dl, DL_PARAM_HEADER_ROOM);
    port->performance = e.Ptp_Performance;
    port->own.form = DL_SAP;
    if (e.Type == kPortPhysical) {
        DL_ADDRESS own{};
        DlGetParam(port->dl, DL_PARAM_OWN_ADDRESS, &own, sizeof own, nullptr);
        // remote is cleared because NlOpenPort hands this address to applications as their own,
        // and NlTransmit refuses a unit whose source has remote set.
        port->own = to_naddress(own, port->net);
        port->own.remote = 0;
    } else {
        // The table's network number, stored by make_port, is discarded: a point-to-point link has
        // none of its own and reaches networks through its routes.
        port->permanent = e.Ptp_Permanent;
        port->net = 0;
        port->own.net = 0;
        add_configured_routes(port, e);
    }
    return true;
}

void read_foreign_device(NL_PORT* port, const NL_PORT_ENTRY& e, uint32_t index) {
    int32_t foreign = 0;
    CfgReadPortLong(index, CFG_PORT_BIP_FOREIGN_DEVICE, &foreign, 0);
    if (e.Type != kPortPhysical || e.Protocol != kProtocolBip || foreign == 0)
        return;
    int32_t ttl = CFG_DEF_FD_TIME_TO_LIVE;
    CfgReadPortLong(index, CFG_PORT_BIP_FD_TIME_TO_LIVE, &ttl, CFG_DEF_FD_TIME_TO_LIVE);
    // Only the low 16 bits are kept: 65535 stays as it is, 65537 becomes 1.
    port->fd_ttl = static_cast<uint32_t>(ttl & 0xFFFF);
    NlFdRegister(port, true);
}

// Makes and binds the port of one valid entry; FALSE when it was skipped.
bool make_port(const NL_PORT_ENTRY& e, uint32_t index) {
    if (e.Type > kPortPtp)
        return false;
    // The record is taken from the pool but not yet linked into the port list. Until
    // PoolAndListAddLast below, walks over the ports do not meet the unfinished port, and a failed
    // bind can free it without unlinking.
    auto* port = static_cast<NL_PORT*>(PoolAndListAlloc(&g_nl.ports, nullptr));
    if (port == nullptr)
        return false;
    std::memset(port, 0, sizeof *port);
    port->id = static_cast<uint8_t>(e.Port);
    port->type = e.Type;
    port->net = static_cast<uint16_t>(e.Dnet);
    port->up = e.Connected != 0 ? 1 : 0;
    port->conn_net = NADDRESS_GLOBAL_NET;
    // The position in the table as read, counting skipped entries too, since CfgReadPortLong finds
    // a port's settings by it.
    port->entry_index = index;
    if (e.Type == kPortVirtual) {
        port->max_npdu = kVirtualMaxNpdu;
        port->conn_state = kConnected;
        port->own = NADDRESS{DL_SAP, 1, port->net, 0, {}};
    } else if (!bind_link(port, e, index)) {
        // Configured routes come from the shared pool and must go back before the port record that
        // lists them is freed.
        free_routes(port);
        PoolAndListFree(&g_nl.ports, port);
        return false;
    }
    PoolAndListAddLast(&g_nl.ports, port);
    read_foreign_device(port, e, index);
    return true;
}

uint32_t init_ports(const NL_PORT_ENTRY* table, uint32_t count) {
    if (count == 0) {
        OSALogMessage(OSA_LOG_EMERGENCY, "NL: Port table is empty; cannot proceed");
        return NL_ST_EMPTY_TABLE;
    }
    // PortTable::read cuts the table to kMaxTableEntries, so count never exceeds this array.
    bool valid[kMaxTableEntries] = {};
    check_port_entries(table, count, valid);
    bool non_virtual = false;
    bool non_ptp = false;
    // An invalid entry or a failed bind costs only that port; the start goes on with the others.
    for (uint32_t i = 0; i < count; ++i) {
        const NL_PORT_ENTRY& e = table[i];
        if (!valid[i]) {
            OSALogMessage(OSA_LOG_ERROR,
                          "NL: InitNlPorts: %s: Port %d: (Nic: '%s'): Invalid configuration",
                          e.Label, static_cast<int>(e.Port), e.Nic);
            continue;
        }
        if (!make_port(e, i))
            continue;
        non_virtual = non_virtual || e.Type != kPortVirtual;
        non_ptp = non_ptp || e.Type != kPortPtp;
    }
    // There must be a port that is not virtual and one that is not point-to-point. A single
    // physical port meets both, and so does a virtual port beside a point-to-point one; only
    // virtual or only point-to-point ports fail.
    if (!non_virtual || !non_ptp) {
        OSALogMessage(OSA_LOG_EMERGENCY, "NL: No physical ports binding; cannot proceed");
        return NL_ST_EMPTY_TABLE;
    }
    // Permanent links are connected only after the set of ports was accepted, so a start refused
    // above connects none.
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (ptp_port(p) && p->permanent)
            ptp_connect(p, NADDRESS_GLOBAL_NET, 0);
    }
    return DL_OK;
}

// The data link is unbound last, so that ending the registration and disconnecting still find
// port->dl. Virtual ports have no data link.
void close_port(NL_PORT* port) {
    free_routes(port);
    if (bip_port(port))
        fd_end_registration(port);
    stop_port_timers(port);
    if (ptp_port(port))
        ptp_disconnect(port);
    if (port->dl != nullptr)
        DlUnbind(port->dl);
}

void close_ports() {
    // Each port leaves the list before it is closed, so walks over the ports no longer meet it;
    // its record is freed only when close_port is done with it.
    for (;;) {
        auto* port = static_cast<NL_PORT*>(PoolAndListRemoveFirst(&g_nl.ports));
        if (port == nullptr)
            break;
        close_port(port);
        PoolAndListFree(&g_nl.ports, port);
    }
}

// Also works on a partly made set: only existing pools are closed, and the members are reset so
// that a second call finds nothing. Queued units own PDU references, so the delivery queue is
// purged while its records still exist.
void free_pools() {
    if (g_nl.ports.block != nullptr)
        PoolAndListClose(&g_nl.ports);
    if (g_nl.delivery.block != nullptr) {
        purge_queue();
        PoolAndListClose(&g_nl.delivery);
    }
    for (UTIL_POOL** pool : {&g_nl.routes, &g_nl.searches, &g_nl.pendings}) {
        if (*pool != nullptr)
            PoolClose(*pool);
        *pool = nullptr;
    }
    g_nl.ports = UTIL_POOL_AND_LIST{};
    g_nl.delivery = UTIL_POOL_AND_LIST{};
}

bool make_pools(uint32_t table_entries) {
    const NlConfig& c = g_nl.cfg;
    // The chain stops at the first pool that fails, and free_pools then undoes those already made.
    // An empty table still gets room for one port, so that init_ports can report it as
    // NL_ST_EMPTY_TABLE.
    const bool ok =
        PoolAndListInit(&g_nl.ports, sizeof(NL_PORT), table_entries > 0 ? table_entries : 1) &&
        PoolAndListInit(&g_nl.delivery, sizeof(NL_DATA_UNIT), c.to_app_queue) &&
        (g_nl.routes = PoolInit(nullptr, sizeof(NlRoute), c.max_known_dnets)) != nullptr &&
        (g_nl.searches = PoolInit(nullptr, sizeof(NlSearch), c.max_dnets_in_search)) != nullptr &&
        (g_nl.pendings = PoolInit(nullptr, sizeof(NlPending), c.max_pending_xmt)) != nullptr;
    if (!ok)
        free_pools();
    return ok;
}

// An APDU may leave through a port other than the one it was given for, so the largest need
// counts: link rooms of 10 and 17 give 17, and applications are told 17 + 23 = 40.
uint32_t largest_header_room() {
    uint32_t room = 0;
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (p->header_room > room)
            room = p->header_room;
    }
    return room;
}

// The settings come first because they size the pools, and the table before the pools because it
// sizes the port pool. started is set only on success, so NlClose does nothing after a failed
// start and each failure here has to release what it made.
uint32_t start(UTIL_TIMER_QUEUE* timers, int32_t rcv_queue_size, uint32_t* header_room) {
    g_nl.cfg = read_nl_config(rcv_queue_size);
    g_nl.timers = timers;
    PortTable table;
    if (!table.read()) {
        OSALogMessage(OSA_LOG_EMERGENCY, "NL: Couldn't read port table");
        return NL_ST_NO_RESOURCES;
    }
    if (!make_pools(table.size()))
        return NL_ST_NO_RESOURCES;
    const uint32_t st = init_ports(table.data(), table.size());
    if (st != DL_OK) {
        // Some ports may be bound already when the table is refused; their links, routes and
        // timers are released before the pools.
        close_ports();
        free_pools();
        return st;
    }
    seed_random();
    uint32_t bound = 0;
    // Counts the ports actually bound, not the table entries: one physical and one virtual port
    // make a router, while three entries of which two failed do not.
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p))
        ++bound;
    g_nl.router = bound > 1;
    g_nl.max_dl_header_room = largest_header_room();
    if (header_room != nullptr)
        *header_room = g_nl.max_dl_header_room + NL_APDU_HEADER_RESERVE;
    g_nl.started = true;
    // Comes last because it sends on the bound ports and arms a timer on g_nl.timers.
    router_broadcast();
    return DL_OK;
}

} // namespace
} // namespace nl

extern "C" {

uint32_t NlInit(DL_WAKEUP_FUNC wakeup, UTIL_TIMER_QUEUE* timers, int32_t rcvQueueSize,
                uint32_t* headerRoom) {
    using namespace nl;
    // The data-link frame has to run before start can bind ports to it. When start fails it has
    // released its own ports and pools, which leaves only DlClose to do here.
    const uint32_t st = DlInit(wakeup, DL_NL_HEADER_RESERVE, rcvQueueSize);
    if (st != DL_OK)
        return st;
    g_nl.wakeup = wakeup;
    const uint32_t started = start(timers, rcvQueueSize, headerRoom);
    if (started != DL_OK)
        DlClose();
    return started;
}

uint32_t NlClose(void) {
    using namespace nl;
    if (!g_nl.started)
        return DL_OK;
    // The timers sit on the caller's queue and must not fire into a closed layer. Ports and
    // searches are closed before the pools because their records live there, and the counters are
    // logged after DlClose, before the state is reset.
    stop_router_broadcast();
    UtilCancelTimer(&g_nl.marker_timer);
    close_ports();
    close_searches();
    free_pools();
    DlClose();
    log_drop_counters();
    // The receiver outlives the reset, so a later NlInit delivers to it without another
    // NlSetApduReceiver.
    const NL_APDU_RECEIVER receiver = g_nl.receiver;
    void* context = g_nl.receiver_context;
    g_nl = NlState{};
    g_nl.receiver = receiver;
    g_nl.receiver_context = context;
    return DL_OK;
}

void NlSetApduReceiver(NL_APDU_RECEIVER receiver, void* context) {
    nl::g_nl.receiver = receiver;
    nl::g_nl.receiver_context = context;
}

uint32_t NlOpenPort(uint32_t portId, NL_PORT** port, NADDRESS* own, uint32_t* maxApdu,
                    uint32_t* headerRoom) {
    using namespace nl;
    g_nl.worker.check();
    NL_PORT* p = nullptr;
    if (portId == 0) {
        // A port that is down is not passed over: if the first match is down, the call ends with
        // NL_ST_PORT_NOT_UP.
        for (p = first_port(); p != nullptr && (p->dl == nullptr || ptp_port(p));
             p = next_port(p)) {
        }
    } else {
        p = port_by_id(portId);
    }
    if (p == nullptr)
        return NL_ST_NO_SUCH_PORT;
    if (ptp_port(p))
        return NL_ST_PTP_PORT;
    if (!p->up)
        return NL_ST_PORT_NOT_UP;
    // Each successful open needs one NlReleasePort. Broadcasts reach local applications only on
    // ports where this count is above 0.
    ++p->apps;
    if (port != nullptr)
        *port = p;
    if (own != nullptr) {
        *own = p->own;
        own->net = p->net;
    }
    // Leaves room for the longest header: a virtual port gives 1497 - 21 = 1476. A port too small
    // for the header gives 0 instead of wrapping.
    if (maxApdu != nullptr)
        *maxApdu = p->max_npdu > kApduHeader ? p->max_npdu - kApduHeader : 0;
    if (headerRoom != nullptr)
        *headerRoom = g_nl.max_dl_header_room + NL_APDU_HEADER_RESERVE;
    return DL_OK;
}

void NlReleasePort(NL_PORT* port) {
    nl::g_nl.worker.check();
    // A release without a matching open is ignored, which keeps the count from passing below 0.
    if (port != nullptr && port->apps > 0)
        --port->apps;
}

int32_t NlGetPortId(const NL_PORT* port) {
    return port == nullptr ? -1 : port->id;
}

} // extern "C"
