// The seed of the random generator the searches draw from.
#pragma once

#include <cstdint>

namespace nl {

// CRC-32 (reflected polynomial 0xEDB88320, initial 0xFFFFFFFF, final
// complement) continued over more octets: pass the previous result.
uint32_t crc32_update(uint32_t crc, const uint8_t* data, uint32_t size);
constexpr uint32_t kCrcInitial = 0xFFFFFFFFu;
inline uint32_t crc32_final(uint32_t crc) {
    return ~crc;
}

// Seeds the C runtime's generator from every port's own MAC (physical ports)
// and network number, low octet first.
void seed_random();

} // namespace nl
