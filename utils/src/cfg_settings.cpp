// Global and per-port settings: index to value path, then the
// system layer's readers and writers.
#include "cfg_paths.h"
#include "osa.h"

#include <cstring>

namespace {

// Maps setting numbers to value paths and passes each request on to the OSA readers and writers.
// Global settings go through global_path; per-port ones go through port_path, which puts the
// port's key in front by way of CfgPath::entry. When no path results, reads fall back to the
// caller's default, with take_default doing this for strings, while writes return FALSE. A path's
// position in its table is its setting number, so reordering a table redirects callers to other
// values.
constexpr const char* kGlobal[CFG_GLOBAL_COUNT] = {
    "Dl\\Def_Rcv_Queue",   "Dl\\Def_Xmt_Queue",     "Dl\\Socket_Buffer_Size",
    "Dl\\Bip\\Bbmd_Queue", "Dl\\Bip\\Max_Fd_Total", "Dl\\Auto_Load_subDLs",
    "Dl\\Bip\\Receive_Buffer_Size",
};

// Paths relative to the key of one port; the position is again the setting number.
constexpr const char* kPort[CFG_PORT_COUNT] = {
    "Ptp\\In_Passwords",     "Bip\\Bbmd",           "Bip\\Fdt_Present", "Bip\\Max_Fdt_Entries",
    "Bip\\This_Subnet_Mask", "Bip\\Foreign_Device", "Bip\\Fd_Bbmd_Ip",  "Bip\\Fd_Bbmd_Udp",
    "Bip\\Fd_Time_To_Live",  "Bip\\Two_Hops",       "Ptp_Password",
};

const char* global_path(uint32_t setting) {
    return setting < CFG_GLOBAL_COUNT ? kGlobal[setting] : nullptr;
}

// The range test must come first, as it guards the table index. False covers both an unknown
// setting and a path that does not fit.
bool port_path(uint32_t entry, uint32_t setting, plxtools::CfgPath* path) {
    return setting < CFG_PORT_COUNT && path->entry(entry, kPort[setting]);
}

// The caller's default as OSAReadString gives it for a missing value: its
// length (with the NULs) for a NULL buffer, FALSE when the buffer is smaller,
// else the copy; the size is left as it was except for a NULL buffer.
BOOLEAN take_default(char* buf, uint32_t* size, const char* def, bool multi) {
    if (size == nullptr)
        return FALSE;
    // A null default acts as an empty string or an empty list; either way the length comes to 1.
    static const char kEmpty[2] = {0, 0};
    const char* d = def != nullptr ? def : kEmpty;
    size_t len;
    if (multi) {
        // Hops over each string with its NUL until an empty one. "ab" and "c" put p at offset 5,
        // and the closing NUL makes the length 6.
        const char* p = d;
        while (*p != '\0')
            p += std::strlen(p) + 1;
        len = static_cast<size_t>(p - d) + 1;
    } else {
        len = std::strlen(d) + 1;
    }
    if (len > UINT32_MAX)
        return FALSE;
    // With no buffer this is a size query, so *size is output here and capacity in the branch
    // below.
    if (buf == nullptr) {
        *size = static_cast<uint32_t>(len);
        return TRUE;
    }
    // Too small a buffer is left untouched rather than filled in part.
    if (*size < len)
        return FALSE;
    std::memcpy(buf, d, len);
    return TRUE;
}

} // namespace

namespace plxtools {

// snprintf returns the length the whole text needs, so 159 fits in the 160 octets and 160 means it
// was cut. With a ten-digit entry the prefix takes 30 characters, leaving 129 for value.
bool CfgPath::entry(uint32_t entry, const char* value) {
    int n = std::snprintf(text_, sizeof text_, "Nl\\Port_Table\\Entry%u\\%s", entry, value);
    return n >= 0 && static_cast<size_t>(n) < sizeof text_;
}

} // namespace plxtools

extern "C" {

// The result tells only whether value was usable: an unknown setting or a failed system read still
// returns TRUE.
BOOLEAN CfgReadLong(uint32_t setting, int32_t* value, int32_t def) {
    if (value == nullptr)
        return FALSE;
    const char* path = global_path(setting);
    if (path == nullptr) {
        *value = def;
        return TRUE;
    }
    OSAReadLong(path, value, def);
    return TRUE;
}

// Unlike the read, an unknown setting is reported as FALSE, since there is nowhere to store the
// value.
BOOLEAN CfgWriteLong(uint32_t setting, int32_t value) {
    const char* path = global_path(setting);
    return path != nullptr && OSAWriteLong(path, value) ? TRUE : FALSE;
}

// An unknown setting behaves like a missing value, so callers need no separate case for it.
BOOLEAN CfgReadString(uint32_t setting, char* buf, uint32_t* size, const char* def) {
    const char* path = global_path(setting);
    if (path == nullptr)
        return take_default(buf, size, def, false);
    return OSAReadString(path, buf, size, def);
}

// Differs from CfgReadString in that def must be a list closed by an empty string; a plain string
// with one NUL would be read past its end.
BOOLEAN CfgReadMultiString(uint32_t setting, char* buf, uint32_t* size, const char* def) {
    const char* path = global_path(setting);
    if (path == nullptr)
        return take_default(buf, size, def, true);
    return OSAReadMultiString(path, buf, size, def);
}

BOOLEAN CfgWriteString(uint32_t setting, const char* value) {
    const char* path = global_path(setting);
    return path != nullptr && value != nullptr && OSAWriteString(path, value) ? TRUE : FALSE;
}

// Follows CfgReadLong: TRUE for any non-null value pointer, with def stored when no path can be
// built.
BOOLEAN CfgReadPortLong(uint32_t entry, uint32_t setting, int32_t* value, int32_t def) {
    if (value == nullptr)
        return FALSE;
    plxtools::CfgPath path;
    if (!port_path(entry, setting, &path)) {
        *value = def;
        return TRUE;
    }
    OSAReadLong(path.c_str(), value, def);
    return TRUE;
}

BOOLEAN CfgWritePortLong(uint32_t entry, uint32_t setting, int32_t value) {
    plxtools::CfgPath path;
    return port_path(entry, setting, &path) && OSAWriteLong(path.c_str(), value) ? TRUE : FALSE;
}

// The entry number is not checked against the number of configured ports.
BOOLEAN CfgReadPortString(uint32_t entry, uint32_t setting, char* buf, uint32_t* size,
                          const char* def) {
    plxtools::CfgPath path;
    if (!port_path(entry, setting, &path))
        return take_default(buf, size, def, false);
    return OSAReadString(path.c_str(), buf, size, def);
}

BOOLEAN CfgReadPortMultiString(uint32_t entry, uint32_t setting, char* buf, uint32_t* size,
                               const char* def) {
    plxtools::CfgPath path;
    if (!port_path(entry, setting, &path))
        return take_default(buf, size, def, true);
    return OSAReadMultiString(path.c_str(), buf, size, def);
}

// The null test comes before the write, so a null value never reaches the system layer.
BOOLEAN CfgWritePortString(uint32_t entry, uint32_t setting, const char* value) {
    plxtools::CfgPath path;
    return port_path(entry, setting, &path) && value != nullptr &&
                   OSAWriteString(path.c_str(), value)
               ? TRUE
               : FALSE;
}

} // extern "C"
