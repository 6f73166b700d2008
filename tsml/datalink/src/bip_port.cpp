// Opening and closing B/IP ports: the port's configuration flags, the
// foreign-device parameters, the sockets, and the ports' places in the lists
// of the two threads.
#include <arpa/inet.h>
#include <new>

#include "bip_internal.h"
#include "bvll.h"

namespace bip {
namespace {

constexpr uint32_t kAddressTextSize = 24;

uint8_t read_flag(uint32_t entry, uint32_t setting, int32_t def) {
    int32_t value = def;
    CfgReadPortLong(entry, setting, &value, def);
    return value != 0 ? 1 : 0;
}

// The BBMD a foreign device registers with: a dotted address other than
// 0.0.0.0 (names are not resolved) and a UDP port of 1 to 65534.
bool read_fd_params(BipPort* bip, uint32_t entry) {
    char text[kAddressTextSize] = {};
    uint32_t size = sizeof text;
    in_addr ip{};
    int32_t udp = CFG_DEF_FD_BBMD_UDP;
    int32_t ttl = CFG_DEF_FD_TIME_TO_LIVE;
    CfgReadPortLong(entry, CFG_PORT_BIP_FD_BBMD_UDP, &udp, CFG_DEF_FD_BBMD_UDP);
    CfgReadPortLong(entry, CFG_PORT_BIP_FD_TIME_TO_LIVE, &ttl, CFG_DEF_FD_TIME_TO_LIVE);
    if (!CfgReadPortString(entry, CFG_PORT_BIP_FD_BBMD_IP, text, &size, "") ||
        inet_pton(AF_INET, text, &ip) != 1 || ip.s_addr == 0 || udp < 1 || udp > 65534)
        return false;
    bip->fdBbmd.sin_family = AF_INET;
    bip->fdBbmd.sin_addr = ip;
    bip->fdBbmd.sin_port = htons(static_cast<uint16_t>(udp));
    bip->fdTimeToLive = static_cast<uint16_t>(ttl);
    return true;
}

uint32_t read_config(BipPort* bip, DL_PORT* port) {
    const uint32_t entry = port->entryIndex;
    bip->bbmd = read_flag(entry, CFG_PORT_BIP_BBMD, 0);
    bip->twoHops = read_flag(entry, CFG_PORT_BIP_TWO_HOPS, CFG_DEF_TWO_HOPS);
    bip->fdtPresent = read_flag(entry, CFG_PORT_BIP_FDT_PRESENT, 0);
    bip->foreignDevice = read_flag(entry, CFG_PORT_BIP_FOREIGN_DEVICE, 0);
    int32_t maxFdt = CFG_DEF_MAX_FDT_ENTRIES;
    CfgReadPortLong(entry, CFG_PORT_BIP_MAX_FDT_ENTRIES, &maxFdt, CFG_DEF_MAX_FDT_ENTRIES);
    // A table of no entries is no table.
    bip->maxFdt = maxFdt > 0 ? static_cast<uint32_t>(maxFdt) : 0;
    if (bip->maxFdt == 0)
        bip->fdtPresent = 0;
    if (bip->bbmd && bip->foreignDevice) {
        OSALogMessage(OSA_LOG_ERROR, "B/IP: %s: BBMD cannot be a foreign device", port->Label);
        bip->foreignDevice = 0;
    }
    if (bip->foreignDevice && !read_fd_params(bip, entry)) {
        OSALogMessage(OSA_LOG_ERROR, "B/IP: %s: Cannot read FD params", port->Label);
        return DL_ST_BAD_ADDRESS;
    }
    return DL_OK;
}

void publish(BipPort* bip, DL_PORT* port) {
    if (bip->own.sin_addr.s_addr == INADDR_BROADCAST) {
        port->ownMacLen = 0;
    } else {
        port->ownMacLen = kMacSize;
        bvll::put_address(port->ownMac, bip->own.sin_addr.s_addr, bip->own.sin_port);
    }
    port->maxNpduLen = kMaxNpdu;
    port->headerRoom = bip->bbmd ? kBbmdHeaderRoom : kHeaderRoom;
}

// Lists the port with the receive thread and, for a BBMD, the distribution
// thread; a failure leaves it in neither.
uint32_t add_to_threads(BipPort* bip, DL_PORT* port) {
    uint32_t status = receiver().send(kAddPort, port, port->entryIndex);
    if (status != DL_OK || !bip->bbmd)
        return status;
    status = distributor().send(kAddPort, port, port->entryIndex);
    if (status != DL_OK)
        receiver().send(kRemovePort, port, port->entryIndex);
    return status;
}

void free_port(BipPort* bip) {
    close_sockets(bip);
    bip->~BipPort();
    PoolAndListMtFree(&state().ports, bip);
}

} // namespace

uint32_t open_port(DL_PORT* port) {
    void* item = PoolAndListMtAlloc(&state().ports, nullptr);
    if (item == nullptr)
        return DL_ST_NO_RESOURCES;
    auto* bip = new (item) BipPort{};
    bip->dlPort = port;
    bip->socket = bip->subnetSocket = bip->ifaceSocket = bip->globalSocket = -1;
    uint32_t status = read_config(bip, port);
    if (status == DL_OK)
        status = open_sockets(bip, port);
    if (status != DL_OK) {
        free_port(bip);
        return status;
    }
    publish(bip, port);
    set_port_of(port, bip);
    PoolAndListMtAddLast(&state().ports, bip);
    status = add_to_threads(bip, port);
    if (status != DL_OK) {
        set_port_of(port, nullptr);
        free_port(bip);
    }
    return status;
}

uint32_t close_port(DL_PORT* port) {
    BipPort* bip = port_of(port);
    if (bip == nullptr)
        return FALSE;
    // Once the thread has answered, or has ended, it no longer reads the
    // port's sockets, so the record goes even when the thread refused: the
    // frame frees the port either way.
    const uint32_t status = receiver().send(kRemovePort, port, port->entryIndex);
    if (bip->bbmd)
        distributor().send(kRemovePort, port, port->entryIndex);
    set_port_of(port, nullptr);
    free_port(bip);
    return status == DL_OK ? TRUE : FALSE;
}

} // namespace bip
