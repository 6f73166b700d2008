// Registration of an application on its connection (0x0800).
#pragma once

#include <cstdint>

#include "tsml_pipelink.h"

struct TSML_USER;

// Checks the request, opens the port and binds the user to it: the status of
// the answer, with ack filled on success. The user is not yet in the table.
uint16_t TsmlRegister(TSML_USER* user, const TSML_REGISTER_DATA* req, TSML_REGISTER_ACK_DATA* ack);

// The services two applications on one port may not both serve are every
// confirmed service but the two notifications: the first services-supported
// bit of those that both fields hold, or -1 when they hold none in common.
int TsmlServicesConflict(const uint8_t a[5], const uint8_t b[5]);
