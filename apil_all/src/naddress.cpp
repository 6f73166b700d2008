// Rules of the pipe link's network address.
#include <cstring>

#include "link_ops.h"

namespace apil {

bool naddress_valid(const NADDRESS& a) {
    // The flag and the network number must agree: remote 1 with net 5 passes, while remote 0 with
    // net 5 and remote 1 with net 0 both fail.
    if (a.remote > 1 || (a.net != 0) != (a.remote == 1) || a.mac_len > NADDRESS_MAX_MAC)
        return false;
    return a.net != NADDRESS_GLOBAL_NET || a.mac_len == 0;
}

bool naddress_broadcast(const NADDRESS& a) {
    // An empty MAC is enough by itself: remote 1, net 5, mac_len 0 counts as a broadcast.
    return (a.remote != 0 && a.net == NADDRESS_GLOBAL_NET) || a.mac_len == 0;
}

NADDRESS naddress_clean(const NADDRESS& a) {
    NADDRESS clean = a;
    if (clean.remote == 0)
        clean.net = 0;
    std::memset(clean.mac + clean.mac_len, 0, NADDRESS_MAX_MAC - clean.mac_len);
    return clean;
}

} // namespace apil
