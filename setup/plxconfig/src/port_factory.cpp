// Ports made by kind: from an entry of the store, or new with their defaults.
#include "port.h"

namespace plxcfg {

std::unique_ptr<Port> NewPort(PortKind kind, const HostResources& host) {
    switch (kind) {
    case PortKind::Ethernet:
        return std::make_unique<PhysicalPort>();
    case PortKind::Virtual:
        return std::make_unique<VirtualPort>();
    case PortKind::Bip:
        return BipPort::NewPort(host);
    case PortKind::Ptp:
        return PtpPort::NewPort(host);
    case PortKind::Phttp:
        return std::make_unique<PhttpPtpPort>();
    case PortKind::Arcnet:
        return std::make_unique<Com20020Port>();
    }
    return nullptr;
}

namespace {

// The kind an entry's Type and Protocol name; nothing for a point-to-point
// entry of a protocol that is neither the serial line nor P/HTTP.
std::optional<PortKind> kind_of(uint32_t type, uint32_t protocol) {
    switch (type) {
    case kTypePhysical:
        if (protocol == kProtocolBip)
            return PortKind::Bip;
        if (protocol == kProtocolArcnet)
            return PortKind::Arcnet;
        return PortKind::Ethernet;
    case kTypeVirtual:
        return PortKind::Virtual;
    case kTypePointToPoint:
        if (protocol == kProtocolPtp)
            return PortKind::Ptp;
        if (protocol == kProtocolPhttp)
            return PortKind::Phttp;
        return std::nullopt;
    default:
        return PortKind::Ethernet;
    }
}

} // namespace

std::unique_ptr<Port> CreatePortFromKey(const RegReadKey& entry, const HostResources& host) {
    const std::optional<PortKind> kind =
        kind_of(entry.ReadDword("Type", kTypePhysical), entry.ReadDword("Protocol", kProtocolNone));
    if (!kind)
        return nullptr;
    std::unique_ptr<Port> port = NewPort(*kind, host);
    port->Load(entry, host);
    return port;
}

} // namespace plxcfg
