// The point-to-point port: a serial line, direct or through a modem.
#include "port.h"

#include <algorithm>

#include "dl_line_mode.h"
#include "port_values.h"
#include "switch_text.h"

namespace plxcfg {

namespace {

// Holds the settings of a serial port and moves them between memory and the stored entry. Most
// settings have a value of their own, but the mode, the modem flag and the dial options are packed
// into one switch text, which SecondaryInfo joins and ReadSecondaryInfo takes apart. Incoming
// passwords go into a subkey as a string list. Validate stops at the first problem and returns the
// control it concerns together with a message.
constexpr uint32_t kControlComPort = 560;
constexpr uint32_t kControlMode = 561;
constexpr uint32_t kControlInPasswords = 565;
constexpr uint32_t kControlOutPassword = 568;

// Used for a new port when the host lists no serial lines, and for a stored entry that names no
// device. Validate still demands that the host lists it.
constexpr const char* kFallbackDevice = "/dev/ttyS0";
// Passwords are read whole, so that one too long is refused, never cut.
constexpr size_t kWhole = std::string::npos;

// Rewrites the dial switches in a fixed order and fills in missing numbers. A text with only
// /retries:3 gives " /retries:3 /interval:0 /rings:1"; phones and the two modem strings are left
// out when they are not found.
std::string dial_text_of(const std::string& text) {
    std::string dial, value;
    if (GetSwitchString(text, "phones", value, kTextSize, ""))
        dial = "/phones:" + Quoted(value);
    dial += " /retries:" + std::to_string(GetSwitchNumber(text, "retries", 1));
    // The cast makes a negative interval come out as a large positive number.
    dial += " /interval:" + Decimal(static_cast<uint32_t>(GetSwitchNumber(text, "interval", 0)));
    dial += " /rings:" + Decimal(static_cast<uint32_t>(GetSwitchNumber(text, "rings", 1)));
    if (GetSwitchString(text, "initstr", value, kTextSize, ""))
        dial += " /initstr:" + Quoted(value);
    if (GetSwitchString(text, "dialstr", value, kTextSize, ""))
        dial += " /dialstr:" + Quoted(value);
    return dial;
}

} // namespace

std::unique_ptr<PtpPort> PtpPort::NewPort(const HostResources& host) {
    auto port = std::make_unique<PtpPort>();
    const std::vector<std::string> lines = host.SerialPorts();
    port->com_port = lines.empty() ? kFallbackDevice : lines.front();
    return port;
}

// Copies the common part from any port. The serial settings follow only when the other port is a
// PtpPort, otherwise they stay as they are.
void PtpPort::Assign(const Port& other) {
    Port::Assign(other);
    const auto* o = dynamic_cast<const PtpPort*>(&other);
    if (o == nullptr)
        return;
    permanent = o->permanent;
    performance = o->performance;
    com_port = o->com_port;
    mode_text = o->mode_text;
    modem = o->modem;
    dial_text = o->dial_text;
    dnets = o->dnets;
    in_passwords = o->in_passwords;
    password = o->password;
}

// Two ports also count as the same when both use one serial line, whatever their other settings,
// because the device name identifies the port.
bool PtpPort::IsSame(const Port& other, const HostResources& host) const {
    const auto* o = dynamic_cast<const PtpPort*>(&other);
    return Port::IsSame(other, host) || (o != nullptr && o->com_port == com_port);
}

// The dial text is written even without a modem, so it survives a save and a load while the modem
// is switched off.
std::string PtpPort::SecondaryInfo() const {
    return mode_text + (modem ? " /modem " : " ") + dial_text;
}

std::string PtpPort::Mode() const {
    std::string mode;
    GetSwitchString(mode_text, "mode", mode, kTextSize, kDefaultMode);
    return mode;
}

// Normalizes the stored text on the way in: a missing mode is read with the default given, and the
// dial part is rebuilt by dial_text_of.
void PtpPort::ReadSecondaryInfo(const std::string& text) {
    std::string mode;
    GetSwitchString(text, "mode", mode, kTextSize, kDefaultMode);
    mode_text = "/mode:" + Quoted(mode);
    modem = HasSwitch(text, "modem");
    dial_text = dial_text_of(text);
}

bool PtpPort::Save(RegWriteKey& entry) const {
    std::vector<std::string> incoming(in_passwords.begin(), in_passwords.end());
    RegWriteKey ptp;
    // The chain stops at the first write that fails and returns false. Values written before that
    // point are not taken back.
    return Port::Save(entry) && entry.WriteBool("Ptp_Permanent", permanent) &&
           entry.WriteDword("Ptp_Performance", performance) && entry.WriteString("Nic", com_port) &&
           WriteDnets(entry, dnets) && ptp.CreateForWrite(entry, "PTP") &&
           ptp.WriteMultiString("In_Passwords", incoming) &&
           entry.WriteString("Ptp_Password", password) &&
           entry.WriteString("Secondary_Info", SecondaryInfo());
}

void PtpPort::Load(const RegReadKey& entry, const HostResources& host) {
    Port::Load(entry, host);
    permanent = entry.ReadBool("Ptp_Permanent", false);
    performance = entry.ReadDword("Ptp_Performance", kMaxPerformance);
    com_port = entry.ReadString("Nic", kTextSize, kFallbackDevice);
    dnets = ReadDnets(entry);
    RegReadKey ptp;
    // The result can be ignored: if the subkey is missing, the key stays closed and the read below
    // gives the empty default.
    ptp.OpenForRead(entry, "PTP");
    const std::string incoming = ptp.ReadMultiString("In_Passwords", "");
    in_passwords.clear();
    // Splits a list of strings that each end in NUL, up to the empty string that closes it. For
    // "ab", NUL, "cd", NUL, NUL the steps are 0 to 2 for "ab", 3 to 5 for "cd", and at 6 the NUL
    // ends the loop.
    for (size_t at = 0; at < incoming.size() && incoming[at] != '\0';) {
        const size_t end = incoming.find('\0', at);
        in_passwords.push_back(incoming.substr(at, end - at));
        at = end + 1;
    }
    password = entry.ReadString("Ptp_Password", kWhole, "");
    ReadSecondaryInfo(entry.ReadString("Secondary_Info", kTextSize, ""));
}

// The common checks come first, then the fields of this port, so the user sees one problem at a
// time.
std::optional<Problem> PtpPort::Validate(const HostResources& host) const {
    if (auto problem = Port::Validate(host))
        return problem;
    if (performance > kMaxPerformance)
        return Problem{kControlPerformance, kMessageInvalidField};
    const std::vector<std::string> lines = host.SerialPorts();
    // Asks the host for its current lines, so a stored port can become invalid when its device is
    // gone.
    if (std::find(lines.begin(), lines.end(), com_port) == lines.end())
        return Problem{kControlComPort, kMessageInvalidField};
    comm::LineMode mode{};
    // Only the verdict of the parser counts here; the parsed mode is dropped.
    if (!comm::parse_mode(Mode().c_str(), &mode))
        return Problem{kControlMode, kMessageInvalidMode};
    if (!DnetsValid(dnets))
        return Problem{kControlNetworks, kMessageInvalidField};
    for (const std::string& p : in_passwords)
        if (p.size() > kMaxPasswordLength)
            return Problem{kControlInPasswords, kMessageInPasswordTooLong};
    if (password.size() > kMaxPasswordLength)
        return Problem{kControlOutPassword, kMessageOutPasswordTooLong};
    return std::nullopt;
}

} // namespace plxcfg
