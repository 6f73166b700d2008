// The APDU layer of the service: the heads of the APDUs it sends and
// receives (135-2004 20.1), the maximum-length and
// maximum-segments codes, the window arithmetic of segmentation, and sending
// under device communication control. Everything runs on the protocol worker.
#pragma once

#include <cstdint>

#include "plxenums.h"
#include "tsml_net.h"
#include "tsml_pipelink.h"
#include "util_pdu.h"

// PDU types, the high nibble of an APDU's first octet.
enum : uint8_t {
    APDU_CONFIRMED_REQUEST = 0,
    APDU_UNCONFIRMED_REQUEST = 1,
    APDU_SIMPLE_ACK = 2,
    APDU_COMPLEX_ACK = 3,
    APDU_SEGMENT_ACK = 4,
    APDU_ERROR = 5,
    APDU_REJECT = 6,
    APDU_ABORT = 7,
};

constexpr uint32_t kMaxWindowSize = 127;
// The lengths of the APDU heads in front of the service data.
constexpr uint32_t kUnconfirmedRequestHead = 2; // type and service choice
constexpr uint32_t kComplexAckHead = 3;
constexpr uint32_t kSegmentedComplexAckHead = 5;
constexpr uint32_t kConfirmedRequestHead = 4;
constexpr uint32_t kSegmentedRequestHead = 6; // the longest head
// The longest APDU the maximum-length code can announce.
constexpr uint32_t kLargestCodedApdu = 1476;

// Where an APDU goes: the port, the own address (source), the peer
// (destination) and the network priority.
struct APDU_PATH {
    NL_PORT* port;
    NADDRESS own;
    NADDRESS peer;
    uint8_t priority;
};

// The fields of an APDU head; which of them a type carries is that type's.
struct APDU_HEAD {
    uint8_t type;
    bool segmented;        // Confirmed-Request, ComplexACK
    bool more_follows;     // Confirmed-Request, ComplexACK
    bool accepts_segments; // Confirmed-Request: segmented response accepted
    bool negative;         // SegmentACK
    bool server;           // SegmentACK, Abort: sent by a server
    uint8_t max_segs_code; // Confirmed-Request, 3 bits
    uint8_t max_apdu_code; // Confirmed-Request, 4 bits
    uint8_t invoke_id;
    uint8_t sequence;
    uint8_t window; // proposed (segments) or actual (SegmentACK) window size
    uint8_t service_choice;
    uint8_t reason; // Reject, Abort
};

// Octets of the head: the longest, and the length of one.
constexpr uint32_t kApduMaxHead = 6;
uint32_t ApduHeadLength(const APDU_HEAD& head);
// Writes the head; returns its length.
uint32_t ApduEncodeHead(const APDU_HEAD& head, uint8_t out[kApduMaxHead]);

enum class ApduDecode { Ok, TooShort, BadType };
// Reads the head of an APDU of length octets. The reason of a Reject or an
// Abort belongs to the data that follows the head, as the application sees
// it, but is read here too: those APDUs are too short without it.
ApduDecode ApduDecodeHead(const uint8_t* apdu, uint32_t length, APDU_HEAD* head);

// Maximum APDU length accepted: code to octets (0 for an invalid code) and
// back (0xFF, logged, for a length no code stands for).
uint32_t DecodeMaxResp(uint8_t code);
uint8_t EncodeMaxResp(uint32_t length);
// Maximum segments accepted: code to count (0 unspecified, 0xFFFFFFFF more
// than 64) and back.
uint32_t DecodeMaxSegs(uint8_t code);
uint8_t EncodeMaxSegs(uint32_t count);

// Window arithmetic on sequence numbers modulo 256; initial may be counted
// beyond 255.
bool InWindow(uint8_t sequence, uint32_t initial, uint32_t window);
// 0 when sequence is the final one, 1 before it within the window, -1 else.
int InFinalWindow(uint8_t sequence, uint32_t initial, uint32_t final_count);
// (sequence - initial) modulo 256.
uint8_t SequenceDistance(uint8_t sequence, uint32_t initial);

// A service choice a sent APDU answers, for communication control; none for
// what the service sends of itself.
constexpr int32_t kNoAnsweredService = -1;

// Puts the head in front of the PDU's data and hands it to the network
// layer. 0: the PDU is the network layer's. Otherwise the caller still holds
// it: 264 when communication control forbids it, else the network layer's
// status.
uint16_t ApduSend(const APDU_PATH& path, PDU_HANDLE pdu, const APDU_HEAD& head,
                  int32_t answered = kNoAnsweredService);
// The same for an APDU without data, in a PDU of its own: 6 when no PDU is
// left; the PDU never stays with the caller.
uint16_t ApduSendBare(const APDU_PATH& path, const APDU_HEAD& head,
                      int32_t answered = kNoAnsweredService);
// The octets of data a PDU holds.
uint32_t ApduDataLength(PDU_HANDLE pdu);
// A PDU with the header room of an outgoing APDU holding a copy of the
// octets; PDU_NO_HANDLE when none is left or they do not fit.
PDU_HANDLE ApduNewPdu(const uint8_t* data, uint32_t length);

// The heads the machines send most.
APDU_HEAD ApduAbortHead(bool server, uint8_t invoke_id, uint8_t reason);
APDU_HEAD ApduSegmentAckHead(bool negative, bool server, uint8_t invoke_id, uint8_t sequence,
                             uint8_t window);

// The communication-control value that governs the own address on the port.
uint32_t ApduDccValue(const NL_PORT* port, const NADDRESS& own);

// The APDU receiver: every APDU the network layer delivers for this device.
// Takes over the PDU's reference.
void ApduReceive(NL_PORT* port, const NADDRESS& source, const NADDRESS& destination,
                 uint8_t priority, PDU_HANDLE pdu);
