// The pages of the B/IP sheet: the port's address, its BBMD role with the
// broadcast distribution table, and its registration as a foreign device.
#include "bip_pages.h"

#include <algorithm>

#include "control_ids.h"
#include "messages.h"
#include "port.h"
#include "port_values.h"

namespace plxcfg {

namespace {

// Moves values between the working copy of the port and the controls of one page, and keeps the
// enabled state of those controls in step. Reading a page builds a fresh BipPort that carries that
// page's part alone; MergeBipPage and LeaveBipPage pass it on together with the working copy.
// While the BBMD page is shown, edits to the table live in its list control and reach a port only
// when the page is read. The enable rules look at the state of the controls, so they run after the
// values have been set.
constexpr size_t kIpTextLength = 23;
constexpr size_t kUdpTextLength = 6;
constexpr uint64_t kMaxTimeToLive = 65535;
constexpr const char* kDefaultUdpText = "47808";

// The maximum of FDT entries and its label are left out, because they also depend on the
// kFdtPresent box; BbmdEnableRule sets them on its own.
constexpr uint32_t kBdtControls[] = {
    ctl::kBdtGroup,  ctl::kTwoHops,  ctl::kBdtList,   ctl::kIpLabel, ctl::kIp,
    ctl::kUdpLabel,  ctl::kUdp,      ctl::kMaskLabel, ctl::kBdtMask, ctl::kBdtAdd,
    ctl::kBdtRemove, ctl::kFdtGroup, ctl::kFdtPresent};
constexpr uint32_t kRemoteControls[] = {ctl::kRemoteGroup, ctl::kIpLabel, ctl::kIp,
                                        ctl::kUdpLabel,    ctl::kUdp,     ctl::kTtlLabel,
                                        ctl::kTimeToLive};

// A UDP port field: 1..65535, else nothing.
std::optional<uint16_t> UdpOf(const std::string& text) {
    const std::optional<int64_t> n = ScanNumber(text);
    if (!n || *n < 1 || *n > kMaxUdp)
        return std::nullopt;
    return static_cast<uint16_t>(*n);
}

// Assign and Validate go by these three flags. With the other two cleared, a page can neither
// overwrite nor fail on values that it does not show.
std::unique_ptr<BipPort> PartOnly(BipPage page) {
    auto port = std::make_unique<BipPort>();
    port->has_port_part = page == BipPage::Port;
    port->has_bbmd_part = page == BipPage::Bbmd;
    port->has_fd_part = page == BipPage::ForeignDevice;
    return port;
}

void FillPortPage(const BipPort& working, Controls& controls, const HostResources& host) {
    FillCommon(working, controls);
    controls.SetText(ctl::kUdp, Decimal(working.udp));
    std::vector<std::string> addresses{kDefaultIp};
    for (uint32_t address : host.Ipv4Addresses())
        addresses.push_back(DottedText(address));
    controls.SetItems(ctl::kIpList, addresses);
    // Row 0 is the default entry, so the search through the computer's addresses starts at 1. A
    // stored address that the computer does not have leaves -1 rather than pointing at some other
    // address.
    int selected = -1;
    if (working.ip_text == kDefaultIp)
        selected = 0;
    else
        for (size_t i = 1; i < addresses.size() && selected < 0; ++i)
            if (addresses[i] == DottedText(working.ip))
                selected = static_cast<int>(i);
    controls.Select(ctl::kIpList, selected);
    controls.SetText(ctl::kMask, DottedText(working.subnet_mask));
}

Built ReadPortPage(const Controls& controls) {
    auto port = PartOnly(BipPage::Port);
    ReadCommon(controls, *port);
    std::string udp = Cut(controls.Text(ctl::kUdp), kUdpTextLength);
    Built built;
    // An empty field means the default port, while any other text must lie in 1..65535. The port
    // is built even when a problem is noted, so the caller gets both.
    if (udp.empty())
        udp = kDefaultUdpText;
    else if (!UdpOf(udp))
        built.problem = Problem{ctl::kUdp, kMessageInvalidField};
    // The list's text counts only while a row is selected; otherwise SetAddress gets an empty
    // address.
    const std::string ip = controls.Selected(ctl::kIpList) < 0
                               ? std::string()
                               : Cut(controls.Text(ctl::kIpList), kIpTextLength);
    port->SetAddress(ip, udp);
    // A mask that does not parse becomes 0, which Validate reports as an invalid field.
    port->subnet_mask = ParseDotted(controls.Text(ctl::kMask)).value_or(0);
    built.port = std::move(port);
    return built;
}

void FillBbmdPage(const BipPort& working, Controls& controls) {
    controls.SetChecked(ctl::kBbmd, working.bbmd);
    controls.SetChecked(ctl::kTwoHops, working.two_hops);
    std::vector<Row> rows;
    for (const BdtEntry& e : working.bdt)
        rows.push_back(Row{{e.ip, e.udp, e.subnet}});
    controls.SetRows(ctl::kBdtList, rows);
    controls.SetChecked(ctl::kFdtPresent, working.fdt_present);
    controls.SetText(ctl::kFdtEntries, std::to_string(working.max_fdt_entries));
    // The three edits are filled by a direct call, so this does not depend on the control
    // reporting its new selection.
    if (!rows.empty()) {
        controls.Select(ctl::kBdtList, 0);
        OnBdtSelected(controls);
    }
    // Comes last, because the rule reads the boxes, the edits and the selection set above.
    BbmdEnableRule(controls);
}

Built ReadBbmdPage(const Controls& controls) {
    auto port = PartOnly(BipPage::Bbmd);
    // The rows are taken over as text without a check; BipPort::Validate judges them, and only if
    // the port is a BBMD. A row without exactly three cells is skipped, which keeps the indexes in
    // range.
    for (const Row& row : controls.Rows(ctl::kBdtList))
        if (row.cells.size() == 3)
            port->bdt.push_back(BdtEntry{row.cells[0], row.cells[1], row.cells[2]});
    port->bbmd = controls.Checked(ctl::kBbmd);
    port->two_hops = controls.Checked(ctl::kTwoHops);
    port->fdt_present = controls.Checked(ctl::kFdtPresent);
    port->max_fdt_entries = IntOf(controls.Text(ctl::kFdtEntries));
    return Built{std::move(port), std::nullopt};
}

void FillForeignDevicePage(const BipPort& working, Controls& controls) {
    // For a BBMD the visible box is shown cleared, whatever the stored flag says. The hidden box
    // keeps the flag itself for ReadForeignDevicePage.
    controls.SetChecked(ctl::kForeignDevice, working.foreign_device && !working.bbmd);
    controls.SetChecked(ctl::kHiddenForeignDevice, working.foreign_device);
    controls.SetVisible(ctl::kHiddenForeignDevice, false);
    controls.SetChecked(ctl::kPermanentFd, true);
    controls.SetText(ctl::kIp, DottedText(working.fd_bbmd_ip));
    controls.SetText(ctl::kUdp, Decimal(working.fd_bbmd_udp));
    controls.SetText(ctl::kTimeToLive, Decimal(working.fd_time_to_live));
    ForeignDeviceEnableRule(working, controls);
}

// The remote port and the time to live are refused out of range rather than
// cut to 16 bits (70000 would become 4464).
Built ReadForeignDevicePage(const Controls& controls) {
    auto port = PartOnly(BipPage::ForeignDevice);
    Built built;
    // A disabled box does not speak for the user. If the working copy has both bbmd and
    // foreign_device set, the visible box is cleared and disabled while the hidden one is checked,
    // so true is read back and merely visiting the page does not change the flag.
    port->foreign_device = controls.Enabled(ctl::kForeignDevice)
                               ? controls.Checked(ctl::kForeignDevice)
                               : controls.Checked(ctl::kHiddenForeignDevice);
    // A text that is no address becomes 0, which Validate refuses as long as foreign_device is
    // set.
    port->fd_bbmd_ip = ParseDotted(Cut(controls.Text(ctl::kIp), kIpTextLength)).value_or(0);
    const std::optional<uint16_t> udp = UdpOf(Cut(controls.Text(ctl::kUdp), kUdpTextLength));
    if (!udp)
        built.problem = Problem{ctl::kUdp, kMessageInvalidField};
    port->fd_bbmd_udp = udp.value_or(0);
    const uint64_t ttl = UnsignedOf(controls.Text(ctl::kTimeToLive)).value_or(0);
    // A problem already found with the UDP port is kept, so only the first failing field is
    // reported.
    if (ttl > kMaxTimeToLive && !built.problem)
        built.problem = Problem{ctl::kTimeToLive, kMessageInvalidField};
    port->fd_time_to_live = ttl > kMaxTimeToLive ? 0 : static_cast<uint16_t>(ttl);
    built.port = std::move(port);
    return built;
}

} // namespace

void FillBipPage(BipPage page, const BipPort& working, Controls& controls,
                 const HostResources& host) {
    switch (page) {
    case BipPage::Port:
        FillPortPage(working, controls, host);
        break;
    case BipPage::Bbmd:
        FillBbmdPage(working, controls);
        break;
    case BipPage::ForeignDevice:
        FillForeignDevicePage(working, controls);
        break;
    }
}

Built ReadBipPage(BipPage page, const Controls& controls, const HostResources&) {
    switch (page) {
    case BipPage::Port:
        return ReadPortPage(controls);
    case BipPage::Bbmd:
        return ReadBbmdPage(controls);
    case BipPage::ForeignDevice:
        break;
    }
    // The last page is read after the switch, so the function returns a value on every path.
    return ReadForeignDevicePage(controls);
}

std::optional<Problem> MergeBipPage(BipPage page, BipPort& working, const Controls& controls,
                                    const HostResources& host) {
    return TakeOver(working, ReadBipPage(page, controls, host), host);
}

bool LeaveBipPage(BipPage page, BipPort& working, Controls& controls, const HostResources& host,
                  plxprompt::MessageBox& box) {
    return PortDialogOk(working, ReadBipPage(page, controls, host), controls, host, box);
}

// The order matters: the loop sets all the table's controls by the BBMD box alone, and Add and
// Remove, which are among them, are then narrowed further. Add needs text in all three edits,
// whose validity is judged only on the click; Remove needs a selected row.
void BbmdEnableRule(Controls& controls) {
    const bool bbmd = controls.Checked(ctl::kBbmd);
    for (uint32_t id : kBdtControls)
        controls.SetEnabled(id, bbmd);
    const bool filled = !controls.Text(ctl::kIp).empty() && !controls.Text(ctl::kUdp).empty() &&
                        !controls.Text(ctl::kBdtMask).empty();
    controls.SetEnabled(ctl::kBdtAdd, bbmd && filled);
    controls.SetEnabled(ctl::kBdtRemove, bbmd && controls.Selected(ctl::kBdtList) >= 0);
    const bool fdt = bbmd && controls.Checked(ctl::kFdtPresent);
    controls.SetEnabled(ctl::kFdtEntriesLabel, fdt);
    controls.SetEnabled(ctl::kFdtEntries, fdt);
}

// The flag is cleared in the working copy at once, not when the page is left, so the Foreign
// Device page shows it cleared the next time it is filled. Unchecking the box does not bring the
// flag back.
void OnBbmdClicked(BipPort& working, Controls& controls) {
    if (controls.Checked(ctl::kBbmd))
        working.foreign_device = false;
    BbmdEnableRule(controls);
}

void OnBdtAdd(Controls& controls, plxprompt::MessageBox& box) {
    // The texts are cut before they are checked and compared, so the row that was judged is
    // exactly the row that is stored.
    const BdtEntry entry{Cut(controls.Text(ctl::kIp), kIpTextLength),
                         Cut(controls.Text(ctl::kUdp), kUdpTextLength),
                         Cut(controls.Text(ctl::kBdtMask), kIpTextLength)};
    std::vector<Row> rows = controls.Rows(ctl::kBdtList);
    const Row row{{entry.ip, entry.udp, entry.subnet}};
    if (!entry.IsValid()) {
        ShowStop(box, kMessageBdtEntryInvalid);
        return;
    }
    if (std::find(rows.begin(), rows.end(), row) != rows.end()) {
        ShowStop(box, kMessageBdtEntryExists);
        return;
    }
    // The selection is read before SetRows replaces the rows and is set again afterwards. If the
    // list was empty there is no earlier selection to restore, so the new row 0 is selected.
    const int selected = controls.Selected(ctl::kBdtList);
    rows.push_back(row);
    controls.SetRows(ctl::kBdtList, rows);
    controls.Select(ctl::kBdtList, rows.size() == 1 ? 0 : selected);
    BbmdEnableRule(controls);
}

void OnBdtRemove(Controls& controls) {
    std::vector<Row> rows = controls.Rows(ctl::kBdtList);
    const int selected = controls.Selected(ctl::kBdtList);
    // Both ends are checked, because a negative or stale index would make the erase below
    // undefined.
    if (selected < 0 || static_cast<size_t>(selected) >= rows.size())
        return;
    rows.erase(rows.begin() + selected);
    controls.SetRows(ctl::kBdtList, rows);
    // The selection stays at the same position or moves up to the new last row. Removing row 2 of
    // rows 0..2 leaves two rows, and min(2, 1) selects row 1.
    if (!rows.empty())
        controls.Select(ctl::kBdtList, std::min(selected, static_cast<int>(rows.size()) - 1));
    BbmdEnableRule(controls);
}

void OnBdtSelected(Controls& controls) {
    const int selected = controls.Selected(ctl::kBdtList);
    const std::vector<Row> rows = controls.Rows(ctl::kBdtList);
    // Without a valid selection the edits keep their texts, so an entry being typed is not wiped.
    if (selected < 0 || static_cast<size_t>(selected) >= rows.size())
        return;
    const Row& row = rows[static_cast<size_t>(selected)];
    controls.SetText(ctl::kIp, row.cells.at(0));
    controls.SetText(ctl::kUdp, row.cells.at(1));
    controls.SetText(ctl::kBdtMask, row.cells.at(2));
}

// The BBMD role is taken from the working copy, because its box sits on another page. That page
// has been merged by the time this one is filled. The kPermanentFd box stays disabled in either
// case.
void ForeignDeviceEnableRule(const BipPort& working, Controls& controls) {
    const bool page = !working.bbmd;
    controls.SetEnabled(ctl::kForeignDevice, page);
    controls.SetEnabled(ctl::kPermanentFd, false);
    const bool remote = page && controls.Checked(ctl::kForeignDevice);
    for (uint32_t id : kRemoteControls)
        controls.SetEnabled(id, remote);
}

} // namespace plxcfg
