// The library's registry settings, the API version pair of its init record,
// the guard that keeps two init or close calls apart, and the start and stop
// of the link under the core.
#pragma once

#include <cstdint>

#include "plxcommon.h"

// Rows of the settings table, read as "<group>\<name>" below the stack's key.
enum ApilConfigRow : uint32_t {
    APIL_CFG_CLI_TSM_POOL_SIZE = 0,
    APIL_CFG_SRV_TSM_POOL_SIZE = 1,
    APIL_CFG_OBJECT_DB_TIMEOUT = 2,
    APIL_CFG_MAX_PROCESS_IDS = 3,
    APIL_CFG_APDU_LENGTH = 4,
    APIL_CFG_NUM_RETRIES = 5,
    APIL_CFG_APDU_TIMEOUT = 6,
    APIL_CFG_SEGMENTATION = 7,
    APIL_CFG_MAX_SEG_ACCEPTED = 8,
    APIL_CFG_MAX_SEG_TO_SEND = 9,
    APIL_CFG_SEG_WINDOW_SIZE = 10,
    APIL_CFG_SEG_TIMEOUT = 11,
    APIL_CFG_ALL_PROCESS_IDS = 12,
    APIL_CFG_ROWS = 13
};

// The row's value, its default when absent or unreadable; 0 beyond the table.
uint32_t ApilReadConfigValue(uint32_t row);

// The link's start record from the settings (services not yet filled).
TL_INIT_DATA ApilBuildInitData(uint16_t port_id);

// Stores the pair; TRUE for 3.0 to 4.2, which also tells the checker.
BOOLEAN ApilCheckVersion(uint8_t major, uint8_t minor);

// 0 for the one caller that may go on; -10 while another holds the guard.
APIL_RV ApilTakeInitGuard();
APIL_RV ApilReleaseInitGuard(APIL_RV result);

// Every confirmed service 0 to 20, none of 21 to 25, every service from 26 on.
void ApilSetServicesSupported(uint8_t bits[5]);

APIL_RV ApilTransportStart(uint16_t port_id);
// The stop in two steps for a close: the receive threads and the link end
// (which ends the waits of requests), then the hooks and the core's locks go.
void ApilTransportDisconnect();
void ApilTransportRelease();
void ApilTransportStop();
