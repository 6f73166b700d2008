// BVLL header building and the check of received datagrams.
#include "bvll.h"

#include <cstring>

namespace bvll {

uint32_t header_size(uint8_t function) {
    return function == kForwardedNpdu ? kForwardedHeaderSize : kHeaderSize;
}

Check parse(const uint8_t* data, uint32_t received, uint32_t datagram, Header* header) {
    // The type, function and length fields are read only once all four header octets are known to
    // be present.
    if (received < kHeaderSize)
        return Check::kShort;
    if (data[0] != kType)
        return Check::kType;
    if (data[1] > kLastFunction)
        return Check::kFunction;
    // The length is big-endian: octets 0x01 and 0x0C give 268.
    const uint16_t length = static_cast<uint16_t>(data[2] << 8 | data[3]);
    // The upper bound is the datagram's full size, not `received`, so after kOk the length can
    // still exceed what the buffer holds.
    if (length < header_size(data[1]) || length > datagram)
        return Check::kLength;
    // `header` is filled in only on success; after any other result it keeps its old contents.
    header->function = data[1];
    header->length = length;
    return Check::kOk;
}

void put_header(uint8_t* at, uint8_t function, uint16_t length) {
    at[0] = kType;
    at[1] = function;
    at[2] = static_cast<uint8_t>(length >> 8);
    at[3] = static_cast<uint8_t>(length);
}

void put_address(uint8_t* at, uint32_t ipNetworkOrder, uint16_t portNetworkOrder) {
    // Both values are already in network order, so they are copied unswapped; memcpy also lets
    // `at` be unaligned.
    std::memcpy(at, &ipNetworkOrder, 4);
    std::memcpy(at + 4, &portNetworkOrder, 2);
}

void get_address(const uint8_t* at, uint32_t* ipNetworkOrder, uint16_t* portNetworkOrder) {
    std::memcpy(ipNetworkOrder, at, 4);
    std::memcpy(portNetworkOrder, at + 4, 2);
}

void put_result(uint8_t* at, uint16_t code) {
    put_header(at, kResult, kResultSize);
    at[4] = static_cast<uint8_t>(code >> 8);
    at[5] = static_cast<uint8_t>(code);
}

uint16_t nak_code(uint8_t function) {
    switch (function) {
    case kWriteBdt:
        return kWriteBdtNak;
    case kReadBdt:
        return kReadBdtNak;
    case kRegisterForeignDevice:
        return kRegisterNak;
    case kReadFdt:
        return kReadFdtNak;
    case kDeleteFdtEntry:
        return kDeleteFdtNak;
    case kDistributeBroadcast:
        return kDistributeNak;
    default:
        // This equals kResultOk, so a caller must test for 0 before sending the code as a refusal.
        return 0;
    }
}

} // namespace bvll
