// The single-dialog kinds: Ethernet, virtual and ARCNET, and the dispatch of
// filling and reading by the port's kind.
#include <algorithm>
#include <cstdio>

#include "control_ids.h"
#include "port_forms.h"
#include "port_values.h"

namespace plxcfg {

namespace {

// Moves settings between port objects and the controls of their dialog, choosing the path by the
// port's kind. FillPortDialog writes the common fields first and then those of the kind;
// ReadPortDialog makes a new port, reads the fields of the kind and then the common ones. Ethernet
// and ARCNET are handled here, PTP and PHTTP are passed on to their own functions, and virtual and
// Bip ports get no further fields here. The static casts rely on GetKind matching the object's
// real class.
constexpr uint32_t kTimeoutRadios = 4;

void FillEthernet(const PhysicalPort& port, Controls& controls, const HostResources& host) {
    const std::vector<std::string> names = host.NetworkInterfaces(kHardwareEthernet);
    controls.SetItems(ctl::kAdapter, names);
    controls.SetEnabled(ctl::kAdapter, !names.empty());
    // As on loading the table: a name this computer no longer has gives way
    // to its first interface.
    const auto it = std::find(names.begin(), names.end(), port.adapter);
    if (!names.empty())
        controls.Select(ctl::kAdapter,
                        it == names.end() ? 0 : static_cast<int>(it - names.begin()));
}

void ReadEthernet(const Controls& controls, PhysicalPort& port) {
    // The name is looked up in the control's own items, not in a new query of the host, so the
    // index refers to the list the user saw. With nothing selected the adapter becomes "Default".
    const int selected = controls.Selected(ctl::kAdapter);
    const std::vector<std::string> names = controls.Items(ctl::kAdapter);
    port.adapter = selected >= 0 && static_cast<size_t>(selected) < names.size()
                       ? names[static_cast<size_t>(selected)]
                       : "Default";
}

void FillArcnet(const Com20020Port& port, Controls& controls) {
    // An address of 0 is shown as an empty field. Others are in hexadecimal with prefix, 768 as
    // "0x300"; the longest 32-bit one, "0xffffffff", fits the buffer with its NUL.
    char io[16] = "";
    if (port.io_address != 0)
        std::snprintf(io, sizeof io, "%#x", port.io_address);
    controls.SetText(ctl::kIoPort, io);
    // A negative IRQ shows as empty, while 0 is a value of its own and shows as "0"; for the node
    // ID below it is 0 that shows as empty.
    controls.SetText(ctl::kIrq, port.irq >= 0 ? Decimal(static_cast<uint32_t>(port.irq)) : "");
    controls.SetText(ctl::kNodeId, port.node_id != 0 ? Decimal(port.node_id) : "");
    controls.SetItems(ctl::kRate, std::vector<std::string>(std::begin(Com20020Port::kRates),
                                                           std::end(Com20020Port::kRates)));
    controls.Select(ctl::kRate, static_cast<int>(port.rate_index));
    controls.SetChecked(ctl::kBackplane, port.backplane);
    controls.SetChecked(ctl::kSlowArbitration, port.slow_arbitration);
    controls.SetChecked(ctl::kNaks128, port.naks_128);
    // The two radios are set as opposites, and ReadArcnet looks at kNaks128 alone.
    controls.SetChecked(ctl::kNaks4, !port.naks_128);
    // The radios have consecutive ids from kTimeoutNormal, so the offset is the timeout index:
    // index 2 checks the third radio and clears the other three.
    for (uint32_t i = 0; i < kTimeoutRadios; ++i)
        controls.SetChecked(ctl::kTimeoutNormal + i, i == port.timeout_index);
}

void ReadArcnet(const Controls& controls, Com20020Port& port) {
    port.io_address = static_cast<uint32_t>(IntOf(controls.Text(ctl::kIoPort)));
    port.node_id = static_cast<uint32_t>(IntOf(controls.Text(ctl::kNodeId)));
    const uint64_t irq = UnsignedOf(controls.Text(ctl::kIrq)).value_or(0);
    // A number too large for the signed field becomes 0; a plain cast could turn it negative,
    // which FillArcnet shows as no IRQ.
    port.irq = irq > INT32_MAX ? 0 : static_cast<int32_t>(irq);
    const int rate = controls.Selected(ctl::kRate);
    // Without the test, a selection of -1 would become the index 4294967295.
    port.rate_index = rate < 0 ? 0 : static_cast<uint32_t>(rate);
    port.backplane = controls.Checked(ctl::kBackplane);
    port.slow_arbitration = controls.Checked(ctl::kSlowArbitration);
    port.naks_128 = controls.Checked(ctl::kNaks128);
    // The last radio is assumed and only the first three are tested, so index 3 also results when
    // none is checked.
    port.timeout_index = kTimeoutRadios - 1;
    for (uint32_t i = 0; i + 1 < kTimeoutRadios; ++i)
        if (controls.Checked(ctl::kTimeoutNormal + i)) {
            port.timeout_index = i;
            break;
        }
    // Runs after the assignments, when the port holds the dialog's values and no longer those of a
    // new port.
    port.BuildSwitchText();
}

} // namespace

void FillPortDialog(const Port& port, Controls& controls, const HostResources& host) {
    FillCommon(port, controls);
    switch (port.GetKind()) {
    case PortKind::Ethernet:
        FillEthernet(static_cast<const PhysicalPort&>(port), controls, host);
        break;
    case PortKind::Arcnet:
        FillArcnet(static_cast<const Com20020Port&>(port), controls);
        break;
    case PortKind::Ptp:
        FillPtpDialog(static_cast<const PtpPort&>(port), controls, host);
        break;
    case PortKind::Phttp:
        FillPhttpDialog(static_cast<const PhttpPtpPort&>(port), controls);
        break;
    case PortKind::Virtual:
    case PortKind::Bip:
        break;
    }
}

// The port passed in only tells the kind; its settings are not copied into the new one.
Built ReadPortDialog(const Port& like, const Controls& controls, const HostResources& host) {
    Built built;
    switch (like.GetKind()) {
    case PortKind::Ethernet: {
        auto port = std::make_unique<PhysicalPort>();
        ReadEthernet(controls, *port);
        built.port = std::move(port);
        break;
    }
    case PortKind::Arcnet: {
        auto port = std::make_unique<Com20020Port>();
        ReadArcnet(controls, *port);
        built.port = std::move(port);
        break;
    }
    case PortKind::Ptp:
        built.port = ReadPtpDialog(controls);
        break;
    case PortKind::Phttp:
        built.port = ReadPhttpDialog(controls);
        break;
    case PortKind::Virtual:
        built.port = std::make_unique<VirtualPort>();
        break;
    case PortKind::Bip:
        built.port = NewPort(PortKind::Bip, host);
        break;
    }
    // Dereferences the port, so each kind needs a case above that sets it; a new kind without one
    // would reach this with a null pointer.
    ReadCommon(controls, *built.port);
    return built;
}

} // namespace plxcfg
