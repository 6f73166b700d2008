// The port table: Nl\Port_Table\Num_Entries and one key EntryN
// per port, read into NL_PORT_ENTRY records with the defaults and limits the
// service uses.
#include "cfg_paths.h"
#include "osa.h"

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

namespace {

// Fills caller-owned NL_PORT_ENTRY records from the configuration and writes two of their fields
// back. CfgReadNlPortTable takes the number of ports, then lets an EntryReader fill one record per
// port; the first record that fails ends the run, and free_dnets releases the network lists
// gathered before it. After a successful read those lists belong to the caller.
// CfgWriteNlPortTable is independent of the reader and stores just Dnet and Connected.
constexpr const char* kNumEntries = "Nl\\Port_Table\\Num_Entries";
constexpr int32_t kMaxPort = 255;
constexpr uint32_t kMaxPtpPerformance = 255;
constexpr long long kMaxDnet = 65535;

// Carries the entry number and no other state; numbering starts at 0, so the first port is Entry0.
struct EntryReader {
    uint32_t n;

    // A path that does not fit gives def, just as a missing value does, so callers cannot tell the
    // two apart.
    int32_t read_long(const char* value, int32_t def) const {
        plxtools::CfgPath path;
        int32_t v = def;
        if (path.entry(n, value))
            OSAReadLong(path.c_str(), &v, def);
        return v;
    }

    // A string value into a field of `size` characters with its NUL; false
    // when it is longer than the field.
    bool read_string(const char* value, char* field, size_t size, const char* def) const {
        plxtools::CfgPath path;
        if (!path.entry(n, value))
            return false;
        // The value lands in a scratch buffer first, so a refused one leaves the field untouched.
        std::array<char, NL_PORT_NIC_SIZE + 1> tmp{};
        uint32_t capacity = static_cast<uint32_t>(size);
        // A failed read is given the length `size`, which the next check refuses. For a field of
        // 8, 7 characters pass and 8 do not, since the NUL needs a place.
        const size_t len = OSAReadString(path.c_str(), tmp.data(), &capacity, def)
                               ? strnlen(tmp.data(), size)
                               : size;
        if (len >= size) {
            OSALogMessage(OSA_LOG_ERROR, "Config: %s is longer than %zu characters", path.c_str(),
                          size - 1);
            return false;
        }
        std::memcpy(field, tmp.data(), len + 1);
        return true;
    }

    // Ptp_Dnets: each string of the list scanned in the "%i" form and kept
    // when it is a network number (0 to 65535). Size first, then contents.
    bool read_dnets(NL_PORT_ENTRY* e) const {
        // Cleared up front so that no early return leaves a pointer to free.
        e->Ptp_Dnets = nullptr;
        e->Num_Ptp_Dnets = 0;
        plxtools::CfgPath path;
        if (!path.entry(n, "Ptp_Dnets"))
            return false;
        uint32_t size = 0;
        if (!OSAReadMultiString(path.c_str(), nullptr, &size, nullptr))
            return false;
        // A single octet can hold just the closing NUL of an empty list, which is valid and means
        // no networks.
        if (size <= 1)
            return true;
        // Two spare NULs so that the scan below always ends inside the block.
        uint32_t alloc_size;
        // Without this check a size of 4294967295 would wrap to 1 and the block would be far too
        // small.
        if (__builtin_add_overflow(size, 2u, &alloc_size))
            return false;
        auto* text = static_cast<char*>(OSAAlloc(alloc_size));
        if (text == nullptr)
            return false;
        std::memset(text, 0, alloc_size);
        uint32_t got = size;
        // The value may change between the two calls; contents larger than the size first reported
        // are refused.
        if (!OSAReadMultiString(path.c_str(), text, &got, nullptr) || got > size) {
            OSAFree(text);
            return false;
        }
        // At most one number per two octets of text.
        auto* dnets = static_cast<uint16_t*>(OSAAlloc((got / 2 + 1) * sizeof(uint16_t)));
        // The shortest number is one digit and its NUL. "5" and "12" with the closing NUL take 6
        // octets, which gives room for 4 numbers where 2 are needed.
        if (dnets == nullptr) {
            OSAFree(text);
            return false;
        }
        uint32_t count = 0;
        for (const char* s = text; s < text + got && *s != '\0'; s += std::strlen(s) + 1) {
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an old error
            // would reject a good number.
            errno = 0;
            // Base 0 follows the prefix: "0x10" is 16 and "010" is 8. Text after the digits is
            // ignored, so "12a" counts as 12.
            const long long v = std::strtoll(s, &end, 0);
            if (end != s && errno == 0 && v >= 0 && v <= kMaxDnet)
                dnets[count++] = static_cast<uint16_t>(v);
        }
        OSAFree(text);
        // A list without one usable number is no error; the entry just ends up with no networks.
        if (count == 0) {
            OSAFree(dnets);
            return true;
        }
        e->Ptp_Dnets = dnets;
        e->Num_Ptp_Dnets = count;
        return true;
    }

    // On false there is nothing to free in *e: the network list is read last, and its pointer is
    // stored once nothing more can fail.
    bool read(NL_PORT_ENTRY* e) const {
        std::memset(e, 0, sizeof *e);
        // The default lies outside the valid range, so a missing port is refused by the same test
        // as a bad one.
        const int32_t port = read_long("Port", -1);
        if (port < 0 || port > kMaxPort) {
            plxtools::CfgPath path;
            path.entry(n, "Port");
            OSALogMessage(OSA_LOG_ERROR, "Config: %s is missing or outside 0 to %d", path.c_str(),
                          static_cast<int>(kMaxPort));
            return false;
        }
        e->Port = static_cast<uint32_t>(port);
        e->Dnet = static_cast<uint32_t>(read_long("Dnet", 0));
        e->Type = static_cast<uint32_t>(read_long("Type", 0));
        e->Protocol = read_long("Protocol", -1);
        char label[NL_PORT_LABEL_SIZE];
        // Port 3 without a Label value is named {3}.
        std::snprintf(label, sizeof label, "{%u}", e->Port);
        if (!read_string("Label", e->Label, sizeof e->Label, label) ||
            !read_string("Nic", e->Nic, sizeof e->Nic, "") ||
            !read_string("Secondary_Info", e->Secondary_Info, sizeof e->Secondary_Info, ""))
            return false;
        e->Connected = static_cast<uint32_t>(read_long("Connected", 1)) & 0xFF;
        // The unsigned cast makes a negative value huge, so -1 is capped at 255 just as 300 is.
        const auto performance = static_cast<uint32_t>(read_long("Ptp_Performance", 255));
        e->Ptp_Performance = static_cast<uint8_t>(
            performance > kMaxPtpPerformance ? kMaxPtpPerformance : performance);
        e->Ptp_Permanent = read_long("Ptp_Permanent", 0) != 0 ? 1 : 0;
        return read_dnets(e);
    }
};

// count must cover only records that were read; later ones may hold uninitialised pointers.
void free_dnets(NL_PORT_ENTRY* entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i].Ptp_Dnets != nullptr)
            OSAFree(entries[i].Ptp_Dnets);
        entries[i].Ptp_Dnets = nullptr;
        entries[i].Num_Ptp_Dnets = 0;
    }
}

} // namespace

extern "C" {

// *count is the room on entry and the configured total on return. With room for 2 and 5 ports
// configured, 2 records are filled, *count becomes 5 and the result is TRUE. Null entries ask for
// the total alone.
BOOLEAN CfgReadNlPortTable(NL_PORT_ENTRY* entries, int32_t* count) {
    if (count == nullptr)
        return FALSE;
    int32_t num = 0;
    OSAReadLong(kNumEntries, &num, 0);
    if (num < 0) {
        // A count that would wrap into a huge table is refused.
        OSALogMessage(OSA_LOG_ERROR, "Config: %s=%" PRIu32 " is out of range", kNumEntries,
                      static_cast<uint32_t>(num));
        *count = 0;
        return FALSE;
    }
    if (entries == nullptr) {
        *count = num;
        return TRUE;
    }
    // Negative room is treated as none.
    const int32_t wanted = *count < 0 ? 0 : (*count < num ? *count : num);
    for (int32_t i = 0; i < wanted; ++i) {
        if (!EntryReader{static_cast<uint32_t>(i)}.read(&entries[i])) {
            // The arrays of the entries read so far go with the failure.
            free_dnets(entries, i);
            *count = num;
            return FALSE;
        }
    }
    *count = num;
    return TRUE;
}

// Stops at the first failure, and values written before it stay written. Num_Entries is not
// updated.
BOOLEAN CfgWriteNlPortTable(const NL_PORT_ENTRY* entries, int32_t count) {
    if (count < 0 || (entries == nullptr && count > 0))
        return FALSE;
    for (int32_t i = 0; i < count; ++i) {
        plxtools::CfgPath dnet;
        plxtools::CfgPath connected;
        const auto n = static_cast<uint32_t>(i);
        if (!dnet.entry(n, "Dnet") || !connected.entry(n, "Connected") ||
            !OSAWriteLong(dnet.c_str(), static_cast<int32_t>(entries[i].Dnet)) ||
            !OSAWriteLong(connected.c_str(), static_cast<int32_t>(entries[i].Connected)))
            return FALSE;
    }
    return TRUE;
}

} // extern "C"
