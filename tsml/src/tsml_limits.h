// The bounds of the transaction settings an application may ask for, checked
// both when it registers and when it changes its APDU properties later.
#pragma once

#include <cstdint>

#include "tsm_apdu.h"

constexpr uint32_t kMaxTimeoutMs = 3600000;
constexpr uint32_t kMaxRetries = 256;
constexpr uint32_t kMaxSegments = 65535;
// The smallest maximum APDU length a device may announce.
constexpr uint32_t kMinApdu = 50;

inline bool in_range(uint32_t v, uint32_t lo, uint32_t hi) {
    return v >= lo && v <= hi;
}
