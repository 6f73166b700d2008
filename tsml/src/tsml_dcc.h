// Device communication control: a value per port, and per gateway device of a
// port. 0 enabled, 1 disabled, 2 initiation disabled. A port without entry, a
// device without entry on a port that has a device list, and an empty table
// all read as 0.
#pragma once

#include <cstdint>

#include "tsml_net.h"
#include "tsml_pipelink.h"

struct TSML_USER;

// The table holds at most max_ports port entries; false without memory.
bool TsmlDccCreate(uint32_t max_ports);
void TsmlDccFree(void);

// The value that governs what the port sends and receives for the device with
// this MAC (the application's own address).
uint32_t TsmlDccValue(const NL_PORT* port, uint8_t mac_len, const uint8_t* mac);
// Everything on the port is enabled again.
void TsmlDccRemovePort(const NL_PORT* port);

// The requests 0x0805, 0x0806, 0x0808 and 0x0809 of a user; each returns the
// status of the ReqACK.
uint16_t TsmlDccSetPortValue(const TSML_USER* user, uint16_t value);
uint16_t TsmlDccGetPortValue(const TSML_USER* user, uint16_t* value);
uint16_t TsmlDccSetDeviceValue(const TSML_USER* user, const NADDRESS* device, uint16_t value);
uint16_t TsmlDccGetDeviceValue(const TSML_USER* user, const NADDRESS* device, uint16_t* value);
