// BACnet Virtual Link Layer framing (135-2004 Annex J): the 4-octet
// header, the Forwarded-NPDU header, BVLC-Result, and the check of a received
// datagram. Pure functions over octet buffers; nothing here reads beyond the
// sizes it is given.
#pragma once

#include <cstdint>

namespace bvll {

constexpr uint8_t kType = 0x81;
constexpr uint32_t kHeaderSize = 4;
constexpr uint32_t kForwardedHeaderSize = 10;
constexpr uint32_t kResultSize = 6;
constexpr uint32_t kAddressSize = 6;
constexpr uint32_t kMaxLength = 0xFFFF;

enum Function : uint8_t {
    kResult = 0,
    kWriteBdt = 1,
    kReadBdt = 2,
    kReadBdtAck = 3,
    kForwardedNpdu = 4,
    kRegisterForeignDevice = 5,
    kReadFdt = 6,
    kReadFdtAck = 7,
    kDeleteFdtEntry = 8,
    kDistributeBroadcast = 9,
    kOriginalUnicast = 10,
    kOriginalBroadcast = 11,
    kLastFunction = 11
};

// BVLC-Result codes (Annex J.2.1).
enum Result : uint16_t {
    kResultOk = 0x0000,
    kWriteBdtNak = 0x0010,
    kReadBdtNak = 0x0020,
    kRegisterNak = 0x0030,
    kReadFdtNak = 0x0040,
    kDeleteFdtNak = 0x0050,
    kDistributeNak = 0x0060
};

enum class Check { kOk, kShort, kType, kFunction, kLength };

struct Header {
    uint8_t function;
    uint16_t length; // of the whole BVLL message, header included
};

// Checks a received datagram. `received` octets are in the buffer; the
// datagram was `datagram` octets long (more when it was cut to the buffer).
// The length field may not be shorter than the function's header nor longer
// than the datagram.
Check parse(const uint8_t* data, uint32_t received, uint32_t datagram, Header* header);

// Header octets of the function's fixed part (10 for Forwarded-NPDU).
uint32_t header_size(uint8_t function);

void put_header(uint8_t* at, uint8_t function, uint16_t length);
// The 6 octets of an IPv4 address and UDP port, both in network order.
void put_address(uint8_t* at, uint32_t ipNetworkOrder, uint16_t portNetworkOrder);
void get_address(const uint8_t* at, uint32_t* ipNetworkOrder, uint16_t* portNetworkOrder);
void put_result(uint8_t* at, uint16_t code);

// The BVLC-Result code that refuses the function at a port that is no BBMD;
// 0 for functions that are not refused.
uint16_t nak_code(uint8_t function);

} // namespace bvll
