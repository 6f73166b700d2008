// A raw packet socket on an interface, for frames written and read by hand
// in tests of BACnet Ethernet (inside a network namespace of the test's own).
#pragma once

#include <arpa/inet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace dltest {

class PacketWire {
public:
    // ETH_P_802_2 hears the 802.2 frames the interface receives; only
    // ETH_P_ALL also hears the frames it sends.
    PacketWire(const char* nic, uint16_t protocol) {
        fd_ = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(protocol));
        sockaddr_ll at{};
        at.sll_family = AF_PACKET;
        at.sll_protocol = htons(protocol);
        at.sll_ifindex = static_cast<int>(if_nametoindex(nic));
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~PacketWire() {
        if (fd_ >= 0)
            close(fd_);
    }
    PacketWire(const PacketWire&) = delete;
    PacketWire& operator=(const PacketWire&) = delete;

    bool ok() const { return fd_ >= 0; }
    bool send(const std::string& frame) {
        return ::send(fd_, frame.data(), frame.size(), 0) == static_cast<ssize_t>(frame.size());
    }
    // The first frame within about three seconds that the test accepts (the
    // frame and whether the interface sent it); empty when none came.
    std::string next(const std::function<bool(const std::string&, bool)>& wanted) {
        for (int i = 0; i < 300; ++i) {
            char buf[2048];
            sockaddr_ll from{};
            socklen_t size = sizeof from;
            ssize_t n = recvfrom(fd_, buf, sizeof buf, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 0) {
                usleep(10000);
                continue;
            }
            const std::string frame(buf, static_cast<size_t>(n));
            if (wanted(frame, from.sll_pkttype == PACKET_OUTGOING))
                return frame;
        }
        return "";
    }

private:
    int fd_ = -1;
};

} // namespace dltest
