// A BACnet device played by the test on a UDP socket of a loopback address:
// it writes hand-made APDUs in BVLL and NPDU frames to a service and reads
// the APDUs the service sends it, with bounded waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "raw_pipe.h"
#include "tsml_pipelink.h"

namespace tsmltest {

// The B/IP address of an IPv4 address and UDP port: four octets of address,
// two of port, as a local NADDRESS.
inline NADDRESS bip_address(const uint8_t ip[4], uint16_t udp) {
    NADDRESS a{};
    a.form = NADDRESS_FORM_ENCODED;
    a.mac_len = 6;
    std::memcpy(a.mac, ip, 4);
    a.mac[4] = static_cast<uint8_t>(udp >> 8);
    a.mac[5] = static_cast<uint8_t>(udp);
    return a;
}

// An APDU as the peer received it, with the NPDU's expecting-reply flag.
struct Received {
    Bytes apdu;
    bool expecting_reply = false;
    uint8_t priority = 0;
};

class UdpPeer {
public:
    explicit UdpPeer(const uint8_t ip[4]) {
        std::memcpy(ip_, ip, 4);
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        std::memcpy(&a.sin_addr, ip, 4);
        socklen_t len = sizeof a;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            udp_ = ntohs(a.sin_port);
    }
    ~UdpPeer() {
        if (fd_ >= 0)
            close(fd_);
    }
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool ready() const { return udp_ != 0; }
    NADDRESS address() const { return bip_address(ip_, udp_); }

    // An Original-Unicast-NPDU without network addresses carrying the APDU.
    bool send(const uint8_t ip[4], uint16_t udp, const Bytes& apdu, bool expecting_reply = false) {
        Bytes npdu{0x01, static_cast<uint8_t>(expecting_reply ? 0x04 : 0x00)};
        npdu.insert(npdu.end(), apdu.begin(), apdu.end());
        return send_npdu(ip, udp, npdu);
    }
    // An Original-Unicast-NPDU carrying the NPDU as given.
    bool send_npdu(const uint8_t ip[4], uint16_t udp, const Bytes& npdu) {
        Bytes frame{0x81, 0x0A, 0, 0};
        frame.insert(frame.end(), npdu.begin(), npdu.end());
        frame[2] = static_cast<uint8_t>(frame.size() >> 8);
        frame[3] = static_cast<uint8_t>(frame.size());
        sockaddr_in to{};
        to.sin_family = AF_INET;
        std::memcpy(&to.sin_addr, ip, 4);
        to.sin_port = htons(udp);
        return sendto(fd_, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&to),
                      sizeof to) == static_cast<ssize_t>(frame.size());
    }

    // The next APDU (network-layer messages are skipped); nullopt when none
    // came within the limit.
    std::optional<Received> receive(std::chrono::milliseconds limit = std::chrono::seconds(3)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() < 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            uint8_t frame[2048];
            const ssize_t n = recv(fd_, frame, sizeof frame, 0);
            if (n <= 0)
                return std::nullopt;
            if (auto r = parse(frame, static_cast<size_t>(n)))
                return r;
        }
    }

    // True when no APDU came within the time.
    bool quiet(std::chrono::milliseconds time) { return !receive(time).has_value(); }

private:
    // BVLL head, then the NPDU: version, control, optional DNET and SNET with
    // their addresses, a hop count when DNET is present.
    static std::optional<Received> parse(const uint8_t* f, size_t n) {
        if (n < 6 || f[0] != 0x81 || f[4] != 0x01)
            return std::nullopt;
        const uint8_t control = f[5];
        size_t at = 6;
        if (control & 0x80)
            return std::nullopt;
        if (control & 0x20) {
            if (at + 3 > n)
                return std::nullopt;
            at += 3 + f[at + 2];
        }
        if (control & 0x08) {
            if (at + 3 > n)
                return std::nullopt;
            at += 3 + f[at + 2];
        }
        if (control & 0x20)
            at += 1;
        if (at > n)
            return std::nullopt;
        Received r;
        r.apdu.assign(f + at, f + n);
        r.expecting_reply = (control & 0x04) != 0;
        r.priority = control & 0x03;
        return r;
    }

    uint8_t ip_[4];
    int fd_ = -1;
    uint16_t udp_ = 0;
};

} // namespace tsmltest
