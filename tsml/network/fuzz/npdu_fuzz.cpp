// Fuzz target of the NPDU header and the data of every network-layer message:
// a header that parses is written back octet for octet (addresses of up to 7
// octets), and no reader takes more than it was given.
#include <cstdlib>
#include <cstring>

#include "netmsg_codec.h"
#include "npdu_codec.h"

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

nl::NpduBuild build_of(const nl::NpduHeader& h) {
    nl::NpduBuild b;
    b.net_message = h.net_message();
    b.source = h.has_snet ? &h.source : nullptr;
    b.dest = h.has_dnet ? &h.dest : nullptr;
    b.hop_count = h.hop_count;
    b.priority = h.priority();
    b.expecting_reply = h.expecting_reply();
    b.msg_type = h.msg_type;
    b.vendor = h.vendor;
    return b;
}

// The control octet's reserved bits (6 and 4) are not kept, so only headers
// without them come back the same.
void check_round_trip(const uint8_t* data, const nl::NpduHeader& h) {
    if ((h.control & 0x50) != 0 || h.dest.len > nl::kMaxMac || h.source.len > nl::kMaxMac)
        return;
    uint8_t out[64];
    const nl::NpduBuild b = build_of(h);
    require(nl::npdu_header_size(b) == h.length);
    require(nl::write_npdu_header(b, out, sizeof out) == h.length);
    require(std::memcmp(out, data, h.length) == 0);
}

void read_message(const uint8_t* data, uint32_t size, uint8_t type) {
    uint16_t dnets[8];
    nl::RoutingEntry entries[nl::kMaxRoutingEntries];
    uint32_t count = 0;
    uint16_t dnet = 0;
    nl::CouldBeRouter could{};
    nl::RejectData reject{};
    switch (type) {
    case nl::kWhoIsRouter:
        nl::read_optional_dnet(data, size, &dnet);
        break;
    case nl::kIAmRouter:
    case nl::kRouterBusy:
    case nl::kRouterAvailable:
        require(nl::read_dnet_list(data, size, dnets, 8) <= 8);
        break;
    case nl::kICouldBeRouter:
        nl::read_could_be_router(data, size, &could);
        break;
    case nl::kRejectMessage:
        nl::read_reject(data, size, &reject);
        break;
    case nl::kInitRoutingTable:
    case nl::kInitRoutingTableAck:
        if (nl::read_routing_table(data, size, entries, &count))
            require(count <= nl::kMaxRoutingEntries);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF)
        return 0;
    nl::NpduHeader h;
    const auto length = static_cast<uint32_t>(size);
    if (nl::parse_npdu(data, length, &h) != nl::NpduParse::Ok)
        return 0;
    require(h.length <= length);
    require(!h.has_dnet || h.hop_offset < h.length);
    check_round_trip(data, h);
    if (h.net_message())
        read_message(data + h.length, length - h.length, h.msg_type);
    return 0;
}
