// The broadcast distribution table of a BBMD port: its entries in memory and
// on the wire, the rules a new table must keep, and its registry form.
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

#include "bip_bbmd.h"
#include "bvll.h"

namespace bip {
namespace {

// Entries take three forms: BdtEntry in memory, 10 octets on the wire, and text records in the
// registry; addresses, ports and masks stay in network order except in the text. port->bdt holds
// peers only: parse_bdt and take_records leave this device's own entry out, and own_bdt_entry
// builds it anew from BipPort whenever put_table needs it. A new table goes through parse_bdt into
// a NewBdt and then to replace_bdt, which saves it before the port uses it. At start load_bdt
// fills the port from the registry instead.
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

// A peer needs an address that is neither 0.0.0.0 nor 255.255.255.255, a UDP
// port, and a mask: with mask 0 its forwarding address would be the global
// broadcast, flooding the BBMD's own wire, and the registry could not keep it.
bool valid(const BdtEntry& e) {
    return e.ip != 0 && e.ip != kAllOnes && e.udp != 0 && e.mask != 0;
}

BdtEntry get_bdt_entry(const uint8_t* at) {
    uint32_t ip, mask;
    uint16_t udp;
    bvll::get_address(at, &ip, &udp);
    // The mask is copied as it stands, in network order; memcpy is used because the octets need
    // not be aligned for a 32-bit read.
    std::memcpy(&mask, at + bvll::kAddressSize, 4);
    return make_bdt_entry(ip, udp, mask);
}

bool is_own(const BipPort* bip, const BdtEntry& e) {
    // Address and port must both match, so an entry with this IP address but another UDP port
    // counts as a peer.
    return e.ip == bip->own.sin_addr.s_addr && e.udp == bip->own.sin_port;
}

// The own entry's mask gives the two-hop setting: all ones, or the subnet mask.
bool own_mask(const BipPort* bip, uint32_t mask, uint8_t* twoHops) {
    // All ones is tested first, so on a port whose subnet mask is itself all ones the entry means
    // two-hop. A zero mask is refused even if the port's own mask is zero.
    if (mask == kAllOnes)
        *twoHops = 1;
    else if (mask == bip->mask && mask != 0)
        *twoHops = 0;
    else
        return false;
    return true;
}

// A dotted address of the registry form; "255.255.255.255" is the one text
// whose value is also inet_addr's failure.
bool read_address(const char* text, uint32_t* value) {
    *value = inet_addr(text);
    return *value != INADDR_NONE || std::strcmp(text, "255.255.255.255") == 0;
}

bool read_udp(const char* text, uint16_t* udp) {
    int value = 0;
    // %i also reads hexadecimal and octal text, so "0xBAC0" gives 47808 just as "47808" does.
    if (std::sscanf(text, "%i", &value) != 1 || value < 1 || value > 65534)
        return false;
    *udp = htons(static_cast<uint16_t>(value));
    return true;
}

void write_address(char* text, size_t size, uint32_t value) {
    // In host order the first octet is the highest: 0xC0A80105 prints as 192.168.1.5.
    const uint32_t host = ntohl(value);
    std::snprintf(text, size, "%u.%u.%u.%u", host >> 24, (host >> 16) & 0xFF, (host >> 8) & 0xFF,
                  host & 0xFF);
}

BDT_ENTRY to_registry(const BdtEntry& e) {
    BDT_ENTRY r{};
    write_address(r.Ip, sizeof r.Ip, e.ip);
    std::snprintf(r.Udp, sizeof r.Udp, "%u", ntohs(e.udp));
    write_address(r.Subnet, sizeof r.Subnet, e.mask);
    return r;
}

// The registry's records, the invalid ones and the own one skipped with a log
// line; false when memory is short.
bool take_records(BbmdPort* port, const BDT_ENTRY* records, int32_t count) {
    // There is room for every record, but bdtCount counts only those accepted, so skipped records
    // leave unused space at the end and no gaps.
    port->bdt = static_cast<BdtEntry*>(OSAAlloc(sizeof(BdtEntry) * static_cast<uint32_t>(count)));
    if (port->bdt == nullptr)
        return false;
    const char* label = port->dlPort->Label;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t ip, mask;
        uint16_t udp;
        if (!read_address(records[i].Ip, &ip) || !read_udp(records[i].Udp, &udp) ||
            !read_address(records[i].Subnet, &mask) || !valid(make_bdt_entry(ip, udp, mask))) {
            OSALogMessage(OSA_LOG_ERROR, "B/IP %s: Invalid BDT entry %d", label, i);
            continue;
        }
        const BdtEntry e = make_bdt_entry(ip, udp, mask);
        if (is_own(port->bip, e)) {
            OSALogMessage(OSA_LOG_WARNING,
                          "B/IP %s: BDT entry %d denotes this device; it is ignored", label, i);
            continue;
        }
        port->bdt[port->bdtCount++] = e;
    }
    return true;
}

} // namespace

BdtEntry make_bdt_entry(uint32_t ip, uint16_t udp, uint32_t mask) {
    BdtEntry e{ip, udp, mask, {}};
    e.forward.sin_family = AF_INET;
    e.forward.sin_port = udp;
    e.forward.sin_addr.s_addr = ip | ~mask;
    return e;
}

BdtEntry own_bdt_entry(const BipPort* bip) {
    // This is the reverse of own_mask: a table read from this port and written back unchanged
    // keeps its two-hop setting.
    return make_bdt_entry(bip->own.sin_addr.s_addr, bip->own.sin_port,
                          bip->twoHops ? kAllOnes : bip->mask);
}

void put_bdt_entry(uint8_t* at, const BdtEntry& e) {
    bvll::put_address(at, e.ip, e.udp);
    std::memcpy(at + bvll::kAddressSize, &e.mask, 4);
}

BdtCheck parse_bdt(const BipPort* bip, const uint8_t* octets, uint32_t count, NewBdt* table) {
    *table = NewBdt{nullptr, 0, 0};
    if (count == 0)
        return BdtCheck::kInvalid;
    // One slot stays spare in a valid table, as the own entry is checked but not stored. A table
    // of the own entry alone thus gives count 0 with entries still allocated.
    table->entries = static_cast<BdtEntry*>(OSAAlloc(sizeof(BdtEntry) * count));
    if (table->entries == nullptr)
        return BdtCheck::kNoMemory;
    bool ownSeen = false;
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const BdtEntry e = get_bdt_entry(octets + i * kBdtEntrySize);
        if (is_own(bip, e)) {
            // A second own entry fails even if it equals the first, so twoHops is set from one
            // entry only.
            ok = !ownSeen && own_mask(bip, e.mask, &table->twoHops);
            ownSeen = true;
        } else if ((ok = valid(e))) {
            table->entries[table->count++] = e;
        }
    }
    if (ok && ownSeen)
        return BdtCheck::kOk;
    // A refused table is freed and emptied here, so the caller has nothing to release.
    OSAFree(table->entries);
    *table = NewBdt{nullptr, 0, 0};
    return BdtCheck::kInvalid;
}

uint32_t load_bdt(BbmdPort* port) {
    port->bdt = nullptr;
    port->bdtCount = 0;
    int32_t count = 0;
    BDT_ENTRY* records = CfgReadBDT(port->entry, &count);
    if (count < 0)
        return DL_ST_REFUSED;
    if (count == 0)
        return DL_OK;
    // A positive count without records is reported like a failed allocation, as
    // DL_ST_NO_RESOURCES.
    const bool ok = records != nullptr && take_records(port, records, count);
    if (records != nullptr)
        OSAFree(records);
    return ok ? DL_OK : DL_ST_NO_RESOURCES;
}

bool replace_bdt(BbmdPort* port, NewBdt* table) {
    // A table without peers still gets one record, so the request is never for zero bytes and a
    // null pointer means that memory is short.
    auto* records = static_cast<BDT_ENTRY*>(
        OSAAlloc(sizeof(BDT_ENTRY) * (table->count > 0 ? table->count : 1)));
    bool saved = records != nullptr;
    for (uint32_t i = 0; saved && i < table->count; ++i)
        records[i] = to_registry(table->entries[i]);
    saved = saved && CfgWriteBDT(port->entry, records, static_cast<int32_t>(table->count)) &&
            CfgWritePortLong(port->entry, CFG_PORT_BIP_TWO_HOPS, table->twoHops);
    if (records != nullptr)
        OSAFree(records);
    if (!saved) {
        OSALogLimited(OSA_LOG_ERROR, "B/IP %s: cannot save the broadcast distribution table",
                      port->dlPort->Label);
        OSAFree(table->entries);
        return false;
    }
    // The old table goes only after both registry writes have succeeded, so a refusal leaves the
    // port working with it. From here the port owns table->entries.
    free_bdt(port);
    port->bdt = table->entries;
    port->bdtCount = table->count;
    // own_bdt_entry reads this setting, so the next put_table shows the new mask for the own
    // entry.
    port->bip->twoHops = table->twoHops;
    return true;
}

void free_bdt(BbmdPort* port) {
    if (port->bdt != nullptr)
        OSAFree(port->bdt);
    // Clearing both lets free_bdt be called again and keeps loops over bdtCount off the freed
    // memory.
    port->bdt = nullptr;
    port->bdtCount = 0;
}

uint32_t put_table(const BbmdPort* port, uint8_t* at, uint32_t room) {
    // The own entry comes on top of the peers: three peers need 40 octets.
    const uint32_t size = (port->bdtCount + 1) * kBdtEntrySize;
    if (size > room)
        return 0;
    put_bdt_entry(at, own_bdt_entry(port->bip));
    for (uint32_t i = 0; i < port->bdtCount; ++i)
        put_bdt_entry(at + (i + 1) * kBdtEntrySize, port->bdt[i]);
    return size;
}

} // namespace bip
