// The point-to-point port tunnelled over HTTP, as client or server; its
// parameters travel in Nic.
#include "port.h"

#include "port_values.h"
#include "switch_text.h"

namespace plxcfg {

namespace {

constexpr uint32_t kControlIdentifier = 575;

} // namespace

// The switch order is fixed, and optional switches are left out rather than written empty. Server
// 1 on TCP port 1 with no host gives "-server:1 -port:1", the text a new port starts with. Proxy
// settings appear only in a client's text, and the proxy port only together with a proxy host.
void PhttpPtpPort::BuildParameterText() {
    if (server) {
        parameter_text = "-server:" + Decimal(identifier) + " -port:" + std::to_string(tcp_port);
        if (!host.empty())
            parameter_text += " -host:" + Quoted(host);
        return;
    }
    parameter_text = "-client:" + Decimal(identifier) +
                     " -server_port:" + std::to_string(tcp_port) + " -server_host:" + Quoted(host);
    if (!proxy_host.empty()) {
        parameter_text += " -proxy_host:" + Quoted(proxy_host);
        if (proxy_port != 0)
            parameter_text += " -proxy_port:" + Decimal(proxy_port);
    }
}

void PhttpPtpPort::ReadParameterText(const std::string& text) {
    // A client's text also holds -server_port and -server_host, so this test relies on HasSwitch
    // matching the whole switch name. The proxy fields keep their old values in this branch.
    if (HasSwitch(text, "server")) {
        server = true;
        identifier = static_cast<uint32_t>(GetSwitchNumber(text, "server", 0));
        tcp_port = GetSwitchNumber(text, "port", 0);
        GetSwitchString(text, "host", host, kTextSize, "");
    } else if (!HasSwitch(text, "client")) {
        // With neither role switch present, every field the text can carry returns to the value of
        // a new port, so nothing of the previous settings remains.
        const PhttpPtpPort fresh;
        server = fresh.server;
        identifier = fresh.identifier;
        tcp_port = fresh.tcp_port;
        host = fresh.host;
        proxy_port = fresh.proxy_port;
        proxy_host = fresh.proxy_host;
    } else {
        server = false;
        identifier = static_cast<uint32_t>(GetSwitchNumber(text, "client", 0));
        tcp_port = GetSwitchNumber(text, "server_port", 0);
        GetSwitchString(text, "server_host", host, kTextSize, "");
        // A text without the switch gives 1, the value of a new port; 0 is only the fallback
        // passed for reading a switch that is present.
        proxy_port = HasSwitch(text, "proxy_port")
                         ? static_cast<uint32_t>(GetSwitchNumber(text, "proxy_port", 0))
                         : 1;
        GetSwitchString(text, "proxy_host", proxy_host, kTextSize, "");
    }
    // Rebuilding reduces the text to the known switches in their fixed order, and this is the text
    // that Save later writes.
    BuildParameterText();
}

void PhttpPtpPort::Assign(const Port& other) {
    Port::Assign(other);
    const auto* o = dynamic_cast<const PhttpPtpPort*>(&other);
    if (o == nullptr)
        return;
    server = o->server;
    identifier = o->identifier;
    host = o->host;
    tcp_port = o->tcp_port;
    proxy_host = o->proxy_host;
    proxy_port = o->proxy_port;
    parameter_text = o->parameter_text;
    permanent = o->permanent;
    performance = o->performance;
    dnets = o->dnets;
}

// A matching port id is enough, and so is the same role with the same identifier; host and TCP
// port do not count. Server 1 and client 1 can coexist, but two servers numbered 1 are duplicates
// even on different TCP ports.
bool PhttpPtpPort::IsSame(const Port& other, const HostResources& host_resources) const {
    const auto* o = dynamic_cast<const PhttpPtpPort*>(&other);
    return Port::IsSame(other, host_resources) ||
           (o != nullptr && o->server == server && o->identifier == identifier);
}

// Nic gets parameter_text and not the single fields, so code that changes a field must call
// BuildParameterText before saving.
bool PhttpPtpPort::Save(RegWriteKey& entry) const {
    return Port::Save(entry) && entry.WriteString("Nic", parameter_text) &&
           entry.WriteBool("Ptp_Permanent", permanent) &&
           entry.WriteDword("Ptp_Performance", performance) && WriteDnets(entry, dnets) &&
           entry.WriteString("Secondary_Info", kSecondaryInfo);
}

void PhttpPtpPort::Load(const RegReadKey& entry, const HostResources& host_resources) {
    Port::Load(entry, host_resources);
    ReadParameterText(entry.ReadString("Nic", kTextSize, ""));
    permanent = entry.ReadBool("Ptp_Permanent", false);
    // A stored value above 255 is kept as read; Validate is what refuses it.
    performance = entry.ReadDword("Ptp_Performance", kMaxPerformance);
    dnets = ReadDnets(entry);
}

std::optional<Problem> PhttpPtpPort::Validate(const HostResources& host_resources) const {
    if (auto problem = Port::Validate(host_resources))
        return problem;
    if (performance > kMaxPerformance)
        return Problem{kControlPerformance, kMessageInvalidField};
    if (identifier == 0)
        return Problem{kControlIdentifier, kMessageInvalidField};
    if (!DnetsValid(dnets))
        return Problem{kControlNetworks, kMessageInvalidField};
    return std::nullopt;
}

} // namespace plxcfg
