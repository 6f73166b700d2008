// Initialize-Routing-Table. A request with entries changes the running ports
// and routes; the port table is written back only when Init_Rt_Writes_Config
// allows it, so a station on the network cannot rewrite the stored
// configuration unless the operator chose so.
#include "nl_routing_init.h"

#include <cstdio>
#include <string>
#include <vector>

#include "nl_port_send.h"
#include "nl_routes.h"
#include "port_entry_check.h"

namespace nl {
namespace {

constexpr uint32_t kAckEntryReserve = 27; // message header room and the count octet

// Collects the Ack entries and sends them in as many messages as needed.
class AckWriter {
public:
    AckWriter(RxFrame& f) : f_(f) {
        const uint32_t fit = f.port->max_npdu > kAckEntryReserve
                                 ? (f.port->max_npdu - kAckEntryReserve) / kRoutingEntrySize
                                 : 0;
        per_message_ = fit < kMaxRoutingEntries ? fit : kMaxRoutingEntries;
        if (per_message_ == 0)
            per_message_ = 1;
    }
    void add(uint16_t dnet, uint8_t port_id) {
        if (count_ == per_message_)
            flush(false);
        entries_[count_++] = RoutingEntry{dnet, port_id};
    }
    // The last message of a full table asks for an answer.
    void flush(bool expecting_reply) {
        uint8_t data[1 + kMaxRoutingEntries * kRoutingEntrySize];
        const uint32_t size = write_routing_table(entries_, count_, data, sizeof data);
        count_ = 0;
        const PDU_HANDLE pdu = new_message(data, size);
        if (pdu == PDU_NO_HANDLE)
            return;
        NADDRESS source;
        send_message(f_.port, &f_.prev_hop, npdu_source(f_, &source), kInitRoutingTableAck, pdu,
                     expecting_reply);
    }

private:
    RxFrame& f_;
    RoutingEntry entries_[kMaxRoutingEntries];
    uint32_t count_ = 0;
    uint32_t per_message_;
};

void add_routes(AckWriter& ack, const NL_PORT* port) {
    for (UTIL_LIST_ITEM* it = port->routes.first; it != nullptr; it = it->next) {
        const auto* r = reinterpret_cast<const NlRoute*>(it);
        if (r->kind == kRoute)
            ack.add(r->dnet, port->id);
    }
}

void send_full_table(RxFrame& f) {
    AckWriter ack(f);
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (!p->up)
            continue;
        if (!ptp_port(p)) {
            ack.add(p->net, p->id);
            add_routes(ack, p);
        } else if (p->conn_state != kDisconnected) {
            add_routes(ack, p);
        }
    }
    ack.flush(true);
}

bool has_network(const NL_PORT* port) {
    return port->net != 0 && port->net != kGlobalNet;
}

// The sender as its data-link address in hex, for the log.
std::string sender_text(const DL_ADDRESS& a) {
    std::string text;
    char octet[4];
    for (uint32_t i = 0; i < a.macLen && i < DL_MAX_MAC; ++i) {
        std::snprintf(octet, sizeof octet, i == 0 ? "%02x" : ":%02x", a.mac[i]);
        text += octet;
    }
    return text.empty() ? "a broadcast address" : text;
}

// From the network an entry may remove routes to a remote network and give a
// network to a port that has none. Taking a port down or renumbering one is
// left to management: one datagram must not cut the applications of a port
// off. The reason an entry is refused, or nullptr.
const char* refusal(const RoutingEntry& e) {
    if (e.port_id == 0) {
        const NL_PORT* own = port_by_net(e.dnet);
        return own != nullptr && own->up ? "it would take the port of that network down" : nullptr;
    }
    const NL_PORT* port = port_by_id(e.port_id);
    if (!ptp_port(port) && has_network(port) && port->net != e.dnet)
        return "the port has a network of its own";
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (p != port && !ptp_port(p) && p->net == e.dnet)
            return "it would take down the port that has that network";
    }
    return nullptr;
}

void log_entry(const RxFrame& f, const RoutingEntry& e, const char* what) {
    const NL_PORT* named = e.port_id == 0 ? port_by_net(e.dnet) : port_by_id(e.port_id);
    OSALogLimited(OSA_LOG_WARNING,
                  "NL: Initialize-Routing-Table from %s on port %u (network %u): DNET %u, "
                  "port %u (network %u): %s",
                  sender_text(f.prev_hop).c_str(), f.port->id, f.port->net, e.dnet, e.port_id,
                  named != nullptr ? named->net : kGlobalNet, what);
}

// Applies one entry that was not refused; TRUE when a port changed.
bool apply(const RxFrame& f, const RoutingEntry& e) {
    if (e.port_id == 0) {
        log_entry(f, e, "routes to the network removed");
        remove_routes(e.dnet);
        return false;
    }
    NL_PORT* port = port_by_id(e.port_id);
    log_entry(f, e, "the port is up on the network");
    bool changed = port->up == 0;
    if (!ptp_port(port)) {
        changed = changed || port->net != e.dnet;
        port->net = e.dnet;
        port->own.net = e.dnet;
    }
    port->up = 1;
    remove_routes(e.dnet);
    return changed;
}

// Applies the entries the network may make; TRUE when a port changed.
bool apply_allowed(const RxFrame& f, const RoutingEntry* entries, uint32_t count) {
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        const char* reason = refusal(entries[i]);
        if (reason != nullptr)
            log_entry(f, entries[i], (std::string("not applied: ") + reason).c_str());
        else
            changed = apply(f, entries[i]) || changed;
    }
    return changed;
}

// Stores the network number and up flag of every port in the port table.
void write_port_table() {
    int32_t count = 0;
    if (!CfgReadNlPortTable(nullptr, &count) || count <= 0)
        return;
    std::vector<NL_PORT_ENTRY> table(static_cast<size_t>(count));
    if (!CfgReadNlPortTable(table.data(), &count))
        return;
    const auto read = static_cast<int32_t>(table.size());
    for (NL_PORT_ENTRY& e : table) {
        const NL_PORT* p = port_by_id(e.Port);
        if (p != nullptr) {
            e.Dnet = p->net;
            e.Connected = p->up;
        }
        OSAFree(e.Ptp_Dnets);
    }
    CfgWriteNlPortTable(table.data(), read < count ? read : count);
}

} // namespace

void init_routing_table(RxFrame& f, const uint8_t* data, uint32_t size) {
    if (!g_nl.router) {
        reject_frame(f, kRejectUnknownMessage, f.port->net);
        return;
    }
    RoutingEntry entries[kMaxRoutingEntries];
    uint32_t count = 0;
    if (!read_routing_table(data, size, entries, &count)) {
        count_drop(NL_DROP_MALFORMED);
        PDUDereference(f.pdu);
        return;
    }
    if (count == 0) {
        send_full_table(f);
        PDUDereference(f.pdu);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const RoutingEntry& e = entries[i];
        if (e.dnet == 0 || e.dnet == kGlobalNet ||
            (e.port_id != 0 && port_by_id(e.port_id) == nullptr)) {
            reject_frame(f, kRejectOther, e.dnet);
            return;
        }
    }
    const bool changed = apply_allowed(f, entries, count);
    AckWriter(f).flush(false);
    PDUDereference(f.pdu);
    if (changed && g_nl.cfg.init_rt_writes_config != 0)
        write_port_table();
    send_i_am_everywhere_except(nullptr);
}

} // namespace nl
