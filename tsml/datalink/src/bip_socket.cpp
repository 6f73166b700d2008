// The sockets of one B/IP port: its own address from Nic and
// Secondary_Info, the unicast socket bound to it, the subnet mask and local
// broadcast address, and the sockets that hear broadcasts.
//
// A socket bound to a unicast address hears no broadcasts here, so each port
// also binds its subnet's broadcast address and 255.255.255.255 on its UDP
// port. Those sockets share their address with other ports and programs
// (SO_REUSEADDR); the unicast socket does not, so a second port or program on
// the same address and UDP port fails to bind.
#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "bip_internal.h"
#include "bvll.h"

namespace bip {
namespace {

constexpr int kAttempts = 10;
constexpr auto kPause = std::chrono::milliseconds(20);
constexpr uint32_t kMaskTextSize = 24;

// The first IPv4 address of a host name or dotted address.
bool resolve(const char* host, uint32_t* ip) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
        OSALogMessage(OSA_LOG_ERROR, "BIP: Cannot get IP address for '%s'", host);
        errno = EHOSTUNREACH;
        return false;
    }
    *ip = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

// A dotted address other than 0.0.0.0 is taken as it is; any other Nic is
// resolved; an empty one stands for the host's own address.
bool own_ip(const char* nic, uint32_t* ip) {
    in_addr parsed{};
    if (inet_pton(AF_INET, nic, &parsed) == 1 && parsed.s_addr != 0) {
        *ip = parsed.s_addr;
        return true;
    }
    if (nic[0] != '\0')
        return resolve(nic, ip);
    if (!OSAGetHostAddress(ip)) {
        OSALogMessage(OSA_LOG_ERROR, "BIP: Cannot get local hostname");
        errno = EADDRNOTAVAIL;
        return false;
    }
    return true;
}

// The own UDP port: the /UDP switch of Secondary_Info, else 47808.
bool own_udp_port(const char* info, uint16_t* port) {
    int32_t value = kDefaultUdpPort;
    if (CmdLineGetInt(info, "UDP", &value) && (value < 1 || value > 0xFFFF)) {
        OSALogMessage(OSA_LOG_ERROR, "BIP: Invalid UDP port %d in '%s'", value, info);
        return false;
    }
    *port = htons(static_cast<uint16_t>(value));
    return true;
}

bool set_options(int fd, bool shared) {
    int32_t size = CFG_DEF_SOCKET_BUFFER_SIZE;
    CfgReadLong(CFG_DL_SOCKET_BUFFER_SIZE, &size, CFG_DEF_SOCKET_BUFFER_SIZE);
    const int on = 1;
    return setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) == 0 &&
           (!shared || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0);
}

int new_socket(bool shared) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd >= 0 && !set_options(fd, shared)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool bind_to(int fd, const sockaddr_in& address) {
    return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// The mask of the broadcast-capable interface that holds the address; 0 when
// there is none (loopback, or the address is on no interface).
uint32_t interface_mask(uint32_t ip) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    uint32_t mask = 0;
    for (const ifaddrs* i = list; i != nullptr && mask == 0; i = i->ifa_next)
        if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET &&
            (i->ifa_flags & IFF_BROADCAST) && i->ifa_netmask != nullptr &&
            reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr == ip)
            mask = reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr;
    freeifaddrs(list);
    return mask;
}

// The mask of This_Subnet_Mask, else the mask of the interface that holds the
// own address, else the class mask of the own address. The class mask alone
// is wrong on today's subnets: on 10.1.0.1/24 its broadcast 10.255.255.255 is
// no local address, so the port could not bind it and would never start.
uint32_t subnet_mask(uint32_t entry, uint32_t ownIp) {
    char text[kMaskTextSize] = {};
    uint32_t size = sizeof text;
    if (CfgReadPortString(entry, CFG_PORT_BIP_THIS_SUBNET_MASK, text, &size, "") &&
        text[0] != '\0') {
        const uint32_t mask = inet_addr(text);
        if (mask == 0 || mask == 0xFFFFFFFFu)
            OSALogMessage(OSA_LOG_WARNING, "B/IP subDL: invalid IP subnet mask %s specified", text);
        return mask;
    }
    if (const uint32_t mask = interface_mask(ownIp); mask != 0)
        return mask;
    const uint8_t first = static_cast<uint8_t>(ntohl(ownIp) >> 24);
    if ((first & 0x80) == 0)
        return htonl(0xFF000000u);
    if ((first & 0xC0) == 0x80)
        return htonl(0xFFFF0000u);
    return htonl(0xFFFFFF00u);
}

// Determines the own address and binds the unicast socket, sharing the
// attempts between both steps.
uint32_t bind_own(BipPort* bip, DL_PORT* port) {
    int attempts = kAttempts;
    uint32_t ip = 0;
    while (!own_ip(port->Nic, &ip)) {
        OSALogMessage(OSA_LOG_ERROR, "BIP: Cannot determine socket address: %d", errno);
        if (--attempts <= 0)
            return DL_ST_BAD_ADDRESS;
        std::this_thread::sleep_for(kPause);
    }
    bip->own.sin_family = AF_INET;
    bip->own.sin_addr.s_addr = ip;
    bip->socket = new_socket(false);
    if (bip->socket < 0)
        return DL_ST_NO_RESOURCES;
    while (!bind_to(bip->socket, bip->own)) {
        OSALogMessage(OSA_LOG_ERROR, "BIP: Cannot bind: %d", errno);
        if (--attempts <= 0)
            return DL_ST_BAD_ADDRESS;
        std::this_thread::sleep_for(kPause);
    }
    return DL_OK;
}

int broadcast_socket(uint32_t ip, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ip;
    address.sin_port = port;
    int fd = new_socket(true);
    if (fd >= 0 && !bind_to(fd, address)) {
        OSALogMessage(OSA_LOG_ERROR, "BIP: Cannot bind: %d", errno);
        close(fd);
        return -1;
    }
    return fd;
}

// The subnet broadcast address of the interface that holds the address, from
// the interface's mask (a broadcast address need not be configured); 0 when
// the interface has none (loopback) or the address is on no interface.
uint32_t interface_broadcast(uint32_t ip) {
    const uint32_t mask = interface_mask(ip);
    return mask == 0 ? 0 : ip | ~mask;
}

// A socket for a broadcast address unless the address is the own or the
// global one, or one of the port's sockets has it already.
bool listen_on(BipPort* bip, uint32_t address, uint32_t taken, int* fd) {
    if (address == 0 || address == bip->own.sin_addr.s_addr || address == INADDR_BROADCAST ||
        address == taken)
        return true;
    *fd = broadcast_socket(address, bip->own.sin_port);
    return *fd >= 0;
}

// The sockets that hear the subnet's and the global broadcasts: the local
// broadcast address of the configured mask, the interface's own broadcast
// address when that differs (so a port with a wrong mask still hears its
// neighbours), and 255.255.255.255. A port bound to the wildcard address
// hears them all on its own socket.
uint32_t open_broadcast_sockets(BipPort* bip) {
    const uint32_t own = bip->own.sin_addr.s_addr;
    const uint32_t local = bip->localBroadcast.sin_addr.s_addr;
    if (own == INADDR_ANY || own == INADDR_BROADCAST)
        return DL_OK;
    if (!listen_on(bip, local, 0, &bip->subnetSocket) ||
        !listen_on(bip, interface_broadcast(own), local, &bip->ifaceSocket))
        return DL_ST_BAD_ADDRESS;
    bip->globalSocket = broadcast_socket(INADDR_BROADCAST, bip->own.sin_port);
    return bip->globalSocket < 0 ? DL_ST_BAD_ADDRESS : DL_OK;
}

} // namespace

uint32_t open_sockets(BipPort* bip, DL_PORT* port) {
    bip->socket = bip->subnetSocket = bip->ifaceSocket = bip->globalSocket = -1;
    if (!own_udp_port(port->Secondary_Info, &bip->own.sin_port))
        return DL_ST_BAD_ADDRESS;
    uint32_t status = bind_own(bip, port);
    if (status == DL_OK) {
        bip->mask = subnet_mask(port->entryIndex, bip->own.sin_addr.s_addr);
        bip->localBroadcast = bip->own;
        bip->localBroadcast.sin_addr.s_addr = bip->own.sin_addr.s_addr | ~bip->mask;
        status = open_broadcast_sockets(bip);
    }
    if (status != DL_OK)
        close_sockets(bip);
    else
        size_receive_buffers(bip, port);
    return status;
}

void close_sockets(BipPort* bip) {
    for (int* fd : {&bip->socket, &bip->subnetSocket, &bip->ifaceSocket, &bip->globalSocket}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

bool send_datagram(BipPort* bip, const uint8_t* data, uint32_t size, const sockaddr_in& to) {
    ssize_t sent =
        sendto(bip->socket, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent == static_cast<ssize_t>(size))
        return true;
    OSALogLimited(OSA_LOG_ERROR, "B/IP subDL: sendto failed: error = %d", errno);
    DlCountDrop(DL_CNT_XMT_FAILED);
    return false;
}

void send_result(BipPort* bip, uint16_t code, const sockaddr_in& to) {
    uint8_t result[bvll::kResultSize];
    bvll::put_result(result, code);
    send_datagram(bip, result, sizeof result, to);
}

} // namespace bip
