// The library's settings and the API version pair.
#include "settings.h"

#include <string>

#include "apil_descriptors.h"
#include "apil_rv.h"
#include "core_state.h"
#include "osa.h"
#include "plxparser.h"

namespace {

struct ConfigRow {
    const char* name;
    uint32_t def;
};

// Indexed by ApilConfigRow, so the order must match the enum: APIL_CFG_SEG_TIMEOUT is 11 and finds
// Seg_Timeout with its default of 2000.
const ConfigRow ApilConfigTable[APIL_CFG_ROWS] = {
    {"Cli_Tsm_Pool_Size", 150}, {"Srv_Tsm_Pool_Size", 150}, {"Object_Db_Timeout", 1000},
    {"Max_Process_IDs", 16},    {"Apdu_Length", 0},         {"Num_Retries", 3},
    {"Apdu_Timeout", 3000},     {"Segmentation", 0},        {"Max_Seg_Accepted", 32},
    {"Max_Seg_To_Send", 0},     {"Seg_Window_Size", 16},    {"Seg_Timeout", 2000},
    {"All_Process_IDs", 0},
};

} // namespace

uint32_t ApilReadConfigValue(uint32_t row) {
    if (row >= APIL_CFG_ROWS)
        return 0;
    const ConfigRow& r = ApilConfigTable[row];
    // Nothing is put between the two parts, so the group has to end with its own separator.
    std::string path = std::string(ApilLibrary.group) + r.name;
    int32_t value = static_cast<int32_t>(r.def);
    if (!OSAReadLong(path.c_str(), &value, static_cast<int32_t>(r.def)))
        return r.def;
    // The setting is read as signed and returned as unsigned, so a stored -1 comes back as
    // 4294967295.
    return static_cast<uint32_t>(value);
}

TL_INIT_DATA ApilBuildInitData(uint16_t port_id) {
    TL_INIT_DATA d{};
    d.port_id = port_id;
    d.num_cli_tsm = ApilReadConfigValue(APIL_CFG_CLI_TSM_POOL_SIZE);
    d.num_srv_tsm = ApilReadConfigValue(APIL_CFG_SRV_TSM_POOL_SIZE);
    d.max_apdu = ApilReadConfigValue(APIL_CFG_APDU_LENGTH);
    d.retries = ApilReadConfigValue(APIL_CFG_NUM_RETRIES);
    d.apdu_timeout = ApilReadConfigValue(APIL_CFG_APDU_TIMEOUT);
    d.segmentation = ApilReadConfigValue(APIL_CFG_SEGMENTATION);
    d.max_segs = ApilReadConfigValue(APIL_CFG_MAX_SEG_ACCEPTED);
    d.max_segs_send = ApilReadConfigValue(APIL_CFG_MAX_SEG_TO_SEND);
    d.window_size = static_cast<uint8_t>(ApilReadConfigValue(APIL_CFG_SEG_WINDOW_SIZE));
    d.seg_timeout = ApilReadConfigValue(APIL_CFG_SEG_TIMEOUT);
    d.pid_capacity = ApilReadConfigValue(APIL_CFG_MAX_PROCESS_IDS);
    return d;
}

BOOLEAN ApilCheckVersion(uint8_t major, uint8_t minor) {
    ApilCoreState& core = ApilCore();
    // Stored before the check, so a refused pair is kept in the core as well, while the parser and
    // the descriptors are told only of an accepted one.
    core.version_major = major;
    core.version_minor = minor;
    // 3.2 and 4.0 pass; 3.3 and 5.0 do not.
    if ((major != 3 && major != 4) || minor > 2)
        return FALSE;
    ParserInit(major, minor);
    ApilUseDescriptorVersion(major, minor);
    return TRUE;
}

APIL_RV ApilTakeInitGuard() {
    std::atomic<int32_t>& guard = ApilCore().init_guard;
    // A free guard stands at 1. The first caller brings it to 0 and goes on; a second brings it to
    // -1, adds its 1 back and reports busy without waiting.
    if (guard.fetch_sub(1) - 1 == 0)
        return APIL_RV_OK;
    guard.fetch_add(1);
    return APIL_RV_INIT_BUSY;
}

APIL_RV ApilReleaseInitGuard(APIL_RV result) {
    // Only for a caller that got APIL_RV_OK from ApilTakeInitGuard; an extra release would leave
    // the count at 2, and the next take would not reach 0. The result is passed through so that a
    // caller can release and return in one statement.
    ApilCore().init_guard.fetch_add(1);
    return result;
}

void ApilSetServicesSupported(uint8_t bits[5]) {
    static const uint8_t kServerServices[5] = {0xFF, 0xFF, 0xF8, 0x3F, 0xFF};
    for (int i = 0; i < 5; ++i)
        bits[i] = kServerServices[i];
}
