// Which application receives a request that came from the network: the one
// that registered its service on the receiving port and, for notifications,
// lists its process identifier.
#pragma once

#include <cstdint>

#include "tsml_net.h"

struct TSML_USER;

// The bit of the services field for a service choice; -1 when no application
// can serve it.
int32_t TsmlServiceBit(bool confirmed, uint8_t choice);

// The process identifier a notification starts with: the value of its first
// tag, big-endian, the tag's low three bits its length. 0 when the request is
// too short for it or the length is not 1 to 4.
uint32_t TsmlNotificationPid(const uint8_t* data, uint32_t length);

// The user for the request (data: the service request after its head),
// scanning the users from user ID start on; null when none serves it.
TSML_USER* TsmlChooseUser(const NL_PORT* port, bool confirmed, uint8_t choice, const uint8_t* data,
                          uint32_t length, uint32_t start);
