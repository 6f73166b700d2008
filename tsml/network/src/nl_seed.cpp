// Seeding the random generator from the port configuration, so routers on
// one network draw different recovery delays.
#include "nl_seed.h"

#include <array>
#include <cstdlib>

#include "nl_state.h"
#include "port_entry_check.h"

namespace nl {
namespace {

// Runs one CRC-32 over the ports in list order and gives the complemented result to srand, so an
// unchanged port list yields the same seed again. The lookup table is built anew in each
// crc32_update call.
std::array<uint32_t, 256> crc_table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

} // namespace

// Returns the running value without the final complement, so the next call can continue from it.
uint32_t crc32_update(uint32_t crc, const uint8_t* data, uint32_t size) {
    const std::array<uint32_t, 256> t = crc_table();
    for (uint32_t i = 0; i < size; ++i)
        crc = t[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void seed_random() {
    NL_PORT* p = first_port();
    if (p == nullptr) {
        std::srand(0);
        return;
    }
    uint32_t crc = kCrcInitial;
    for (; p != nullptr; p = next_port(p)) {
        if (p->type == kPortPhysical)
            crc = crc32_update(crc, p->own.mac, p->own.mac_len);
        // Split by shifts, so network 0x0102 is hashed as 02 01 whatever the host's byte order.
        const uint8_t net[2] = {static_cast<uint8_t>(p->net), static_cast<uint8_t>(p->net >> 8)};
        crc = crc32_update(crc, net, sizeof net);
    }
    std::srand(crc32_final(crc));
}

} // namespace nl
