// Reading the Tsml\ values.
#include "tsml_config.h"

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
