// The rules a port-table entry must meet. With more than one entry the service
// is a router, and only a point-to-point port may then sit on the local
// network 0.
#include "port_entry_check.h"

#include "osa.h"

namespace nl {
namespace {

// Judges the port table in ascending order: each entry first on its own fields, then against the
// earlier entries already accepted. The valid array is both the result and the input of later
// checks, so the order decides which of two clashing entries stays. A refused entry does not block
// a later one with the same port number or network.
constexpr int32_t kProtocolPtp = 2;
constexpr int32_t kProtocolPtpTunnel = 9;
constexpr uint32_t kMaxNet = 65535;

bool is_ptp_protocol(int32_t protocol) {
    return protocol == kProtocolPtp || protocol == kProtocolPtpTunnel;
}

bool check_network(const NL_PORT_ENTRY& e, bool router) {
    // An unconnected entry skips both network rules, so its Dnet may hold any value.
    if (e.Connected == 0)
        return true;
    // 65535 is the global broadcast network, so 65534 is the highest number accepted.
    if (e.Dnet >= kMaxNet) {
        OSALogMessage(OSA_LOG_ERROR, "NL: %s: Port %d: (Nic: '%s'): Invalid network number: %d",
                      e.Label, static_cast<int>(e.Port), e.Nic, static_cast<int>(e.Dnet));
        return false;
    }
    if (router && e.Dnet == 0 && e.Type != kPortPtp) {
        OSALogMessage(OSA_LOG_ERROR,
                      "NL: %s: Port %d: (Nic: '%s'): Only PTP port may have local network number",
                      e.Label, static_cast<int>(e.Port), e.Nic);
        return false;
    }
    return true;
}

bool check_kind(const NL_PORT_ENTRY& e) {
    // Serves as verdict and format string: null means accepted, and each text must take label,
    // port, Nic and one integer, in that order.
    const char* reason = nullptr;
    int value = e.Protocol;
    switch (e.Type) {
    case kPortPhysical:
        if (is_ptp_protocol(e.Protocol))
            reason = "NL: %s: Port %d: (Nic: '%s'): Protocol %d is not physical port";
        break;
    case kPortVirtual:
        break;
    case kPortPtp:
        if (!is_ptp_protocol(e.Protocol))
            reason = "NL: %s: Port %d: (Nic: '%s'): Protocol %d is not PTP port";
        break;
    default:
        reason = "NL: %s: Port %d: (Nic: '%s'): Unknown protocol: %d";
        value = static_cast<int>(e.Type);
        break;
    }
    if (reason == nullptr)
        return true;
    OSALogMessage(OSA_LOG_ERROR, reason, e.Label, static_cast<int>(e.Port), e.Nic, value);
    return false;
}

// Port numbers must differ whatever the type. Networks matter only between two connected non-PTP
// entries, as port_by_net finds such a port by its network: two physical ports on network 5 clash,
// a physical and a PTP port there do not.
bool clashes(const NL_PORT_ENTRY& a, const NL_PORT_ENTRY& b) {
    if (a.Port == b.Port)
        return true;
    return a.Type != kPortPtp && b.Type != kPortPtp && a.Connected != 0 && b.Connected != 0 &&
           a.Dnet == b.Dnet;
}

bool check_entry(const NL_PORT_ENTRY* entries, uint32_t index, const bool* valid, bool router) {
    const NL_PORT_ENTRY& e = entries[index];
    // The upper bound fits the one-octet id in NL_PORT.
    if (e.Port < 1 || e.Port > 255) {
        OSALogMessage(OSA_LOG_ERROR, "NL: %s: (Nic: '%s'): Invalid PortID: %d", e.Label, e.Nic,
                      static_cast<int>(e.Port));
        return false;
    }
    if (!check_network(e, router) || !check_kind(e))
        return false;
    // Reads valid only below index, where the caller has already stored its decisions.
    for (uint32_t i = 0; i < index; ++i) {
        if (valid[i] && clashes(entries[i], e))
            return false;
    }
    return true;
}

} // namespace

void check_port_entries(const NL_PORT_ENTRY* entries, uint32_t count, bool* valid) {
    const bool router = count > 1;
    for (uint32_t i = 0; i < count; ++i)
        valid[i] = check_entry(entries, i, valid, router);
}

} // namespace nl
