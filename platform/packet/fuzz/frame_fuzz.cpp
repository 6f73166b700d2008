// Fuzz target of the link-frame parser and the socket-address checks. The
// first octet picks the framing; a frame that parses is built again from what
// was parsed and parses to the same NPDU, and nothing reads beyond the input.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plxnic.h"
#include "plxnic_frame.h"

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

void check_frame(uint32_t framing, const uint8_t* octets, size_t size) {
    PLXNIC_FRAME f{};
    const int parsed = PlxnicParseFrame(framing, octets, size, &f);
    require(parsed == PLXNIC_FRAME_OK || parsed == PLXNIC_FRAME_OTHER ||
            parsed == PLXNIC_FRAME_MALFORMED);
    if (parsed != PLXNIC_FRAME_OK)
        return;
    require(f.data >= octets && f.data + f.size <= octets + size);
    std::vector<uint8_t> again(size + PLXNIC_ETH_MIN_FRAME);
    const size_t length = PlxnicBuildFrame(framing, &f, again.data(), again.size());
    require(length > 0);
    PLXNIC_FRAME back{};
    require(PlxnicParseFrame(framing, again.data(), length, &back) == PLXNIC_FRAME_OK);
    require(back.size == f.size && std::memcmp(back.data, f.data, f.size) == 0);
    require(std::memcmp(back.source, f.source, f.addressLength) == 0);
}

void check_address(const uint8_t* octets, size_t size) {
    int broadcast = 0;
    const int type = PlxnicAddressType(octets, size, &broadcast);
    if (type != 0)
        return;
    require(size >= sizeof(SOCKADDR_PLXNIC_BIND));
    SOCKADDR_PLXNIC_BIND head;
    std::memcpy(&head, octets, sizeof head);
    require(head.family == PLXNIC_FAMILY);
    if (head.kind == PLXNIC_KIND_FULL) {
        SOCKADDR_PLXNIC full;
        require(size >= sizeof full);
        std::memcpy(&full, octets, sizeof full);
        require(full.addressLength <= PLXNIC_MAX_ADDRESS);
        require(broadcast == (full.addressLength == 0));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    check_frame(data[0] & 1u, data + 1, size - 1);
    check_address(data + 1, size - 1);
    return 0;
}
