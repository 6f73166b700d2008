// Network-layer message data, read with a length check before every field.
#include "netmsg_codec.h"

#include "npdu_codec.h"

namespace nl {

OptionalDnet read_optional_dnet(const uint8_t* data, uint32_t size, uint16_t* dnet) {
    if (size == 0)
        return OptionalDnet::Absent;
    if (size < kDnetSize)
        return OptionalDnet::Malformed;
    *dnet = get_u16(data);
    return OptionalDnet::Present;
}

uint32_t read_dnet_list(const uint8_t* data, uint32_t size, uint16_t* out, uint32_t max) {
    // Integer division leaves out an odd last octet: 5 octets give n = 2 and the fifth is never
    // read.
    uint32_t n = size / kDnetSize;
    if (n > max)
        n = max;
    for (uint32_t i = 0; i < n; ++i)
        out[i] = get_u16(data + i * kDnetSize);
    return n;
}

uint32_t write_dnet_list(const uint16_t* dnets, uint32_t count, uint8_t* out, uint32_t cap) {
    // Only whole entries are written: cap 5 with 3 networks gives n = 2 and a return of 4. The
    // list is cut without an error.
    uint32_t n = cap / kDnetSize;
    if (n > count)
        n = count;
    for (uint32_t i = 0; i < n; ++i)
        put_u16(out + i * kDnetSize, dnets[i]);
    return n * kDnetSize;
}

bool read_could_be_router(const uint8_t* data, uint32_t size, CouldBeRouter* out) {
    if (size < 3)
        return false;
    out->dnet = get_u16(data);
    out->performance = data[2];
    return true;
}

bool read_reject(const uint8_t* data, uint32_t size, RejectData* out) {
    if (size < kRejectDataSize)
        return false;
    out->reason = data[0];
    out->dnet = get_u16(data + 1);
    return true;
}

void write_reject(uint8_t reason, uint16_t dnet, uint8_t* out) {
    out[0] = reason;
    put_u16(out + 1, dnet);
}

bool read_routing_table(const uint8_t* data, uint32_t size, RoutingEntry* out, uint32_t* count) {
    *count = 0;
    if (size < 1)
        return false;
    // One octet holds at most 255, which is kMaxRoutingEntries, so the loop cannot run past the
    // caller's array.
    const uint32_t n = data[0];
    uint32_t pos = 1;
    for (uint32_t i = 0; i < n; ++i) {
        // pos never passes size, because both advances are checked beforehand, so the unsigned
        // size - pos cannot wrap. With n = 1 and info = 2 the data needs 1 + 4 + 2 = 7 octets;
        // with 6, the check on info sees 1 < 2 and fails. Entries read before a failure stay in
        // out while *count is still 0.
        if (size - pos < kRoutingEntrySize)
            return false;
        out[i].dnet = get_u16(data + pos);
        out[i].port_id = data[pos + 2];
        const uint32_t info = data[pos + 3];
        pos += kRoutingEntrySize;
        if (size - pos < info)
            return false;
        pos += info;
    }
    *count = n;
    return true;
}

uint32_t write_routing_table(const RoutingEntry* entries, uint32_t count, uint8_t* out,
                             uint32_t cap) {
    const uint32_t size = 1 + count * kRoutingEntrySize;
    // An empty table returns 1 for its count octet, so 0 can only mean failure.
    if (count > kMaxRoutingEntries || cap < size)
        return 0;
    out[0] = static_cast<uint8_t>(count);
    uint8_t* p = out + 1;
    for (uint32_t i = 0; i < count; ++i, p += kRoutingEntrySize) {
        put_u16(p, entries[i].dnet);
        p[2] = entries[i].port_id;
        p[3] = 0;
    }
    return size;
}

} // namespace nl
