// Fuzz target of the APDU head: a head that decodes is no longer than the
// APDU, and one without reserved bits set is written back octet for octet.
#include <cstdlib>
#include <cstring>

#include "tsm_apdu.h"

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

// Bits of the first octet (and the second of a Confirmed-Request) that no
// field keeps, per type.
bool has_reserved_bits(const uint8_t* apdu, uint32_t length, const APDU_HEAD& h) {
    static constexpr uint8_t kFirstOctetUnused[8] = {0x01, 0x0F, 0x0F, 0x03,
                                                     0x0C, 0x0F, 0x0F, 0x0E};
    if ((apdu[0] & kFirstOctetUnused[h.type]) != 0)
        return true;
    return h.type == APDU_CONFIRMED_REQUEST && length > 1 && (apdu[1] & 0x80) != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF)
        return 0;
    const auto length = static_cast<uint32_t>(size);
    APDU_HEAD head{};
    if (ApduDecodeHead(data, length, &head) != ApduDecode::Ok)
        return 0;
    require(head.type <= APDU_ABORT);
    const uint32_t head_length = ApduHeadLength(head);
    require(head_length <= length && head_length <= kApduMaxHead);
    if (has_reserved_bits(data, length, head))
        return 0;
    uint8_t out[kApduMaxHead];
    require(ApduEncodeHead(head, out) == head_length);
    require(std::memcmp(out, data, head_length) == 0);
    return 0;
}
