// The octets of B/IP frames the benchmarks build and read themselves, by
// name, and the reading of a frame's network header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

constexpr uint8_t kBvlcType = 0x81;
constexpr uint8_t kOriginalUnicast = 0x0A;
constexpr uint8_t kOriginalBroadcast = 0x0B;
constexpr size_t kBvllSize = 4;
constexpr uint8_t kNpduVersion = 0x01;
constexpr uint8_t kExpectingReply = 0x04;
constexpr uint8_t kSourcePresent = 0x08;
constexpr uint8_t kDestinationPresent = 0x20;

struct NetworkHeader {
    size_t apdu;    // offset of the APDU in the frame
    bool routed;    // a source network is named
    bool addressed; // a destination network is named
};

// The network header of a B/IP frame of n octets; apdu 0 when the frame is
// too short for it or of another version.
inline NetworkHeader network_header(const uint8_t* f, size_t n) {
    NetworkHeader h{0, false, false};
    if (n < kBvllSize + 2 || f[0] != kBvlcType || f[kBvllSize] != kNpduVersion)
        return h;
    const uint8_t control = f[kBvllSize + 1];
    size_t at = kBvllSize + 2;
    h.addressed = (control & kDestinationPresent) != 0;
    h.routed = (control & kSourcePresent) != 0;
    // A network number and an address length, then the address.
    for (bool present : {h.addressed, h.routed}) {
        if (!present)
            continue;
        if (n < at + 3)
            return h;
        at += 3 + f[at + 2];
    }
    if (h.addressed)
        ++at; // the hop count
    h.apdu = at <= n ? at : 0;
    return h;
}

} // namespace bench
