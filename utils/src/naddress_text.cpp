// An internal network address as log lines show it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "plxnaddress.h"
#include "util_timer.h"

namespace {

// Formats an address into a caller's buffer as an optional network number and then the MAC,
// cutting the text when the buffer is short.
constexpr uint8_t kBipMacLength = 6;

} // namespace

extern "C" void UtilNAddressText(const struct NADDRESS* in, char* out, uint32_t size) {
    if (out == nullptr || size == 0)
        return;
    out[0] = '\0';
    if (in == nullptr)
        return;
    NADDRESS a;
    std::memcpy(&a, in, sizeof a);
    size_t at = 0;
    // snprintf reports the length it wanted, not what it stored. Capping at size - 1 keeps out +
    // at inside the buffer and size - at at 1 or more.
    auto put = [&](int written) {
        if (written > 0)
            at = std::min<size_t>(at + static_cast<size_t>(written), size - 1);
    };
    if (a.remote != 0)
        put(std::snprintf(out, size, "%u:", static_cast<unsigned>(a.net)));
    const uint8_t* m = a.mac;
    if (a.mac_len == kBipMacLength) {
        // The port is big-endian: octets 0xBA and 0xC0 give 47808.
        put(std::snprintf(out + at, size - at, "%u.%u.%u.%u:%u", m[0], m[1], m[2], m[3],
                          static_cast<unsigned>(m[4] << 8 | m[5])));
        return;
    }
    if (a.mac_len == 0)
        put(std::snprintf(out + at, size - at, "broadcast"));
    for (size_t i = 0; i < std::min<size_t>(a.mac_len, NADDRESS_MAX_MAC); ++i)
        put(std::snprintf(out + at, size - at, "%02X", m[i]));
}
