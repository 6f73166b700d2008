// A plain UDP socket that plays the other BACnet/IP device in the B/IP tests:
// it sends hand-written BVLL frames and receives what the ports send.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "dl_subdl.h"

namespace dltest {

inline sockaddr_in ipv4(const std::string& ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    return a;
}

// The 6-octet B/IP MAC of an address.
inline std::string bip_mac(const sockaddr_in& a) {
    std::string mac(6, '\0');
    std::memcpy(mac.data(), &a.sin_addr.s_addr, 4);
    std::memcpy(mac.data() + 4, &a.sin_port, 2);
    return mac;
}

inline DL_ADDRESS dl_address(const sockaddr_in& a) {
    DL_ADDRESS d{};
    d.sap = DL_SAP;
    d.macLen = 6;
    std::memcpy(d.mac, bip_mac(a).data(), 6);
    return d;
}

class Peer {
public:
    struct Datagram {
        std::string octets;
        sockaddr_in from;
    };

    explicit Peer(const sockaddr_in& at, bool shared = false) : address_(at) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        // Without this option Linux refuses a sendto to a broadcast address.
        setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        // Set before bind, because the address check there looks at it: UDP sockets that all set
        // it can share one address and port.
        if (shared)
            setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    }
    ~Peer() { close(fd_); }
    // A copy would close the same descriptor a second time.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool bound() const { return bound_; }
    const sockaddr_in& address() const { return address_; }

    bool send(const std::string& octets, const sockaddr_in& to) const {
        return sendto(fd_, octets.data(), octets.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                      sizeof to) == static_cast<ssize_t>(octets.size());
    }

    std::optional<Datagram> receive(std::chrono::milliseconds limit = std::chrono::seconds(2)) {
        pollfd p{fd_, POLLIN, 0};
        // 0 is a timeout and -1 an error; both end as no datagram, and recvfrom runs only once
        // poll has reported the socket.
        if (poll(&p, 1, static_cast<int>(limit.count())) != 1)
            return std::nullopt;
        char buf[2048];
        Datagram d{};
        socklen_t size = sizeof d.from;
        ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&d.from), &size);
        // An n of 0 is an empty datagram, not a failure, and is returned with empty octets.
        if (n < 0)
            return std::nullopt;
        d.octets.assign(buf, static_cast<size_t>(n));
        return d;
    }

private:
    sockaddr_in address_;
    int fd_ = -1;
    bool bound_ = false;
};

// A BVLL frame: type, function, big-endian length, payload.
inline std::string bvll(uint8_t function, const std::string& payload) {
    // The length counts its own four header octets: a payload of 996 gives 1000, sent as 03 E8.
    const size_t length = payload.size() + 4;
    std::string frame = {'\x81', static_cast<char>(function), static_cast<char>(length >> 8),
                         static_cast<char>(length & 0xFF)};
    return frame + payload;
}

} // namespace dltest
