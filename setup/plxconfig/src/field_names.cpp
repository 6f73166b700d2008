// The field names, keyed by the control each check focuses.
#include "field_names.h"

#include <utility>

#include "control_ids.h"

namespace plxcfg {

namespace {

// On the B/IP sheet the checks name 539 and 531 only for the remote BBMD of
// the "Foreign Device" page.
constexpr std::pair<uint32_t, const char*> kNames[] = {
    {ctl::kPortId, "Port ID (1..255)"},
    {ctl::kDnet, "Network Number (1..65534)"},
    {ctl::kIpList, "IP Address"},
    {ctl::kMask, "Subnet Mask"},
    {ctl::kBdtList, "Broadcast Distribution Table"},
    {ctl::kFdtEntries, "Max FDT Entries"},
    {ctl::kIp, "Remote BBMD IP Address"},
    {ctl::kUdp, "Remote BBMD UDP Port"},
    {ctl::kPerformance, "Performance Index (0..255)"},
    {ctl::kComPort, "COM Port"},
    {ctl::kComSettings, "COM Port settings"},
    {ctl::kNetworks, "Accessible Networks"},
    {ctl::kInPasswords, "Incoming passwords"},
    {ctl::kOutPassword, "Outgoing password"},
    {ctl::kClientId, "P/HTTP Client Id"},
    {ctl::kIrq, "IRQ"},
    {ctl::kIoPort, "IO Port"},
    {ctl::kNodeId, "Node ID (1..255)"},
};

} // namespace

std::string FieldName(uint32_t control) {
    for (const auto& [id, name] : kNames)
        if (id == control)
            return name;
    return "control " + std::to_string(control);
}

} // namespace plxcfg
