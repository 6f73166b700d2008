// The Ethernet port and its adapter: the service binds to the interface Nic
// names, so a name that no longer exists is replaced on load by the first
// Ethernet interface of the computer.
#include "port.h"

#include <algorithm>

namespace plxcfg {

namespace {

constexpr const char* kDefaultAdapter = "Default";

std::string adapter_on_this_computer(const std::string& stored, const HostResources& host) {
    const std::vector<std::string> names = host.NetworkInterfaces(kHardwareEthernet);
    if (std::find(names.begin(), names.end(), stored) != names.end())
        return stored;
    return names.empty() ? kDefaultAdapter : names.front();
}

} // namespace

void PhysicalPort::Assign(const Port& other) {
    PortWithDnet::Assign(other);
    if (const auto* o = dynamic_cast<const PhysicalPort*>(&other))
        adapter = o->adapter;
}

// At most one Ethernet port is not a duplicate.
bool PhysicalPort::IsSame(const Port& other, const HostResources& host) const {
    return PortWithDnet::IsSame(other, host) || other.GetKind() == PortKind::Ethernet;
}

bool PhysicalPort::Save(RegWriteKey& entry) const {
    return PortWithDnet::Save(entry) &&
           entry.WriteString("Nic", adapter == kDefaultAdapter ? "" : adapter);
}

void PhysicalPort::Load(const RegReadKey& entry, const HostResources& host) {
    PortWithDnet::Load(entry, host);
    std::string stored = entry.ReadString("Nic", kMaxTextLength + 1, kDefaultAdapter);
    if (stored.empty())
        stored = kDefaultAdapter;
    adapter = adapter_on_this_computer(stored, host);
}

} // namespace plxcfg
