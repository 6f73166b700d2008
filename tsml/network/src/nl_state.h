// The network layer's state: ports, routes, searches with their waiting
// transmissions, and the delivery queue. One instance, owned by the protocol
// worker; nothing is locked. The first NlProcess claims it for the calling
// thread, NlClose releases it; every entry point of the layer checks it in
// debug builds.
#pragma once

#include <cstdint>

#include "nl_api.h"
#include "nl_config.h"
#include "plx_thread_owner.h"
#include "plxtools.h"

namespace nl {

enum ConnState : uint32_t { kDisconnected = 0, kConnecting = 1, kConnected = 2 };
enum RouteKind : uint8_t { kRoute = 0, kOffer = 1 };
enum RouteState : uint32_t { kReachable = 0, kBusy = 1, kUnreachable = 2 };
enum OfferForm : uint32_t { kOfferLocal = 1, kOfferRemote = 2 };

// A network reached through a port: a route, a half-router's offer, or a
// marker that the network could not be found (a route in state kUnreachable).
struct NlRoute {
    UTIL_LIST_ITEM link;
    uint16_t dnet;
    uint8_t kind;
    DL_ADDRESS next_hop;
    uint32_t state;
    uint8_t performance;
    uint32_t offer_form;
    NADDRESS remote;
    uint8_t tried;
    uint32_t marked_at; // marker sweep count when the marker was made
};

} // namespace nl

struct NL_PORT {
    uint8_t id;
    uint32_t type; // nl::PortType
    uint16_t net;  // 0xFFFF once taken down
    DL_PORT* dl;   // none for a virtual port
    uint32_t max_npdu;
    uint32_t header_room;
    NADDRESS own;
    UTIL_LIST routes; // of nl::NlRoute
    uint32_t apps;
    uint8_t up;
    uint8_t permanent;
    uint32_t fd_attempts;
    uint32_t conn_state;
    uint8_t performance;
    uint8_t idle_s;
    UTIL_TIMER idle_timer;
    UTIL_TIMER readvertise_timer;
    uint16_t conn_net;
    UTIL_TIMER back_off_timer; // a permanent link refused calls again when it expires
    uint32_t back_off_ms;
    UTIL_TIMER fd_timer;
    UTIL_TIMER fd_reregister_timer;
    uint32_t fd_ttl;
    uint32_t frames_sent;
    uint32_t dl_received;
    uint32_t entry_index; // index in the port table, for the write-back
};

namespace nl {

enum PendingKind : uint32_t { kPendingLocal = 0, kPendingRelay = 1, kPendingReject = 2 };

// A transmission waiting for a network to be found. A relayed record keeps
// the NPDU without its header, and what the new header needs.
struct NlPending {
    UTIL_LIST_ITEM link;
    PDU_HANDLE pdu;
    uint32_t kind;
    uint16_t arrival_net;
    NADDRESS source;
    NADDRESS dest;
    uint8_t hop_count;
    uint8_t expecting_reply;
    uint16_t priority;
    uint8_t net_message;
    uint8_t msg_type;
    uint16_t vendor;
};

enum SearchState : uint32_t {
    kSearchEnded = 0,
    kSearching = 1,
    kSearchBusy = 2,
    kSearchReachable = 3,
    kSearchConnecting = 4,
    kSearchConfirmed = 5,
    kSearchRecovering = 6,
};
enum PathKind : uint32_t { kPathPort = 0, kPathRouter = 1, kPathRemoteRouter = 2 };

struct NlSearch {
    UTIL_LIST_ITEM link;
    uint16_t dnet;
    uint32_t state;
    UTIL_TIMER timer;
    NL_PORT* port;
    DL_ADDRESS next_hop;
    uint32_t path_kind;
    NADDRESS remote;
    UTIL_LIST pending; // of NlPending, by priority
};

struct NlState {
    PlxThreadOwner worker;
    bool started = false;
    NlConfig cfg;
    DL_WAKEUP_FUNC wakeup = nullptr;
    bool processing = false; // inside NlProcess, which delivers until the queue is empty
    UTIL_TIMER_QUEUE* timers = nullptr;
    UTIL_POOL_AND_LIST ports{};    // NL_PORT, in table order
    UTIL_POOL_AND_LIST delivery{}; // NL_DATA_UNIT, by priority
    UTIL_POOL* routes = nullptr;
    UTIL_POOL* searches = nullptr;
    UTIL_POOL* pendings = nullptr;
    UTIL_LIST active_searches{};
    bool router = false;
    uint32_t max_dl_header_room = 0;
    UTIL_TIMER broadcast_timer{};
    UTIL_TIMER marker_timer{};
    uint32_t marker_sweeps = 0;
    uint32_t markers = 0;
    NL_APDU_RECEIVER receiver = nullptr;
    void* receiver_context = nullptr;
};

extern NlState g_nl;

// Every NPDU that is neither delivered nor forwarded is counted once.
void count_drop(uint32_t reason);

// Ports.
NL_PORT* first_port();
NL_PORT* next_port(NL_PORT* port);
NL_PORT* port_by_id(uint32_t id);
NL_PORT* port_by_dl(const DL_PORT* dl);
// The non-PTP port (up or not) with the network.
NL_PORT* port_by_net(uint16_t net);
// An up non-PTP port on the network: the network is one of this router's own.
bool own_network(uint16_t net);
bool usable(const NL_PORT* port);
bool virtual_port(const NL_PORT* port);
bool ptp_port(const NL_PORT* port);
bool bip_port(const NL_PORT* port);

// Address conversions between the data link's and the network layer's form.
NADDRESS to_naddress(const DL_ADDRESS& a, uint16_t net);
DL_ADDRESS to_dl_address(const NADDRESS& a);
bool same_dl_address(const DL_ADDRESS& a, const DL_ADDRESS& b);
bool mac_is_own(const NL_PORT* port, const uint8_t* mac, uint32_t len);
DL_ADDRESS no_address();

} // namespace nl
