// The data of the network-layer messages (135-2004 6.4): what follows
// the NPDU header of each message type. Readers take the octets received and
// never read past them; writers take the room they may fill.
#pragma once

#include <cstdint>

namespace nl {

enum NetMsgType : uint8_t {
    kWhoIsRouter = 0,
    kIAmRouter = 1,
    kICouldBeRouter = 2,
    kRejectMessage = 3,
    kRouterBusy = 4,
    kRouterAvailable = 5,
    kInitRoutingTable = 6,
    kInitRoutingTableAck = 7,
    kEstablishConnection = 8,
    kDisconnectConnection = 9,
    kLastKnownMessage = 9,
};

enum RejectReason : uint8_t {
    kRejectOther = 0,
    kRejectNoRoute = 1,
    kRejectBusy = 2,
    kRejectUnknownMessage = 3,
    kRejectTooLong = 4,
};

// Who-Is-Router-To-Network: no data, or a DNET. One lone octet is malformed.
enum class OptionalDnet { Absent, Present, Malformed };
OptionalDnet read_optional_dnet(const uint8_t* data, uint32_t size, uint16_t* dnet);

// A list of DNETs (I-Am-Router, Router-Busy, Router-Available): the complete
// pairs of octets, at most `max` of them. Returns the number read.
uint32_t read_dnet_list(const uint8_t* data, uint32_t size, uint16_t* out, uint32_t max);
// Writes as many DNETs as fit into cap octets; returns the octets written.
uint32_t write_dnet_list(const uint16_t* dnets, uint32_t count, uint8_t* out, uint32_t cap);

// I-Could-Be-Router-To-Network: DNET, performance index (3 octets).
struct CouldBeRouter {
    uint16_t dnet;
    uint8_t performance;
};
bool read_could_be_router(const uint8_t* data, uint32_t size, CouldBeRouter* out);

// Reject-Message-To-Network: reason, DNET (3 octets).
struct RejectData {
    uint8_t reason;
    uint16_t dnet;
};
bool read_reject(const uint8_t* data, uint32_t size, RejectData* out);
constexpr uint32_t kRejectDataSize = 3;
void write_reject(uint8_t reason, uint16_t dnet, uint8_t* out);

// Initialize-Routing-Table and its Ack: a count octet, then per entry DNET,
// port id, info length and the info octets.
struct RoutingEntry {
    uint16_t dnet;
    uint8_t port_id;
};
constexpr uint32_t kMaxRoutingEntries = 255;
constexpr uint32_t kRoutingEntrySize = 4; // as this router writes them (no info)
// FALSE when an entry (or its info) runs past the octets received; `out` holds
// room for kMaxRoutingEntries.
bool read_routing_table(const uint8_t* data, uint32_t size, RoutingEntry* out, uint32_t* count);
// Count octet and entries without info; returns the octets written, 0 when
// they do not fit or there are more than kMaxRoutingEntries.
uint32_t write_routing_table(const RoutingEntry* entries, uint32_t count, uint8_t* out,
                             uint32_t cap);

// Establish-Connection-To-Network: DNET, termination time (3 octets);
// Disconnect-Connection-To-Network: DNET (2 octets).
constexpr uint32_t kEstablishDataSize = 3;
constexpr uint32_t kDnetSize = 2;

} // namespace nl
