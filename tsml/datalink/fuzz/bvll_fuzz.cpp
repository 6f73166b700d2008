// Fuzz target of the BVLL check of a received datagram and of the table data
// a BBMD takes from the network: the check reads only the octets received,
// whatever the length field says, and a Write-BDT body is read entry by entry
// within its length. The first input octet says how much of the datagram the
// receive buffer kept, as with a datagram larger than the buffer.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bip_bbmd.h"
#include "bip_internal.h"
#include "bvll.h"
#include "osa.h"

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

// The port's own address is the table's first entry, so the rule that the
// own entry appears exactly once is reached as often as the others.
void read_write_bdt(const uint8_t* body, uint32_t size) {
    if (size == 0 || size % bip::kBdtEntrySize != 0)
        return;
    bip::BipPort port{};
    bvll::get_address(body, &port.own.sin_addr.s_addr, &port.own.sin_port);
    port.mask = 0x00FFFFFFu;
    bip::NewBdt table;
    const uint32_t count = size / bip::kBdtEntrySize;
    if (bip::parse_bdt(&port, body, count, &table) == bip::BdtCheck::kOk) {
        require(table.count < count);
        OSAFree(table.entries);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > bvll::kMaxLength + 1)
        return 0;
    const auto datagram = static_cast<uint32_t>(size - 1);
    const uint32_t cut = (data[0] & 1) ? std::min<uint32_t>(data[0] >> 1, datagram) : 0;
    const uint32_t received = datagram - cut;
    // Only the received octets exist, so a read past them is a finding.
    const std::vector<uint8_t> buffer(data + 1, data + 1 + received);
    bvll::Header header{};
    if (bvll::parse(buffer.data(), received, datagram, &header) != bvll::Check::kOk)
        return 0;
    require(header.length >= bvll::header_size(header.function));
    require(header.length <= datagram);
    // A cut datagram goes on with what was received, as the receive thread does.
    const uint32_t used = std::min<uint32_t>(header.length, received);
    if (header.function == bvll::kWriteBdt && used >= bvll::kHeaderSize)
        read_write_bdt(buffer.data() + bvll::kHeaderSize, used - bvll::kHeaderSize);
    return 0;
}
