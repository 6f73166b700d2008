// What every port and every port with a network number share.
#include "port.h"

#include "port_dialogs.h"
#include "port_values.h"

namespace plxcfg {

namespace {

constexpr uint32_t kControlPortId = 510;
constexpr uint32_t kControlDnet = 512;

// The dialog resource of each kind, in the order of PortKind; the B/IP port
// is a sheet whose first page is 502.
constexpr uint32_t kDialogIds[] = {500, 501, 502, 505, 508, 506};

// Not owned here: whoever registers the object must keep it alive while ports may use it, or
// register nullptr first.
PortDialogs* g_dialogs = nullptr;

} // namespace

PortDialogs* Dialogs() {
    return g_dialogs;
}

void SetDialogs(PortDialogs* dialogs) {
    g_dialogs = dialogs;
}

// The label and origin stay with the target, so a port that takes over edited values keeps its tie
// to its entry in the store.
void Port::Assign(const Port& other) {
    port_id = other.port_id;
    attached = other.attached;
}

bool Port::IsSame(const Port& other, const HostResources&) const {
    return port_id == other.port_id;
}

std::string Port::GetPortIdText() const {
    return Decimal(port_id);
}

std::string Port::GetAttachedText() const {
    return attached ? "Yes" : "No";
}

// Port 7 without a label shows as "{7}".
std::string Port::GetLabelText() const {
    return label.empty() ? "{" + Decimal(port_id) + "}" : label;
}

bool Port::Save(RegWriteKey& entry) const {
    return entry.WriteDword("Type", GetType()) && entry.WriteDword("Protocol", GetProtocol()) &&
           entry.WriteDword("Port", port_id) && entry.WriteDword("Connected", attached ? 1 : 0);
}

void Port::Load(const RegReadKey& entry, const HostResources&) {
    // An entry without a port number loads as 0, which Validate then refuses.
    port_id = entry.ReadByte("Port", 0);
    attached = entry.ReadBool("Connected", true);
    label = entry.ReadString("Label", kMaxTextLength + 1, "");
}

// Validate is virtual, so this applies the rules of the actual kind and not just the port id
// check.
bool Port::IsValid(const HostResources& host) const {
    return !Validate(host).has_value();
}

std::optional<Problem> Port::Validate(const HostResources&) const {
    if (port_id == 0)
        return Problem{kControlPortId, kMessageInvalidField};
    return std::nullopt;
}

// Without registered dialogs the result is false, which a caller cannot tell from a cancelled
// dialog.
bool Port::Edit(QWidget* parent) {
    return g_dialogs != nullptr && g_dialogs->Edit(*this, parent);
}

std::unique_ptr<Port> Port::CreateFromDialog(QWidget* dialog) const {
    return g_dialogs != nullptr ? g_dialogs->CreateFromDialog(*this, dialog) : nullptr;
}

void Port::FillDialog(QWidget* dialog) const {
    if (g_dialogs != nullptr)
        g_dialogs->FillDialog(*this, dialog);
}

// The kind's numeric value indexes the table, so Phttp (4) gives 508 and Arcnet (5) gives 506. A
// new kind needs its own table entry, or this reads past the end.
uint32_t Port::GetDialogId() const {
    return kDialogIds[static_cast<uint32_t>(GetKind())];
}

void PortWithDnet::Assign(const Port& other) {
    Port::Assign(other);
    // The cast accepts any kind with a network number, so a virtual port's number can pass to an
    // Ethernet port.
    if (const auto* o = dynamic_cast<const PortWithDnet*>(&other))
        dnet = o->dnet;
}

// Network numbers are compared across kinds: an Ethernet port and a virtual port both on network 5
// are duplicates although their port ids differ. Two unset numbers, both 0, also match.
bool PortWithDnet::IsSame(const Port& other, const HostResources& host) const {
    const auto* o = dynamic_cast<const PortWithDnet*>(&other);
    return Port::IsSame(other, host) || (o != nullptr && o->dnet == dnet);
}

std::string PortWithDnet::GetDnetText() const {
    return Decimal(dnet);
}

bool PortWithDnet::Save(RegWriteKey& entry) const {
    return entry.WriteDword("Dnet", dnet) && Port::Save(entry);
}

void PortWithDnet::Load(const RegReadKey& entry, const HostResources& host) {
    Port::Load(entry, host);
    dnet = entry.ReadWord("Dnet", 0);
}

std::optional<Problem> PortWithDnet::Validate(const HostResources& host) const {
    if (auto problem = Port::Validate(host))
        return problem;
    // The port id is checked first, so its problem is the one reported when both fields are wrong.
    if (dnet < 1 || dnet > kMaxNetwork)
        return Problem{kControlDnet, kMessageInvalidField};
    return std::nullopt;
}

} // namespace plxcfg
