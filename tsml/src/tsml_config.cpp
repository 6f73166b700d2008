// Reading the Tsml\ values.
#include "tsml_config.h"

#include <cinttypes>
#include <string>
#include <string_view>

#include "osa.h"
#include "tsm_server.h"
#include "tsml_ioctl_codes.h"

namespace {

// read_dword cuts this many characters off each path to get the logged name, so a path must start
// with it; substr throws for a shorter one.
constexpr std::string_view kPrefix = "Tsml\\";

// Reads a Tsml\ value and logs the value used under its name.
uint32_t read_dword(std::string_view path, int32_t def) {
    int32_t value = def;
    OSAReadLong(std::string(path).c_str(), &value, def);
    std::string name(path.substr(kPrefix.size()));
    // A negative setting wraps to a large unsigned number: -1 is used and logged as 4294967295.
    const auto used = static_cast<uint32_t>(value);
    OSALogMessage(OSA_LOG_INFO, "TSML: Used config: %s=%" PRIu32, name.c_str(), used);
    return used;
}

} // namespace

// Ranges are not checked here. The two shares, for example, are clamped to 1 to 100 by their
// setters in the server share code, so a configured 0 acts as 1 there.
TSML_CONFIG TsmlReadConfig(void) {
    TSML_CONFIG config;
    config.apdu_max_segs_present = read_dword("Tsml\\Apdu_Max_Segs_Present", 0);
    config.pdu_pool_size = read_dword("Tsml\\Pdu_Pool_Size", 200);
    config.max_processes = read_dword("Tsml\\Max_Processes", 10);
    config.vendor_id = read_dword(TSML_VENDOR_ID_SETTING, TSML_VENDOR_ID_DEFAULT);
    config.register_timeout_ms = read_dword("Tsml\\Register_Timeout", 5000);
    config.reassembly_octets = read_dword("Tsml\\Max_Reassembly_Octets", 4 << 20);
    config.requester_share = read_dword("Tsml\\Max_Requester_Share", kServerRequesterShareDefault);
    config.host_share = read_dword("Tsml\\Max_Host_Share", kServerHostShareDefault);
    return config;
}
