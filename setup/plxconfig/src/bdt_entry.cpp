// Entries of a broadcast distribution table in their text form.
#include "port.h"

#include "port_values.h"
#include "switch_text.h"

namespace plxcfg {

namespace {

// Turns a table entry into one line of switches and back, and judges whether its three texts form
// a usable entry. The fields stay plain text, so reading does not judge a malformed entry; that is
// left to IsValid.
constexpr size_t kIpSize = 24;
constexpr size_t kUdpSize = 7;
constexpr size_t kSubnetSize = 24;

} // namespace

std::string BdtEntry::Text() const {
    return "/IP:" + Quoted(ip) + " /UDP:" + Quoted(udp) + " /SUBNET:" + Quoted(subnet);
}

BdtEntry BdtEntry::FromText(const std::string& text) {
    BdtEntry entry;
    GetSwitchString(text, "IP", entry.ip, kIpSize, "");
    GetSwitchString(text, "UDP", entry.udp, kUdpSize, "");
    GetSwitchString(text, "SUBNET", entry.subnet, kSubnetSize, "");
    return entry;
}

// Each optional is tested before it is dereferenced, so a text that does not parse gives false.
bool BdtEntry::IsValid() const {
    const std::optional<uint32_t> address = ParseDotted(ip);
    const std::optional<int64_t> port = ScanNumber(udp);
    const std::optional<uint32_t> mask = ParseDotted(subnet);
    return address && *address != 0 && *address != kBroadcast && port && *port >= 1 &&
           *port <= kMaxUdp && mask && *mask != 0;
}

} // namespace plxcfg
