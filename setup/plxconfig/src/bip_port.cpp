// The BACnet/IP port: its address, its BBMD table and its registration as a
// foreign device.
#include "port.h"

#include <algorithm>
#include <arpa/inet.h>

#include "port_values.h"
#include "switch_text.h"

namespace plxcfg {

namespace {

// Holds the data of a BACnet/IP port, moves it to and from the registry and decides whether it is
// valid or the same as another port. Assign and Validate touch only the parts whose flag is set,
// so an object built from one page can be merged into a full port. Save and Load mirror each
// other: the address and UDP port lie in the entry itself, the rest of this class's values in its
// "Bip" subkey. An ip of 0 stands for the default address, which is asked of the host where it is
// needed. Addresses are kept in network byte order.
constexpr uint32_t kControlIp = 530;
constexpr uint32_t kControlFdBbmdPort = 531;
constexpr uint32_t kControlFdtEntries = 536;
constexpr uint32_t kControlBdt = 537;
constexpr uint32_t kControlMask = 538;
constexpr uint32_t kControlFdBbmdIp = 539;

constexpr size_t kIpTextSize = 24;
constexpr size_t kSwitchTextSize = 12;
constexpr size_t kBdtEntryTextSize = 80;
constexpr int32_t kDefaultMaxFdtEntries = 16;
constexpr uint16_t kDefaultTimeToLive = 1800;
// More than a Read-Broadcast-Distribution-Table-Ack can carry (10 octets an
// entry in at most 1497): a count beyond it is not a table.
constexpr int32_t kMaxBdtEntries = 149;

std::string udp_switch(uint16_t udp) {
    return "/UDP:" + Decimal(udp);
}

std::string bdt_entry_name(size_t i) {
    return "Bdt_Entry" + Decimal(i);
}

// The mask of the address class: A 255.0.0.0, B 255.255.0.0, C
// 255.255.255.0, anything else 255.255.255.255.
uint32_t class_mask(uint32_t address) {
    const uint8_t first = static_cast<uint8_t>(ntohl(address) >> 24);
    if ((first & 0x80) == 0)
        return htonl(0xFF000000u);
    if ((first & 0xC0) == 0x80)
        return htonl(0xFFFF0000u);
    if ((first & 0xE0) == 0xC0)
        return htonl(0xFFFFFF00u);
    return htonl(0xFFFFFFFFu);
}

} // namespace

std::unique_ptr<BipPort> BipPort::NewPort(const HostResources& host) {
    auto port = std::make_unique<BipPort>();
    port->subnet_mask = port->DerivedMask(host);
    return port;
}

// Serves as the starting mask of a new port and as the stand-by when the registry holds no mask.
uint32_t BipPort::DerivedMask(const HostResources& host) const {
    return class_mask(ip != 0 ? ip : DefaultAddress(host));
}

// Sets ip, ip_text, udp and switch_text together so that they agree. The text is kept even if it
// is no address.
void BipPort::SetAddress(const std::string& ip_field, const std::string& udp_text) {
    if (ip_field == kDefaultIp) {
        ip = 0;
    } else {
        // A text that is no address can never be one of the computer's.
        ip = ParseDotted(ip_field).value_or(kBroadcast);
    }
    ip_text = ip_field.substr(0, kIpTextSize - 1);
    const int64_t n = ScanNumber(udp_text).value_or(0);
    // A number outside 1..kMaxUdp becomes 0 instead of being cut to 16 bits, which would yield
    // some other port.
    udp = n >= 1 && n <= kMaxUdp ? static_cast<uint16_t>(n) : 0;
    switch_text = udp_switch(udp);
}

// A port of another kind is ignored. Each part is copied only if both sides carry it, so merging
// one page leaves the values of the others alone. The base class's values travel with the port
// part.
void BipPort::Assign(const Port& other) {
    const auto* o = dynamic_cast<const BipPort*>(&other);
    if (o == nullptr)
        return;
    if (has_port_part && o->has_port_part) {
        PortWithDnet::Assign(other);
        ip = o->ip;
        udp = o->udp;
        ip_text = o->ip_text;
        switch_text = o->switch_text;
        subnet_mask = o->subnet_mask;
    }
    if (has_bbmd_part && o->has_bbmd_part) {
        bbmd = o->bbmd;
        two_hops = o->two_hops;
        bdt = o->bdt;
        fdt_present = o->fdt_present;
        max_fdt_entries = o->max_fdt_entries;
    }
    if (has_fd_part && o->has_fd_part) {
        foreign_device = o->foreign_device;
        fd_bbmd_ip = o->fd_bbmd_ip;
        fd_bbmd_udp = o->fd_bbmd_udp;
        fd_time_to_live = o->fd_time_to_live;
    }
}

bool BipPort::IsSame(const Port& other, const HostResources& host) const {
    if (!has_port_part)
        return false;
    if (PortWithDnet::IsSame(other, host))
        return true;
    const auto* o = dynamic_cast<const BipPort*>(&other);
    if (o == nullptr || !o->has_port_part || o->udp != udp)
        return false;
    const uint32_t first = DefaultAddress(host);
    return (ip != 0 ? ip : first) == (o->ip != 0 ? o->ip : first);
}

bool BipPort::Save(RegWriteKey& entry) const {
    // The default address is stored as an empty text, which Load turns back into kDefaultIp. The
    // chain stops at the first write that fails; values written before it are not taken back.
    if (!PortWithDnet::Save(entry) ||
        !entry.WriteString("Nic", ip_text == kDefaultIp ? "" : ip_text) ||
        !entry.WriteString("Secondary_Info", udp_switch(udp)))
        return false;
    RegWriteKey bip;
    return bip.CreateForWrite(entry, "Bip") && SaveBip(bip);
}

bool BipPort::SaveBip(RegWriteKey& bip) const {
    if (has_bbmd_part) {
        if (!bip.WriteBool("Bbmd", bbmd) || !bip.WriteBool("Two_Hops", two_hops) ||
            !bip.WriteDword("Num_Bdt_Entries", static_cast<uint32_t>(bdt.size())))
            return false;
        // Entries are numbered from Bdt_Entry0. Load reads no further than the stored count, so
        // values under higher numbers from a longer table would be ignored.
        for (size_t i = 0; i < bdt.size(); ++i)
            if (!bip.WriteString(bdt_entry_name(i), bdt[i].Text()))
                return false;
        // The mask counts as port data in Assign and Validate, yet it is written here along with
        // the BBMD values.
        if (!bip.WriteString("This_Subnet_Mask", DottedText(subnet_mask)) ||
            !bip.WriteBool("Fdt_Present", fdt_present) ||
            !bip.WriteDword("Max_Fdt_Entries", static_cast<uint32_t>(max_fdt_entries)))
            return false;
    }
    if (has_fd_part) {
        if (!bip.WriteBool("Foreign_Device", foreign_device) ||
            !bip.WriteString("Fd_Bbmd_Ip", DottedText(fd_bbmd_ip)) ||
            !bip.WriteDword("Fd_Bbmd_Udp", fd_bbmd_udp) ||
            !bip.WriteDword("Fd_Time_To_Live", fd_time_to_live))
            return false;
    }
    return true;
}

void BipPort::Load(const RegReadKey& entry, const HostResources& host) {
    PortWithDnet::Load(entry, host);
    std::string ip_field = entry.ReadString("Nic", kIpTextSize, kDefaultIp);
    if (ip_field.empty())
        ip_field = kDefaultIp;
    const std::string secondary =
        entry.ReadString("Secondary_Info", kMaxTextLength + 1, "/UDP:0xBAC0");
    int32_t number = GetSwitchNumber(secondary, "UDP", kDefaultUdp);
    // Numbers out of range are moved into it, since SetAddress would turn them into 0: a stored 0
    // becomes 1, while -1 and 70000 both become kMaxUdp.
    if (number == 0)
        number = 1;
    if (number < 0 || number > kMaxUdp)
        number = kMaxUdp;
    SetAddress(ip_field, Decimal(static_cast<uint32_t>(number)));
    // Keeps at most 11 characters; the longest text possible here, "/UDP:65535", has 10.
    switch_text = switch_text.substr(0, kSwitchTextSize - 1);

    RegReadKey bip;
    bip.OpenForRead(entry, "Bip");
    LoadBbmd(bip);
    LoadForeignDevice(bip);
    const std::string mask = bip.ReadString("This_Subnet_Mask", kIpTextSize, "");
    // Has to follow SetAddress, because DerivedMask works from ip. Only a missing mask is derived;
    // one that is present but does not parse becomes 0, so that Validate reports it instead of a
    // guess replacing it.
    subnet_mask = mask.empty() ? DerivedMask(host) : ParseDotted(mask).value_or(0);
}

void BipPort::LoadBbmd(const RegReadKey& bip) {
    bbmd = bip.ReadBool("Bbmd", false);
    two_hops = bip.ReadBool("Two_Hops", true);
    // The count is made signed before it is limited: 0xFFFFFFFF turns into -1 and gives no
    // entries, and 200 gives 149. This bounds the loop below whatever the registry holds.
    const int32_t count =
        std::clamp(static_cast<int32_t>(bip.ReadDword("Num_Bdt_Entries", 0)), 0, kMaxBdtEntries);
    // Loading into a port that already has a table replaces the table instead of adding to it.
    bdt.clear();
    for (int32_t i = 0; i < count; ++i)
        bdt.push_back(BdtEntry::FromText(
            bip.ReadString(bdt_entry_name(static_cast<size_t>(i)), kBdtEntryTextSize, "")));
    fdt_present = bip.ReadBool("Fdt_Present", false);
    max_fdt_entries = static_cast<int32_t>(bip.ReadDword("Max_Fdt_Entries", kDefaultMaxFdtEntries));
}

void BipPort::LoadForeignDevice(const RegReadKey& bip) {
    foreign_device = bip.ReadBool("Foreign_Device", false);
    fd_bbmd_ip = ParseDotted(bip.ReadString("Fd_Bbmd_Ip", kIpTextSize, "")).value_or(0);
    fd_bbmd_udp = bip.ReadWord("Fd_Bbmd_Udp", kDefaultUdp);
    fd_time_to_live = bip.ReadWord("Fd_Time_To_Live", kDefaultTimeToLive);
}

// Only the parts the port carries are checked: a page of the B/IP sheet
// checks its own part alone.
std::optional<Problem> BipPort::Validate(const HostResources& host) const {
    if (has_port_part) {
        if (auto problem = PortWithDnet::Validate(host))
            return problem;
        const std::vector<uint32_t> mine = host.Ipv4Addresses();
        // The default is exempt, as it names no particular address. Any other choice must be an
        // address the computer has now, so one that was removed since the port was saved is
        // refused.
        if (ip_text != kDefaultIp && std::find(mine.begin(), mine.end(), ip) == mine.end())
            return Problem{kControlIp, kMessageInvalidField};
        if (subnet_mask == 0)
            return Problem{kControlMask, kMessageInvalidField};
    }
    // The table is judged only while the port is a BBMD; bad entries in a table that is switched
    // off do not block the port.
    if (has_bbmd_part && bbmd) {
        if (!std::all_of(bdt.begin(), bdt.end(), [](const BdtEntry& e) { return e.IsValid(); }))
            return Problem{kControlBdt, kMessageBdtEntryInvalid};
        // Each entry is searched for among those before it, and find returns the end of that
        // range, which is the entry's own position, if there is none. In A, B, A the third entry
        // finds the first and is reported.
        for (auto it = bdt.begin(); it != bdt.end(); ++it)
            if (std::find(bdt.begin(), it, *it) != it)
                return Problem{kControlBdt, kMessageBdtEntriesEqual};
        if (fdt_present && max_fdt_entries < 1)
            return Problem{kControlFdtEntries, kMessageInvalidField};
    }
    if (has_fd_part && foreign_device) {
        if (fd_bbmd_ip == 0 || fd_bbmd_ip == kBroadcast)
            return Problem{kControlFdBbmdIp, kMessageInvalidField};
        if (fd_bbmd_udp == 0)
            return Problem{kControlFdBbmdPort, kMessageInvalidField};
    }
    return std::nullopt;
}

} // namespace plxcfg
