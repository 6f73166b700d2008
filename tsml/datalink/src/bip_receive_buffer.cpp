// The receive buffers of a B/IP port's sockets. A router or a device on a
// busy network gets broadcasts in bursts: a Who-Is to the whole internetwork
// is thousands of datagrams within a tenth of a second. Whatever the buffer
// cannot hold while the receive thread and the worker catch up the kernel
// drops unseen, so each socket asks for room for a burst. The kernel grants
// at most net.core.rmem_max, unless the service may force more; what it
// grants is logged, and a shortfall with what to raise. Each datagram read
// also carries the count of those the kernel dropped, so that the drops are
// counted by the data link.
#include <sys/socket.h>

#include <cstdint>

#include "bip_internal.h"

namespace bip {
namespace {

// The room the kernel grants for data. It reports twice that, the rest
// being its own bookkeeping.
int32_t granted(int fd) {
    int value = 0;
    socklen_t size = sizeof value;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &value, &size) != 0)
        return 0;
    return value / 2;
}

// Asks for the room, forced beyond the kernel's limit where the service may;
// the room granted.
int32_t ask(int fd, int32_t wanted) {
    if (granted(fd) >= wanted)
        return granted(fd);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
    if (granted(fd) < wanted)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted);
    return granted(fd);
}

} // namespace

void size_receive_buffers(const BipPort* bip, const DL_PORT* port) {
    int32_t wanted = CFG_DEF_BIP_RECEIVE_BUFFER;
    CfgReadLong(CFG_DL_BIP_RECEIVE_BUFFER, &wanted, CFG_DEF_BIP_RECEIVE_BUFFER);
    int32_t least = INT32_MAX;
    const int on = 1;
    for (int fd : {bip->socket, bip->subnetSocket, bip->ifaceSocket, bip->globalSocket})
        if (fd >= 0) {
            setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
            const int32_t room = ask(fd, wanted);
            least = room < least ? room : least;
        }
    if (least == INT32_MAX)
        return;
    if (least >= wanted)
        OSALogMessage(OSA_LOG_INFO, "B/IP: %s: receive buffer of %d octets", port->Label, least);
    else
        OSALogMessage(OSA_LOG_WARNING,
                      "B/IP: %s: receive buffer of %d octets asked, %d granted "
                      "(raise net.core.rmem_max for bursts)",
                      port->Label, wanted, least);
}

} // namespace bip
