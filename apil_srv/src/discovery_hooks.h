// The hook calls of I-Am and I-Have for the libraries' handlers of those
// services, which have checked the request's form first. Each returns 1
// when no hook is installed, else the hook's result (0: the application
// has handled the announcement).
#pragma once

#include <cstdint>

#include "plxcommon.h"

// The four elements of an I-Am, each at its tag octet: the device
// identifier, max-APDU (Unsigned), segmentation (Enumerated) and vendor
// (Unsigned); the last two may be NULL when absent.
uint32_t ApilCallIAmHook(const TSM_INFO& info, const uint8_t* device_id, const uint8_t* max_apdu,
                         const uint8_t* segmentation, const uint8_t* vendor);

// An I-Have: the device and object identifiers (their four octets) and the
// object name as its encoded element of `name_length` octets.
uint32_t ApilCallIHaveHook(const TSM_INFO& info, const uint8_t* device_id, const uint8_t* object_id,
                           const uint8_t* name, uint32_t name_length);
