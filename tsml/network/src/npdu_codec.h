// The NPDU header as it travels on the wire (135-2004 6.2): version,
// control, the optional destination and source addresses, the hop count and,
// for network-layer messages, the message type and vendor identifier. Pure
// functions: the parser reads nothing it has not checked against the octets it
// was given, the builder tells the size it needs before writing.
#pragma once

#include <cstdint>

namespace nl {

constexpr uint8_t kNpduVersion = 1;
constexpr uint8_t kCtrlNetMessage = 0x80;
constexpr uint8_t kCtrlDnet = 0x20;
constexpr uint8_t kCtrlSnet = 0x08;
constexpr uint8_t kCtrlExpectingReply = 0x04;
constexpr uint8_t kCtrlPriority = 0x03;
constexpr uint8_t kMaxMac = 7;
constexpr uint8_t kFirstVendorMessage = 0x80;
constexpr uint16_t kGlobalNet = 0xFFFF;

// One address field (DNET/DLEN/DADR or SNET/SLEN/SADR). `len` is the length
// octet as received; at most the first kMaxMac octets are kept in `mac`.
struct NpduAddress {
    uint16_t net = 0;
    uint8_t len = 0;
    uint8_t mac[kMaxMac] = {};
    uint8_t kept() const { return len > kMaxMac ? kMaxMac : len; }
};

struct NpduHeader {
    uint8_t control = 0;
    bool has_dnet = false;
    bool has_snet = false;
    NpduAddress dest;
    NpduAddress source;
    uint8_t hop_count = 255;
    uint32_t hop_offset = 0; // where the hop count sits, for the decrement in place
    uint8_t msg_type = 0;
    uint16_t vendor = 0;
    uint32_t length = 0; // octets of the header, the APDU or message data follow

    bool net_message() const { return (control & kCtrlNetMessage) != 0; }
    uint8_t priority() const { return control & kCtrlPriority; }
    bool expecting_reply() const { return (control & kCtrlExpectingReply) != 0; }
};

enum class NpduParse {
    Ok,
    Short,      // fewer octets than the header announces (or fewer than 2)
    BadVersion, // version other than 1
};

NpduParse parse_npdu(const uint8_t* data, uint32_t size, NpduHeader* out);

// What a new header carries. A destination is written as DNET, DLEN, DADR and
// is followed by the hop count; lengths are written as held, also when 0.
struct NpduBuild {
    bool net_message = false;
    const NpduAddress* source = nullptr;
    const NpduAddress* dest = nullptr;
    uint8_t hop_count = 255;
    uint8_t priority = 0;
    bool expecting_reply = false;
    uint8_t msg_type = 0;
    uint16_t vendor = 0;
};

uint32_t npdu_header_size(const NpduBuild& b);
// Writes the header into out[0..cap); 0 when cap is smaller than the header.
uint32_t write_npdu_header(const NpduBuild& b, uint8_t* out, uint32_t cap);

inline uint16_t get_u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline void put_u16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

} // namespace nl
