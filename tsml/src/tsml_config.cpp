// Reading the Tsml\ values.
#include "tsml_config.h"

#include <new>
#include <vector>

#include "osa.h"
#include "tsml_ioctl_codes.h"

namespace {

uint32_t read_dword(const char* path, int32_t def) {
    int32_t value = def;
    OSAReadLong(path, &value, def);
    return static_cast<uint32_t>(value);
}

} // namespace

TSML_CONFIG TsmlReadConfig(void) {
    TSML_CONFIG config;
    config.apdu_max_segs_present = read_dword("Tsml\\Apdu_Max_Segs_Present", 0);
    config.pdu_pool_size = read_dword("Tsml\\Pdu_Pool_Size", 200);
    config.max_processes = read_dword("Tsml\\Max_Processes", 10);
    config.vendor_id = read_dword(TSML_VENDOR_ID_SETTING, TSML_VENDOR_ID_DEFAULT);
    return config;
}

std::string TlReadConnString(void) {
    constexpr char kPath[] = "Tsml\\ConnIPC";
    uint32_t size = 0;
    if (!OSAReadString(kPath, nullptr, &size, "") || size < 2) {
        OSALogMessage(OSA_LOG_ERROR, "TSML: No connection string is specified");
        return {};
    }
    try {
        std::vector<char> text(size);
        if (!OSAReadString(kPath, text.data(), &size, "") || size <= 1) {
            OSALogMessage(OSA_LOG_ERROR, "TSML: OSAReadString failed");
            return {};
        }
        return std::string(text.data());
    } catch (const std::bad_alloc&) {
        OSALogMessage(OSA_LOG_ERROR, "TSML: No memory available");
        return {};
    }
}
