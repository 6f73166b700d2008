// The two forms of SOCKADDR_PLXNIC and what an address of a given size is.
#include <cerrno>
#include <cstring>

#include "plxnic.h"

extern "C" int PlxnicAddressType(const void* address, size_t size, int* broadcast) {
    if (broadcast != nullptr)
        *broadcast = 0;
    if (address == nullptr || size < sizeof(SOCKADDR_PLXNIC_BIND))
        return EFAULT;
    SOCKADDR_PLXNIC_BIND head;
    std::memcpy(&head, address, sizeof head);
    if (head.family != PLXNIC_FAMILY)
        return EAFNOSUPPORT;
    if (head.kind == PLXNIC_KIND_BIND)
        return 0;
    if (head.kind != PLXNIC_KIND_FULL)
        return EINVAL;
    if (size < sizeof(SOCKADDR_PLXNIC))
        return EFAULT;
    SOCKADDR_PLXNIC full;
    std::memcpy(&full, address, sizeof full);
    if (full.addressLength > PLXNIC_MAX_ADDRESS)
        return EAFNOSUPPORT;
    if (broadcast != nullptr)
        *broadcast = full.addressLength == 0;
    return 0;
}
