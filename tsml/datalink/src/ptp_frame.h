// Point-to-point frames of ANSI/ASHRAE 135 clause 10 on the octet level: the
// frame types, the header and data CRCs, the transparency rule, the encoder
// and the frame reception machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "comm_port.h"

namespace ptp {

constexpr uint16_t kMaxData = 501;
constexpr uint8_t kPreamble1 = 0x55;
constexpr uint8_t kPreamble2 = 0xFF;
constexpr uint8_t kDle = 0x10;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr uint8_t kHeaderCrcGood = 0x55;
constexpr uint16_t kDataCrcGood = 0xF0B8;
constexpr uint32_t kFrameAbortMs = 2000;
constexpr uint32_t kReadStepMs = 50;
// Preamble, then every octet of header, data and CRCs possibly escaped.
constexpr size_t kMaxEncoded = 2 + 2 * (4 + kMaxData + 2);

enum FrameType : uint8_t {
    kHeartbeatXoff = 0,
    kHeartbeatXon = 1,
    kData0 = 2,
    kData1 = 3,
    kDataAck0Xoff = 4,
    kDataAck1Xoff = 5,
    kDataAck0Xon = 6,
    kDataAck1Xon = 7,
    kDataNak0Xoff = 8,
    kDataNak1Xoff = 9,
    kDataNak0Xon = 10,
    kDataNak1Xon = 11,
    kConnectRequest = 12,
    kConnectResponse = 13,
    kDisconnectRequest = 14,
    kDisconnectResponse = 15,
    kTestRequest = 20,
    kTestResponse = 21,
};

// The trigger a calling half-router sends before the first frame.
constexpr uint8_t kTrigger[] = {'B', 'A', 'C', 'n', 'e', 't', '\r'};

// One step of the clause 10 header CRC (the MS/TP header CRC of Annex G).
uint8_t header_crc(uint8_t octet, uint8_t crc);
// One step of the clause 10 data CRC (the MS/TP data CRC of Annex G).
uint16_t data_crc(uint8_t octet, uint16_t crc);

// Writes the frame as it goes on the line into `out` (kMaxEncoded octets);
// its size, or 0 for data longer than kMaxData.
size_t encode_frame(uint8_t type, const uint8_t* data, uint16_t length, uint8_t* out);

// A received frame: its type, length and data.
struct RxFrame {
    uint32_t type;
    uint32_t length;
    uint8_t data[kMaxData];
};

// The frame reception machine: fed with one read result at a time (an octet,
// nothing within kReadStepMs, or a read failure), it fills `frame` and says
// when a frame is done.
class FrameReceiver {
public:
    enum class Outcome { kNone, kGood, kBad, kLineError, kLineErrorBad };
    Outcome step(uint32_t readResult, uint8_t octet, RxFrame& frame);
    void reset() { state_ = State::kIdle; }

private:
    enum class State { kIdle, kPreamble, kHeader, kData };
    Outcome silence();
    Outcome header_octet(uint8_t octet, RxFrame& frame);
    Outcome data_octet(uint8_t octet, RxFrame& frame);
    // Removes transparency; false for an octet that is dropped or only
    // announces the next one.
    bool unescape(uint8_t* octet);

    State state_ = State::kIdle;
    uint32_t silenceMs_ = 0;
    uint8_t escape_ = 0;
    uint8_t headerCrc_ = 0;
    uint16_t dataCrc_ = 0;
    uint32_t position_ = 0;
};

// The trigger matcher of a disconnected port: true once when the seven
// trigger octets arrived in a row; parked until reset.
class TriggerMatcher {
public:
    bool step(uint32_t readResult, uint8_t octet);
    void reset() { position_ = 0; }

private:
    uint32_t position_ = 0;
};

// Sends one frame under the frame lock shared by every port: octet by octet
// through the write buffer, then one flush. `lastTx` gets the tick count
// whether or not the frame went out; TRUE when it did.
bool send_frame(COMM_PORT* comm, uint8_t type, uint16_t length, const uint8_t* data,
                uint32_t* lastTx, uint32_t now);
// Sends the seven trigger octets.
bool send_trigger(COMM_PORT* comm);

} // namespace ptp
