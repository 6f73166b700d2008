// Sockets of the stack's Ethernet and ARCNET address family over raw packet
// sockets (or a datagram descriptor standing for the wire): binding to one
// stream of an interface, sending a frame to a full-form address, and taking
// the next frame of the bound stream.
#include <arpa/inet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "plxnic.h"
#include "plxnic_frame.h"

namespace {

// Large enough for the longest frame any interface here delivers.
constexpr size_t kFrameRoom = 65536 + PLXNIC_ETH_HEADER;
constexpr int kUnbound = -1;

int fail(int error) {
    errno = error;
    return -1;
}

} // namespace

struct PlxnicSocket {
    int fd = -1;
    bool packet = false; // a packet socket on an interface, else an attached descriptor
    char nic[IFNAMSIZ] = {};
    uint32_t framing = PLXNIC_FRAMING_8023;
    uint8_t mac[6] = {};
    uint32_t macLength = 0;
    uint32_t maxData = 0;
    int stream = kUnbound;
    uint8_t sap = PLXNIC_SAP;
    std::vector<uint8_t> frame;
};

namespace {

// The interface's hardware address, its framing and the MTU.
int read_interface(const char* nic, uint32_t* framing, uint8_t* mac, uint32_t* mtu) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ifreq req{};
    std::snprintf(req.ifr_name, IFNAMSIZ, "%s", nic);
    int status = ioctl(fd, SIOCGIFHWADDR, &req);
    if (status == 0) {
        const int type = req.ifr_hwaddr.sa_family;
        if (type == ARPHRD_ETHER)
            *framing = PLXNIC_FRAMING_8023;
        else if (type == ARPHRD_ARCNET)
            *framing = PLXNIC_FRAMING_ARCNET;
        else
            status = fail(EAFNOSUPPORT);
        std::memcpy(mac, req.ifr_hwaddr.sa_data, PlxnicAddressLength(*framing));
    }
    if (status == 0 && (status = ioctl(fd, SIOCGIFMTU, &req)) == 0)
        *mtu = static_cast<uint32_t>(req.ifr_mtu);
    const int error = errno;
    close(fd);
    errno = error;
    return status;
}

// ENETDOWN while the interface is not up.
int check_up(const char* nic) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ifreq req{};
    std::snprintf(req.ifr_name, IFNAMSIZ, "%s", nic);
    int status = ioctl(fd, SIOCGIFFLAGS, &req);
    const int error = errno;
    close(fd);
    if (status != 0)
        return fail(error);
    return (req.ifr_flags & IFF_UP) != 0 ? 0 : fail(ENETDOWN);
}

int bind_interface(PlxnicSocket* s) {
    uint32_t mtu = 0;
    if (check_up(s->nic) != 0 || read_interface(s->nic, &s->framing, s->mac, &mtu) != 0)
        return -1;
    sockaddr_ll at{};
    at.sll_family = AF_PACKET;
    at.sll_protocol = htons(ETH_P_802_2);
    at.sll_ifindex = static_cast<int>(if_nametoindex(s->nic));
    if (at.sll_ifindex == 0)
        return -1;
    if (bind(s->fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
        return -1;
    s->macLength = PlxnicAddressLength(s->framing);
    s->maxData = PlxnicMaxData(s->framing, mtu);
    return 0;
}

// Whether a received frame belongs to the bound stream. Copies of the
// station's own frames that a packet socket sees go to neither.
bool in_stream(const PlxnicSocket* s, const PLXNIC_FRAME& f, int pktType) {
    if (pktType == PACKET_OUTGOING || pktType == PACKET_OTHERHOST || pktType == PACKET_MULTICAST)
        return false;
    if (std::memcmp(f.source, s->mac, s->macLength) == 0)
        return false;
    if (PlxnicIsBroadcast(s->framing, f.destination))
        return s->stream == PLXNIC_BROADCAST;
    return s->stream == PLXNIC_STATION && std::memcmp(f.destination, s->mac, s->macLength) == 0;
}

// A malformed frame may have no destination to go by: the station stream
// reports it, so that it is counted once.
bool malformed_is_ours(const PlxnicSocket* s, int pktType) {
    return pktType != PACKET_OUTGOING && s->stream == PLXNIC_STATION;
}

// A socket record owning fd; fd is closed when there is no memory for it.
PlxnicSocket* socket_over(int fd) {
    auto* s = new (std::nothrow) PlxnicSocket;
    if (s == nullptr) {
        close(fd);
        errno = ENOMEM;
        return nullptr;
    }
    s->fd = fd;
    return s;
}

void put_sender(const PlxnicSocket* s, const PLXNIC_FRAME& f, void* from) {
    SOCKADDR_PLXNIC sender{};
    sender.family = PLXNIC_FAMILY;
    sender.kind = PLXNIC_KIND_FULL;
    sender.sap = f.ssap;
    sender.addressLength = static_cast<uint16_t>(s->macLength);
    std::memcpy(sender.address, f.source, s->macLength);
    std::memcpy(from, &sender, sizeof sender);
}

} // namespace

extern "C" PLXNIC_SOCKET* PlxnicOpen(const char* nic) {
    if (nic == nullptr || std::strlen(nic) >= IFNAMSIZ) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    // Protocol 0: nothing arrives before the bind names the interface.
    const int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    PlxnicSocket* s = socket_over(fd);
    if (s == nullptr)
        return nullptr;
    s->packet = true;
    std::snprintf(s->nic, IFNAMSIZ, "%s", nic);
    return s;
}

extern "C" PLXNIC_SOCKET* PlxnicAttach(int fd, uint32_t framing, const uint8_t* mac,
                                       uint32_t macLength, uint32_t maxData) {
    if (fd < 0 || mac == nullptr || macLength == 0 || macLength != PlxnicAddressLength(framing)) {
        if (fd >= 0)
            close(fd);
        errno = EINVAL;
        return nullptr;
    }
    PlxnicSocket* s = socket_over(fd);
    if (s == nullptr)
        return nullptr;
    s->framing = framing;
    std::memcpy(s->mac, mac, macLength);
    s->macLength = macLength;
    s->maxData = PlxnicMaxData(framing, maxData + PLXNIC_LLC_HEADER);
    return s;
}

extern "C" void PlxnicClose(PLXNIC_SOCKET* s) {
    if (s == nullptr)
        return;
    close(s->fd);
    delete s;
}

extern "C" int PlxnicFd(const PLXNIC_SOCKET* s) {
    return s != nullptr ? s->fd : -1;
}

extern "C" int PlxnicBind(PLXNIC_SOCKET* s, const void* address, size_t size) {
    if (s == nullptr)
        return fail(EBADF);
    const int type = PlxnicAddressType(address, size, nullptr);
    if (type != 0)
        return fail(type);
    SOCKADDR_PLXNIC_BIND form;
    std::memcpy(&form, address, sizeof form);
    if (form.kind != PLXNIC_KIND_BIND || s->stream != kUnbound ||
        (form.socketIndex != PLXNIC_STATION && form.socketIndex != PLXNIC_BROADCAST))
        return fail(EINVAL);
    if (s->packet && bind_interface(s) != 0)
        return -1;
    try {
        s->frame.resize(kFrameRoom);
    } catch (...) {
        return fail(ENOMEM);
    }
    s->sap = form.sap;
    s->stream = form.socketIndex;
    return 0;
}

extern "C" int PlxnicSetBuffers(PLXNIC_SOCKET* s, int octets) {
    if (s == nullptr)
        return fail(EBADF);
    if (setsockopt(s->fd, SOL_SOCKET, SO_RCVBUF, &octets, sizeof octets) != 0)
        return -1;
    return setsockopt(s->fd, SOL_SOCKET, SO_SNDBUF, &octets, sizeof octets);
}

extern "C" int PlxnicQueryAddress(const PLXNIC_SOCKET* s, PLXNIC_ADDRESS_INFO* info) {
    if (s == nullptr || info == nullptr)
        return fail(EINVAL);
    uint32_t framing = s->framing;
    uint8_t mac[6] = {};
    uint32_t maxData = s->maxData;
    std::memcpy(mac, s->mac, sizeof mac);
    if (s->packet) {
        uint32_t mtu = 0;
        if (read_interface(s->nic, &framing, mac, &mtu) != 0)
            return -1;
        maxData = PlxnicMaxData(framing, mtu);
    }
    *info = {};
    info->addressLength = PlxnicAddressLength(framing);
    std::memcpy(info->address, mac, info->addressLength);
    info->maxDataLength = maxData;
    return 0;
}

extern "C" ssize_t PlxnicSendTo(PLXNIC_SOCKET* s, const void* data, size_t size, const void* to,
                                size_t toSize) {
    if (s == nullptr)
        return fail(EBADF);
    int broadcast = 0;
    const int type = PlxnicAddressType(to, toSize, &broadcast);
    if (type != 0)
        return fail(type);
    SOCKADDR_PLXNIC dest;
    std::memcpy(&dest, to, sizeof dest);
    if (dest.kind != PLXNIC_KIND_FULL || (!broadcast && dest.addressLength != s->macLength))
        return fail(EINVAL);
    if (s->stream == kUnbound)
        return fail(ENOTCONN);
    if (size > s->maxData)
        return fail(EMSGSIZE);
    PLXNIC_FRAME f{};
    if (broadcast)
        std::memset(f.destination, s->framing == PLXNIC_FRAMING_ARCNET ? 0x00 : 0xFF, 6);
    else
        std::memcpy(f.destination, dest.address, s->macLength);
    std::memcpy(f.source, s->mac, s->macLength);
    f.dsap = dest.sap;
    f.ssap = s->sap;
    f.data = static_cast<const uint8_t*>(data);
    f.size = size;
    const size_t length = PlxnicBuildFrame(s->framing, &f, s->frame.data(), s->frame.size());
    if (length == 0)
        return fail(EMSGSIZE);
    const ssize_t sent = send(s->fd, s->frame.data(), length, MSG_NOSIGNAL);
    return sent < 0 ? -1 : static_cast<ssize_t>(size);
}

extern "C" ssize_t PlxnicRecvFrom(PLXNIC_SOCKET* s, void* data, size_t size, void* from,
                                  size_t* received) {
    if (s == nullptr || from == nullptr)
        return fail(EINVAL);
    if (s->stream == kUnbound)
        return fail(ENOTCONN);
    for (;;) {
        sockaddr_ll link{};
        socklen_t linkSize = sizeof link;
        const ssize_t n = recvfrom(s->fd, s->frame.data(), s->frame.size(), MSG_DONTWAIT,
                                   s->packet ? reinterpret_cast<sockaddr*>(&link) : nullptr,
                                   s->packet ? &linkSize : nullptr);
        if (n < 0)
            return -1;
        const int pktType = s->packet ? link.sll_pkttype : -1;
        PLXNIC_FRAME f{};
        const int parsed =
            PlxnicParseFrame(s->framing, s->frame.data(), static_cast<size_t>(n), &f);
        if (parsed == PLXNIC_FRAME_MALFORMED && malformed_is_ours(s, pktType))
            return fail(EBADMSG);
        if (parsed != PLXNIC_FRAME_OK || !in_stream(s, f, pktType))
            continue;
        put_sender(s, f, from);
        const size_t kept = f.size < size ? f.size : size;
        if (kept > 0)
            std::memcpy(data, f.data, kept);
        if (received != nullptr)
            *received = kept;
        if (f.size > size)
            return fail(EMSGSIZE);
        return static_cast<ssize_t>(f.size);
    }
}
