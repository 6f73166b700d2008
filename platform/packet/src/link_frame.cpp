// Building and parsing the link frames: 802.3 with an 802.2 LLC header, and
// the BACnet ARCNET frame. Nothing here trusts a length it has not checked
// against the octets it was given.
#include <cstring>

#include "plxnic.h"
#include "plxnic_frame.h"

namespace {

constexpr uint8_t kUnnumberedInformation = 0x03;
constexpr uint8_t kArcnetSystemCode = 0xCD;
constexpr uint8_t kEthBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kArcBroadcast = 0x00;

size_t build_8023(const PLXNIC_FRAME* f, uint8_t* out, size_t room) {
    const size_t length = PLXNIC_LLC_HEADER + f->size;
    if (length > PLXNIC_ETH_MAX_LENGTH)
        return 0;
    size_t total = PLXNIC_ETH_HEADER + length;
    const size_t padded = total < PLXNIC_ETH_MIN_FRAME ? PLXNIC_ETH_MIN_FRAME : total;
    if (padded > room)
        return 0;
    std::memcpy(out, f->destination, 6);
    std::memcpy(out + 6, f->source, 6);
    out[12] = static_cast<uint8_t>(length >> 8);
    out[13] = static_cast<uint8_t>(length);
    out[14] = f->dsap;
    out[15] = f->ssap;
    out[16] = kUnnumberedInformation;
    if (f->size > 0)
        std::memcpy(out + PLXNIC_ETH_HEADER + PLXNIC_LLC_HEADER, f->data, f->size);
    std::memset(out + total, 0, padded - total);
    return padded;
}

size_t build_arcnet(const PLXNIC_FRAME* f, uint8_t* out, size_t room) {
    const size_t total = PLXNIC_ARC_HEADER + f->size;
    if (f->size > PLXNIC_ARC_MAX_DATA || total > room)
        return 0;
    out[0] = f->source[0];
    out[1] = f->destination[0];
    out[2] = kArcnetSystemCode;
    out[3] = f->dsap;
    out[4] = f->ssap;
    out[5] = kUnnumberedInformation;
    if (f->size > 0)
        std::memcpy(out + PLXNIC_ARC_HEADER, f->data, f->size);
    return total;
}

// The LLC header after the link header: BACnet's access point in DSAP and an
// unnumbered-information frame. SSAP's low bit marks a response and is kept.
int check_llc(const uint8_t* llc, PLXNIC_FRAME* f) {
    if (llc[0] != PLXNIC_SAP || (llc[1] & 0xFE) != PLXNIC_SAP || llc[2] != kUnnumberedInformation)
        return PLXNIC_FRAME_OTHER;
    f->dsap = llc[0];
    f->ssap = llc[1];
    return PLXNIC_FRAME_OK;
}

int parse_8023(const uint8_t* octets, size_t size, PLXNIC_FRAME* f) {
    if (size < PLXNIC_ETH_HEADER)
        return PLXNIC_FRAME_MALFORMED;
    const size_t length = static_cast<size_t>(octets[12]) << 8 | octets[13];
    if (length > PLXNIC_ETH_MAX_LENGTH)
        return PLXNIC_FRAME_OTHER;
    if (length < PLXNIC_LLC_HEADER || size < PLXNIC_ETH_HEADER + PLXNIC_LLC_HEADER)
        return PLXNIC_FRAME_MALFORMED;
    const int llc = check_llc(octets + PLXNIC_ETH_HEADER, f);
    if (llc != PLXNIC_FRAME_OK)
        return llc;
    if (PLXNIC_ETH_HEADER + length > size)
        return PLXNIC_FRAME_MALFORMED;
    std::memcpy(f->destination, octets, 6);
    std::memcpy(f->source, octets + 6, 6);
    f->addressLength = 6;
    f->data = octets + PLXNIC_ETH_HEADER + PLXNIC_LLC_HEADER;
    f->size = length - PLXNIC_LLC_HEADER;
    return PLXNIC_FRAME_OK;
}

int parse_arcnet(const uint8_t* octets, size_t size, PLXNIC_FRAME* f) {
    if (size < 3)
        return PLXNIC_FRAME_MALFORMED;
    if (octets[2] != kArcnetSystemCode)
        return PLXNIC_FRAME_OTHER;
    if (size < PLXNIC_ARC_HEADER)
        return PLXNIC_FRAME_MALFORMED;
    const int llc = check_llc(octets + 3, f);
    if (llc != PLXNIC_FRAME_OK)
        return llc;
    if (size - PLXNIC_ARC_HEADER > PLXNIC_ARC_MAX_DATA)
        return PLXNIC_FRAME_MALFORMED;
    std::memset(f->destination, 0, sizeof f->destination);
    std::memset(f->source, 0, sizeof f->source);
    f->source[0] = octets[0];
    f->destination[0] = octets[1];
    f->addressLength = 1;
    f->data = octets + PLXNIC_ARC_HEADER;
    f->size = size - PLXNIC_ARC_HEADER;
    return PLXNIC_FRAME_OK;
}

} // namespace

extern "C" uint32_t PlxnicAddressLength(uint32_t framing) {
    switch (framing) {
    case PLXNIC_FRAMING_8023:
        return 6;
    case PLXNIC_FRAMING_ARCNET:
        return 1;
    default:
        return 0;
    }
}

extern "C" uint32_t PlxnicMaxData(uint32_t framing, uint32_t mtu) {
    const uint32_t limit =
        framing == PLXNIC_FRAMING_ARCNET ? PLXNIC_ARC_MAX_DATA : PLXNIC_ETH_MAX_LENGTH - 3;
    const uint32_t fits = mtu > PLXNIC_LLC_HEADER ? mtu - PLXNIC_LLC_HEADER : 0;
    return fits < limit ? fits : limit;
}

extern "C" size_t PlxnicBuildFrame(uint32_t framing, const PLXNIC_FRAME* frame, uint8_t* out,
                                   size_t room) {
    if (frame == nullptr || out == nullptr || (frame->size > 0 && frame->data == nullptr))
        return 0;
    switch (framing) {
    case PLXNIC_FRAMING_8023:
        return build_8023(frame, out, room);
    case PLXNIC_FRAMING_ARCNET:
        return build_arcnet(frame, out, room);
    default:
        return 0;
    }
}

extern "C" int PlxnicParseFrame(uint32_t framing, const uint8_t* octets, size_t size,
                                PLXNIC_FRAME* frame) {
    if (octets == nullptr || frame == nullptr)
        return PLXNIC_FRAME_MALFORMED;
    switch (framing) {
    case PLXNIC_FRAMING_8023:
        return parse_8023(octets, size, frame);
    case PLXNIC_FRAMING_ARCNET:
        return parse_arcnet(octets, size, frame);
    default:
        return PLXNIC_FRAME_OTHER;
    }
}

extern "C" int PlxnicIsBroadcast(uint32_t framing, const uint8_t* address) {
    if (framing == PLXNIC_FRAMING_ARCNET)
        return address[0] == kArcBroadcast;
    return std::memcmp(address, kEthBroadcast, sizeof kEthBroadcast) == 0;
}
