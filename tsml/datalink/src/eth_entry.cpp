// The built-in "ARC/ETH" data link: its entry record and the protocols it
// serves (BACnet Ethernet and ARCNET, handled alike).
#include "eth_entry.h"

#include <cstring>

#include "eth_port.h"

namespace eth {
namespace {

uint32_t eth_init(uint32_t* maxPorts) {
    return maxPorts != nullptr && *maxPorts != 0 ? DL_OK : DL_ST_FAILED;
}

uint32_t eth_close() {
    return TRUE;
}

// Accepts protocol numbers 0 and 3 only; both then run through the same port code.
uint32_t eth_is_protocol(uint32_t protocol) {
    return protocol == kProtocolEthernet || protocol == kProtocolArcnet ? TRUE : FALSE;
}

// Not const, since build_list writes the links and module into it. sizeofPort adds room for one
// EthPort pointer, which open_port stores in the port's private area. Connect and Disconnect stay
// null, so connection requests get DL_ST_ALREADY.
SubDlEntry ethEntry = {
    DL_ENTRY_VERSION,
    0,
    DL_ENTRY_MARK,
    "ARC/ETH",
    DL_MIN_INTERFACE_LEVEL,
    DL_MAX_MAC,
    static_cast<uint16_t>(DL_MSG_MIN_SIZE + DL_MAX_MAC),
    static_cast<uint16_t>(DL_PORT_MIN_SIZE + DL_MAX_MAC + sizeof(EthPort*)),
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    eth_init,
    eth_close,
    eth_is_protocol,
    open_port,
    close_port,
    send,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

} // namespace

// Copying the bytes avoids relying on the private area being aligned for a pointer.
EthPort* port_of(DL_PORT* port) {
    EthPort* eth = nullptr;
    if (port != nullptr)
        std::memcpy(&eth, DlPortPrivate(port), sizeof eth);
    return eth;
}

SubDlEntry* entry() {
    return &ethEntry;
}

} // namespace eth
