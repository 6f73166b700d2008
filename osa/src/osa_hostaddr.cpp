// The host's own IPv4 address, for ports and tools that are given no
// interface: the first address of an interface that is up and is not the
// loopback. The host name is no help here, since it often resolves to a
// loopback address (127.0.1.1).
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "osa.h"

extern "C" BOOLEAN OSAGetHostAddress(uint32_t* ip) {
    ifaddrs* list = nullptr;
    if (ip == nullptr || getifaddrs(&list) != 0)
        return FALSE;
    BOOLEAN found = FALSE;
    for (const ifaddrs* i = list; i != nullptr && !found; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET ||
            (i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        *ip = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        found = TRUE;
    }
    freeifaddrs(list);
    return found;
}
