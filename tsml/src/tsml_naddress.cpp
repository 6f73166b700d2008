// Checks of the internal network addresses that libraries send.
#include "tsml_naddress.h"

// Tests plain address fields without changing them; a MAC length of 0 means broadcast on a local
// network too.
bool NAddressIsBroadcast(const NADDRESS* a) {
    return (a->remote != 0 && a->net == NADDRESS_GLOBAL_NET) || a->mac_len == 0;
}

bool NAddressIsValid(const NADDRESS* a, bool unused_zero) {
    // The remote flag and the network must agree: remote 1 with network 0 fails, as does remote 0
    // with network 5.
    if (a->remote > 1 || (a->net != 0) != (a->remote == 1) || a->mac_len > NADDRESS_MAX_MAC)
        return false;
    if (a->net == NADDRESS_GLOBAL_NET && a->mac_len != 0)
        return false;
    if (unused_zero)
        for (uint32_t i = a->mac_len; i < NADDRESS_MAX_MAC; ++i)
            if (a->mac[i] != 0)
                return false;
    return true;
}
