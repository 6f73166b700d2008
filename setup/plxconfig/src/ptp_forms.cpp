// The point-to-point and P/HTTP dialogs: their fields and the commands of
// their lists.
#include "control_ids.h"
#include "port_forms.h"
#include "port_values.h"
#include "switch_text.h"

namespace plxcfg {

namespace {

// Moves values between port objects and dialog controls and keeps the buttons in step with what
// the user types and selects. A fill function writes a port into the controls and sets the first
// state of the buttons; the handlers then react to edits and clicks; a read function finally
// builds a new port from the controls. Reading does not report errors: numbers that can't be used
// become 0, and judging the result is left to the port's own check. The lists for networks and
// incoming passwords share one table and one set of helpers.
constexpr size_t kNetworkTextLength = 6;

struct ListButtons {
    uint32_t list;
    uint32_t add;
    uint32_t remove;
    size_t max_length;
    bool masked; // the entries are passwords: the field is emptied once added
};

// The order matters: the fill functions take the networks as entry 0 and the passwords as entry 1.
constexpr ListButtons kLists[] = {
    {ctl::kNetworks, ctl::kNetworkAdd, ctl::kNetworkRemove, kNetworkTextLength, false},
    {ctl::kInPasswords, ctl::kInPasswordAdd, ctl::kInPasswordRemove, kMaxPasswordLength, true},
};

// Finds the table entry from any of its three ids, since text changes arrive with the id of the
// list and clicks with the id of a button. Null means the id belongs to no list, and callers then
// do nothing.
const ListButtons* ListOf(uint32_t id) {
    for (const ListButtons& l : kLists)
        if (id == l.list || id == l.add || id == l.remove)
            return &l;
    return nullptr;
}

// Starts a list with an empty field. Add is therefore off until OnPtpTextChanged sees text, and
// Remove is on only when there is an entry to take out.
void FillList(const ListButtons& l, const std::vector<std::string>& entries, Controls& controls) {
    controls.SetItems(l.list, entries);
    controls.SetText(l.list, "");
    controls.SetEnabled(l.add, false);
    controls.SetEnabled(l.remove, !entries.empty());
}

std::vector<std::string> DnetTexts(const std::optional<std::vector<uint16_t>>& dnets) {
    std::vector<std::string> texts;
    // A port without a network list is shown like one with an empty list. The vector from value_or
    // is a temporary that the loop keeps alive until it ends.
    for (uint16_t dnet : dnets.value_or(std::vector<uint16_t>{}))
        texts.push_back(Decimal(dnet));
    return texts;
}

// Every entry converted with "%i"; one outside 1..65534 becomes 0, which the
// port's check refuses.
std::vector<uint16_t> DnetsOf(const std::vector<std::string>& texts) {
    std::vector<uint16_t> dnets;
    for (const std::string& text : texts) {
        // The range is tested on the 64-bit value before narrowing. Cast first, 65537 would turn
        // into 1 and pass as a valid network; this way it becomes 0.
        const int64_t value = ScanNumber(text).value_or(0);
        dnets.push_back(value < 1 || value > kMaxNetwork ? 0 : static_cast<uint16_t>(value));
    }
    return dnets;
}

// Text that gives no number counts as 0, which is itself a permitted index, so such text does not
// make the port invalid.
uint32_t PerformanceOf(const Controls& controls) {
    return static_cast<uint32_t>(UnsignedOf(controls.Text(ctl::kPerformance)).value_or(0));
}

// Appends the field's text to a copy of the entries and writes the whole list back. Duplicates are
// not looked for, so adding the same text twice gives two entries.
void AddListEntry(const ListButtons& l, Controls& controls) {
    std::vector<std::string> items = controls.Items(l.list);
    items.push_back(Cut(controls.Text(l.list), l.max_length));
    controls.SetItems(l.list, items);
    // The new entry is the last one: with three entries after the append, index 2 is selected.
    controls.Select(l.list, static_cast<int>(items.size()) - 1);
    // Clearing comes after Select, because selecting an entry of an editable combo box can put its
    // text back into the field. With the field empty, Add has to be turned off as well.
    if (l.masked) {
        controls.SetText(l.list, "");
        controls.SetEnabled(l.add, false);
    }
    controls.SetEnabled(l.remove, true);
}

void RemoveEntry(const ListButtons& l, Controls& controls) {
    std::vector<std::string> items = controls.Items(l.list);
    const int selected = controls.Selected(l.list);
    // No selection, or one beyond the end, leaves the list and its buttons untouched.
    if (selected < 0 || static_cast<size_t>(selected) >= items.size())
        return;
    items.erase(items.begin() + selected);
    controls.SetItems(l.list, items);
    controls.SetText(l.list, "");
    // The selection stays at the same position, or moves to the new last entry when the last was
    // removed. With three entries, removing index 2 selects min(2, 1) = 1, while removing index 0
    // selects the entry that moved up to 0.
    if (!items.empty())
        controls.Select(l.list, std::min(selected, static_cast<int>(items.size()) - 1));
    // Select may have shown the neighbouring password in the field, so it is emptied a second
    // time.
    if (l.masked)
        controls.SetText(l.list, "");
    controls.SetEnabled(l.remove, !items.empty());
}

} // namespace

void FillPtpDialog(const PtpPort& port, Controls& controls, const HostResources& host) {
    controls.SetChecked(ctl::kPermanent, port.permanent);
    controls.SetText(ctl::kPerformance, Decimal(port.performance));
    const std::vector<std::string> lines = host.SerialPorts();
    controls.SetItems(ctl::kComPort, lines);
    bool found = false;
    // Stops at the first line whose name matches the port's. If the port's line is not present on
    // this host, nothing is selected here and the settings button stays off until the user picks a
    // line.
    for (size_t i = 0; i < lines.size() && !found; ++i)
        if (lines[i] == port.com_port) {
            controls.Select(ctl::kComPort, static_cast<int>(i));
            found = true;
        }
    controls.SetEnabled(ctl::kComSettings, found);
    // The field gets the bare mode value taken out of the switch text. ReadPtpDialog wraps it in a
    // switch again, so the two must change together.
    controls.SetText(ctl::kMode, port.Mode());
    controls.SetChecked(ctl::kModem, port.modem);
    controls.SetEnabled(ctl::kDial, port.modem);
    controls.SetText(ctl::kDialText, port.dial_text);
    FillList(kLists[0], DnetTexts(port.dnets), controls);
    FillList(kLists[1], port.in_passwords, controls);
    controls.SetText(ctl::kOutPassword, port.password);
}

// Builds a fresh port from the controls without judging it. The port id is not read here, and the
// dial text is taken even when the modem box is clear, so switching the modem off does not discard
// it.
std::unique_ptr<PtpPort> ReadPtpDialog(const Controls& controls) {
    auto port = std::make_unique<PtpPort>();
    port->permanent = controls.Checked(ctl::kPermanent);
    port->performance = PerformanceOf(controls);
    port->com_port = Cut(controls.Text(ctl::kComPort), kMaxTextLength);
    port->mode_text = "/MODE:" + Quoted(controls.Text(ctl::kMode));
    port->modem = controls.Checked(ctl::kModem);
    port->dial_text = controls.Text(ctl::kDialText);
    port->dnets = DnetsOf(controls.Items(ctl::kNetworks));
    port->in_passwords = controls.Items(ctl::kInPasswords);
    // Never cut: a password too long for the service is refused by the check.
    port->password = controls.Text(ctl::kOutPassword);
    return port;
}

void OnPtpTextChanged(uint32_t id, Controls& controls) {
    if (id == ctl::kComPort) {
        // This branch only ever turns the button on. An empty text leaves the state as it was.
        if (!controls.Text(ctl::kComPort).empty())
            controls.SetEnabled(ctl::kComSettings, true);
        return;
    }
    if (const ListButtons* l = ListOf(id))
        controls.SetEnabled(l->add, !controls.Text(l->list).empty());
}

// Handles the modem box and the list buttons through one entry point. The id of a list itself
// matches neither button and has no effect.
void OnListCommand(uint32_t id, Controls& controls) {
    if (id == ctl::kModem) {
        controls.SetEnabled(ctl::kDial, controls.Checked(ctl::kModem));
        return;
    }
    const ListButtons* l = ListOf(id);
    if (l == nullptr)
        return;
    if (id == l->add)
        AddListEntry(*l, controls);
    else if (id == l->remove)
        RemoveEntry(*l, controls);
}

void FillPhttpDialog(const PhttpPtpPort& port, Controls& controls) {
    controls.SetChecked(ctl::kServer, port.server);
    controls.SetChecked(ctl::kClient, !port.server);
    controls.SetText(ctl::kClientId, Decimal(port.identifier));
    controls.SetText(ctl::kServerPort, std::to_string(port.tcp_port));
    controls.SetText(ctl::kServerHost, port.host);
    controls.SetText(ctl::kProxyPort, Decimal(port.proxy_port));
    controls.SetText(ctl::kProxyHost, port.proxy_host);
    controls.SetChecked(ctl::kPermanent, port.permanent);
    controls.SetText(ctl::kPerformance, Decimal(port.performance));
    FillList(kLists[0], DnetTexts(port.dnets), controls);
    // Has to follow the setting of the client button, which it reads to decide on the proxy
    // fields.
    OnPhttpSide(controls);
}

std::unique_ptr<PhttpPtpPort> ReadPhttpDialog(const Controls& controls) {
    auto port = std::make_unique<PhttpPtpPort>();
    port->permanent = controls.Checked(ctl::kPermanent);
    port->performance = PerformanceOf(controls);
    port->dnets = DnetsOf(controls.Items(ctl::kNetworks));
    port->server = controls.Checked(ctl::kServer);
    port->identifier = static_cast<uint32_t>(UnsignedOf(controls.Text(ctl::kClientId)).value_or(0));
    port->tcp_port = static_cast<int32_t>(UnsignedOf(controls.Text(ctl::kServerPort)).value_or(0));
    port->proxy_port =
        static_cast<uint32_t>(UnsignedOf(controls.Text(ctl::kProxyPort)).value_or(0));
    port->host = Cut(controls.Text(ctl::kServerHost), kMaxTextLength);
    port->proxy_host = Cut(controls.Text(ctl::kProxyHost), kMaxTextLength);
    // Called last, once the fields above hold the values from the dialog, so that the text can't
    // be built from defaults.
    port->BuildParameterText();
    return port;
}

// Only the client side can edit the proxy fields. On the server side they are disabled but keep
// their text, and ReadPhttpDialog still reads it.
void OnPhttpSide(Controls& controls) {
    const bool client = controls.Checked(ctl::kClient);
    controls.SetEnabled(ctl::kProxyHost, client);
    controls.SetEnabled(ctl::kProxyPort, client);
}

} // namespace plxcfg
