// The port records and the helpers every part of the layer uses to find and
// describe ports and addresses.
#include <cstring>

#include "nl_state.h"
#include "port_entry_check.h"

namespace nl {

// Holds the layer's one global state and the helpers that walk its port list, classify ports and
// convert addresses. The lookups go through the list from first_port and return the first match,
// or null when there is none. Drop counts are kept apart from that state: count_drop raises them
// and NlGetDropCount reads them.
NlState g_nl;

namespace {
uint32_t g_drops[NL_DROP_COUNT];
}

void count_drop(uint32_t reason) {
    // A counter stops at UINT32_MAX instead of wrapping to 0, and a reason outside the table is
    // ignored.
    if (reason < NL_DROP_COUNT && g_drops[reason] != UINT32_MAX)
        ++g_drops[reason];
}

NL_PORT* first_port() {
    return static_cast<NL_PORT*>(PoolAndListGetFirst(&g_nl.ports));
}

NL_PORT* next_port(NL_PORT* port) {
    return static_cast<NL_PORT*>(PoolAndListGetNext(&g_nl.ports, port));
}

NL_PORT* port_by_id(uint32_t id) {
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (p->id == id)
            return p;
    }
    return nullptr;
}

NL_PORT* port_by_dl(const DL_PORT* dl) {
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        // A port without data link has a null dl, so a null argument must not be allowed to match
        // it.
        if (dl != nullptr && p->dl == dl)
            return p;
    }
    return nullptr;
}

// Finds ports that are down as well, unlike own_network; point-to-point ports are passed over in
// both.
NL_PORT* port_by_net(uint16_t net) {
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (!ptp_port(p) && p->net == net)
            return p;
    }
    return nullptr;
}

bool own_network(uint16_t net) {
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (p->up && !ptp_port(p) && p->net == net)
            return true;
    }
    return false;
}

bool virtual_port(const NL_PORT* port) {
    return port->type == kPortVirtual;
}
bool ptp_port(const NL_PORT* port) {
    return port->type == kPortPtp;
}

bool bip_port(const NL_PORT* port) {
    return port->type == kPortPhysical && port->dl != nullptr &&
           port->dl->Protocol == static_cast<uint32_t>(kProtocolBip);
}

bool usable(const NL_PORT* port) {
    return port->up && port->dl != nullptr && (!ptp_port(port) || port->conn_state == kConnected);
}

NADDRESS to_naddress(const DL_ADDRESS& a, uint16_t net) {
    NADDRESS n{};
    n.form = a.sap;
    // Network 0 means the local network, so only a nonzero net marks the address as remote.
    n.remote = net != 0 ? 1 : 0;
    n.net = net;
    n.mac_len = static_cast<uint8_t>(a.macLen > NADDRESS_MAX_MAC ? NADDRESS_MAX_MAC : a.macLen);
    std::memcpy(n.mac, a.mac, n.mac_len);
    return n;
}

DL_ADDRESS to_dl_address(const NADDRESS& a) {
    DL_ADDRESS d{};
    d.sap = a.form;
    d.macLen = a.mac_len > DL_MAX_MAC ? DL_MAX_MAC : a.mac_len;
    std::memcpy(d.mac, a.mac, d.macLen);
    return d;
}

bool same_dl_address(const DL_ADDRESS& a, const DL_ADDRESS& b) {
    // The length test comes before memcmp, so an over-long address equals nothing and the compare
    // stays inside the MAC array.
    return a.sap == b.sap && a.macLen == b.macLen && a.macLen <= DL_MAX_MAC &&
           std::memcmp(a.mac, b.mac, a.macLen) == 0;
}

bool mac_is_own(const NL_PORT* port, const uint8_t* mac, uint32_t len) {
    return len == port->own.mac_len && std::memcmp(mac, port->own.mac, len) == 0;
}

DL_ADDRESS no_address() {
    DL_ADDRESS d{};
    d.sap = DL_SAP;
    return d;
}

} // namespace nl

extern "C" uint32_t NlGetDropCount(uint32_t reason) {
    return reason < NL_DROP_COUNT ? nl::g_drops[reason] : 0;
}

// A B/IP MAC is the host's IPv4 address followed by the UDP port; the
// sockets of one host differ only in the port.
extern "C" NADDRESS NlPeerHost(const NL_PORT* port, const NADDRESS* peer) {
    constexpr uint8_t kBipMac = 6, kIpv4 = 4;
    NADDRESS host = *peer;
    if (port != nullptr && peer->remote == 0 && peer->mac_len == kBipMac && nl::bip_port(port)) {
        host.mac_len = kIpv4;
        // Clearing the tail makes two sockets of one host identical: MAC bytes A B C D P Q become
        // A B C D 0 0 with length 4.
        std::memset(host.mac + kIpv4, 0, sizeof host.mac - kIpv4);
    }
    return host;
}
