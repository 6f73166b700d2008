// The ARCNET port on a COM20020 controller; its settings travel in its
// switch text.
#include "port.h"

#include <cstdio>

#include "port_values.h"
#include "switch_text.h"

namespace plxcfg {

namespace {

// Keeps the settings of a COM20020 ARCNET port both as fields and as one switch text, which is
// what the registry entry holds. Load fetches the text, and ReadSwitchText parses it into the
// fields and then rebuilds it from them. Save writes switch_text as it stands, so code that
// changes a field has to run BuildSwitchText before Save. The settings shared with other ports are
// left to PortWithDnet, whose version each of Assign, IsSame, Save, Load and Validate calls first.
constexpr uint32_t kControlIrq = 600;
constexpr uint32_t kControlIoAddress = 601;
constexpr uint32_t kControlNodeId = 602;

// Lies outside 2..15 on purpose, so that Validate rejects a port whose IRQ was not chosen.
constexpr int32_t kIrqUnset = -1;
constexpr int32_t kLowestIrq = 2;
constexpr int32_t kHighestIrq = 15;
constexpr uint32_t kLowestIoAddress = 0x100;
constexpr uint32_t kHighestNodeId = 255;
constexpr int32_t kNaks128 = 128;
constexpr int32_t kNaks4 = 4;
constexpr size_t kRateSize = 16;

} // namespace

// Formats the fixed switches into a buffer, where snprintf cuts at kMaxTextLength characters, then
// appends the two flags only when set. rate_index and timeout_index are used as subscripts
// unchecked, so they must lie within their tables.
void Com20020Port::BuildSwitchText() {
    char text[kMaxTextLength + 1];
    std::snprintf(text, sizeof text,
                  "/ioport:%#x /irq:%d /nodeid:%d /baud:\"%s\" /naks:%d /extimeout:%d", io_address,
                  irq == kIrqUnset ? 0 : irq, static_cast<int>(node_id), kRates[rate_index],
                  naks_128 ? kNaks128 : kNaks4, kExtendedTimeouts[timeout_index]);
    switch_text = text;
    if (backplane)
        switch_text += " /bplane";
    if (slow_arbitration)
        switch_text += " /slowarb";
}

void Com20020Port::ReadSwitchText(const std::string& text) {
    io_address = static_cast<uint32_t>(GetSwitchNumber(text, "ioport", 0));
    node_id = static_cast<uint32_t>(GetSwitchNumber(text, "nodeid", 0));
    backplane = HasSwitch(text, "bplane");
    slow_arbitration = HasSwitch(text, "slowarb");
    irq = GetSwitchNumber(text, "irq", kIrqUnset);
    // An unset IRQ is written as /irq:0. Reading 0 back falls below 2 and gives kIrqUnset again.
    if (irq < kLowestIrq || irq > kHighestIrq)
        irq = kIrqUnset;
    // A missing switch means 128, and a number other than 128 means 4: /naks:64 is rebuilt as
    // /naks:4.
    naks_128 = GetSwitchNumber(text, "naks", kNaks128) == kNaks128;
    const int32_t timeout = GetSwitchNumber(text, "extimeout", kExtendedTimeouts[0]);
    timeout_index = 0;
    // Entry 0 is already the fallback for an unknown timeout, so the search starts at 1.
    for (uint32_t i = 1; i < std::size(kExtendedTimeouts); ++i)
        if (kExtendedTimeouts[i] == timeout)
            timeout_index = i;
    std::string rate;
    GetSwitchString(text, "baud", rate, kRateSize, kRates[0]);
    rate_index = 0;
    for (uint32_t i = 0; i < std::size(kRates); ++i)
        if (rate == kRates[i])
            rate_index = i;
    // Rebuilding brings the text in line with the fields: defaults replace missing or unknown
    // values, and switches not read above are dropped.
    BuildSwitchText();
}

void Com20020Port::Assign(const Port& other) {
    PortWithDnet::Assign(other);
    const auto* o = dynamic_cast<const Com20020Port*>(&other);
    // A port of another type still passes on what the base class copies; the ARCNET fields then
    // keep their values.
    if (o == nullptr)
        return;
    switch_text = o->switch_text;
    irq = o->irq;
    io_address = o->io_address;
    node_id = o->node_id;
    rate_index = o->rate_index;
    backplane = o->backplane;
    naks_128 = o->naks_128;
    slow_arbitration = o->slow_arbitration;
    timeout_index = o->timeout_index;
}

// At most one ARCNET port is not a duplicate.
bool Com20020Port::IsSame(const Port& other, const HostResources& host) const {
    return PortWithDnet::IsSame(other, host) || other.GetKind() == PortKind::Arcnet;
}

bool Com20020Port::Save(RegWriteKey& entry) const {
    return PortWithDnet::Save(entry) && entry.WriteString("Nic", "") &&
           entry.WriteString("Secondary_Info", switch_text);
}

void Com20020Port::Load(const RegReadKey& entry, const HostResources& host) {
    PortWithDnet::Load(entry, host);
    ReadSwitchText(entry.ReadString("Secondary_Info", kMaxTextLength + 1, ""));
}

std::optional<Problem> Com20020Port::Validate(const HostResources& host) const {
    if (auto problem = PortWithDnet::Validate(host))
        return problem;
    if (irq < kLowestIrq || irq > kHighestIrq)
        return Problem{kControlIrq, kMessageIrqInvalid};
    if (io_address < kLowestIoAddress)
        return Problem{kControlIoAddress, kMessageIoAddressInvalid};
    // node_id is unsigned, so a stored -1 arrives as 4294967295 and fails the upper bound; a
    // missing switch reads as 0 and fails the lower one.
    if (node_id < 1 || node_id > kHighestNodeId)
        return Problem{kControlNodeId, kMessageNodeIdInvalid};
    return std::nullopt;
}

} // namespace plxcfg
