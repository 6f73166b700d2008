// Comparing two internal network addresses.
#include "plxnaddress.h"
#include "util_timer.h"

#include <cstring>

namespace {

constexpr size_t kMaxMac = NADDRESS_MAX_MAC;

} // namespace

extern "C" BOOLEAN UtilCompNAddress(const struct NADDRESS* pa, const struct NADDRESS* pb) {
    if (pa == nullptr || pb == nullptr)
        return FALSE;
    // Copied out of the packed records so their fields can be read as values.
    NADDRESS a_copy;
    NADDRESS b_copy;
    std::memcpy(&a_copy, pa, sizeof a_copy);
    std::memcpy(&b_copy, pb, sizeof b_copy);
    const NADDRESS* a = &a_copy;
    const NADDRESS* b = &b_copy;
    if (a->remote != b->remote)
        return FALSE;
    if (a->remote != 0 && a->net != b->net)
        return FALSE;
    if (a->mac_len != b->mac_len)
        return FALSE;
    // A length above 7 is compared over the 7 octets the address has.
    const size_t n = a->mac_len < kMaxMac ? a->mac_len : kMaxMac;
    return std::memcmp(a->mac, b->mac, n) == 0 ? TRUE : FALSE;
}
