// I-Am and I-Have for the libraries' handlers of those services: the checks
// of the requests' form, and the hook calls, which come after them. Each
// hook call returns 1 when no hook is installed, else the hook's result (0:
// the application has handled the announcement).
#pragma once

#include <cstdint>

#include "plxcommon.h"

// The elements of an I-Am, each at its tag octet with its length in octets;
// segmentation and vendor are NULL (length 0) when absent.
struct ApilIAm {
    const uint8_t* device_id = nullptr;
    const uint8_t* max_apdu = nullptr;
    uint32_t max_apdu_length = 0;
    const uint8_t* segmentation = nullptr;
    uint32_t segmentation_length = 0;
    const uint8_t* vendor = nullptr;
    uint32_t vendor_length = 0;
};

// An I-Am: the device identifier, max-APDU, then optionally a one-octet
// segmentation and a vendor, ending exactly with the request.
bool ApilReadIAm(const TL_BUFFER& request, ApilIAm* a);

// An I-Have: two object identifiers and the object name, a character
// string, ending exactly with the request. The device identifier's octets
// are at 1, the object's at 6 and the name's element at 10.
bool ApilIsIHave(const TL_BUFFER& request);

// The four elements of an I-Am, each at its tag octet: the device
// identifier, max-APDU (Unsigned), segmentation (Enumerated) and vendor
// (Unsigned); the last two may be NULL when absent.
uint32_t ApilCallIAmHook(const TSM_INFO& info, const uint8_t* device_id, const uint8_t* max_apdu,
                         const uint8_t* segmentation, const uint8_t* vendor);

// An I-Have: the device and object identifiers (their four octets) and the
// object name as its encoded element of `name_length` octets.
uint32_t ApilCallIHaveHook(const TSM_INFO& info, const uint8_t* device_id, const uint8_t* object_id,
                           const uint8_t* name, uint32_t name_length);
