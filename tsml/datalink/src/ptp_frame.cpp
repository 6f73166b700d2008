// Clause 10 frames: CRCs, transparency, the encoder, the frame reception
// machine, the trigger matcher and the sending of a frame.
#include "ptp_frame.h"

#include <mutex>

namespace ptp {
namespace {

// Frames of several ports never interleave on one line; one lock for all
// ports is enough for the few PTP ports a service has.
std::mutex g_frameLock;

// These three octets have a meaning of their own on the line: unescape() drops a bare XON or XOFF
// and takes DLE as the announcement of an escaped octet.
bool needs_escape(uint8_t octet) {
    return octet == kDle || octet == kXon || octet == kXoff;
}

// Writes one or two octets and returns the next free index. An XON, 0x11, goes out as 0x10 0x91,
// which unescape() turns back into 0x11.
size_t put(uint8_t octet, uint8_t* out, size_t at) {
    if (needs_escape(octet)) {
        out[at++] = kDle;
        octet |= 0x80;
    }
    out[at++] = octet;
    return at;
}

} // namespace

// The shifts are gathered in 16 bits because bit 8 of the sum folds back into bit 0. For octet
// 0x00 and crc 0xFF the sum is 0x5555, and the result is 0x54 with bit 0 set, 0x55.
uint8_t header_crc(uint8_t octet, uint8_t crc) {
    uint16_t c = static_cast<uint16_t>(crc ^ octet);
    c = static_cast<uint16_t>(c ^ (c << 1) ^ (c << 2) ^ (c << 3) ^ (c << 4) ^ (c << 5) ^ (c << 6) ^
                              (c << 7));
    return static_cast<uint8_t>((c & 0xFE) ^ ((c >> 8) & 1));
}

uint16_t data_crc(uint8_t octet, uint16_t crc) {
    const uint16_t low = static_cast<uint16_t>((crc & 0xFF) ^ octet);
    return static_cast<uint16_t>((crc >> 8) ^ (low << 8) ^ (low << 3) ^ (low << 12) ^ (low >> 4) ^
                                 (low & 0x0F) ^ ((low & 0x0F) << 7));
}

size_t encode_frame(uint8_t type, const uint8_t* data, uint16_t length, uint8_t* out) {
    if (length > kMaxData)
        return 0;
    // The length goes high octet first: 501 is sent as 0x01 0xF5.
    const uint8_t header[3] = {type, static_cast<uint8_t>(length >> 8),
                               static_cast<uint8_t>(length & 0xFF)};
    size_t at = 0;
    out[at++] = kPreamble1;
    out[at++] = kPreamble2;
    uint8_t hcrc = 0xFF;
    for (uint8_t octet : header) {
        // The CRC runs over the plain octet, before put() escapes it, just as the receiver
        // computes it after unescape().
        hcrc = header_crc(octet, hcrc);
        at = put(octet, out, at);
    }
    // Sent complemented, so that a receiver running its CRC over this octet as well ends at the
    // constant kHeaderCrcGood.
    at = put(static_cast<uint8_t>(~hcrc), out, at);
    if (length == 0)
        return at;
    uint16_t dcrc = 0xFFFF;
    for (uint16_t i = 0; i < length; ++i) {
        dcrc = data_crc(data[i], dcrc);
        at = put(data[i], out, at);
    }
    dcrc = static_cast<uint16_t>(~dcrc);
    // The low octet goes first; in the other order the receiver's CRC would not end at
    // kDataCrcGood.
    at = put(static_cast<uint8_t>(dcrc & 0xFF), out, at);
    return put(static_cast<uint8_t>(dcrc >> 8), out, at);
}

bool FrameReceiver::unescape(uint8_t* octet) {
    if (*octet == kXon || *octet == kXoff)
        return false;
    if (*octet == kDle) {
        escape_ = 0x80;
        return false;
    }
    *octet = static_cast<uint8_t>(*octet & ~escape_);
    escape_ = 0;
    return true;
}

// Counts quiet reads of 50 ms each. At 2000 ms the frame is still alive; the 41st quiet read in a
// row, at 2050 ms, drops it. Only a frame already in its data is reported as bad.
FrameReceiver::Outcome FrameReceiver::silence() {
    silenceMs_ += kReadStepMs;
    if (silenceMs_ <= kFrameAbortMs)
        return Outcome::kNone;
    const bool inData = state_ == State::kData;
    state_ = State::kIdle;
    return inData ? Outcome::kBad : Outcome::kNone;
}

FrameReceiver::Outcome FrameReceiver::header_octet(uint8_t octet, RxFrame& frame) {
    if (!unescape(&octet))
        return Outcome::kNone;
    headerCrc_ = header_crc(octet, headerCrc_);
    switch (position_++) {
    case 0:
        frame.type = octet;
        return Outcome::kNone;
    case 1:
        frame.length = static_cast<uint32_t>(octet) << 8;
        return Outcome::kNone;
    case 2:
        frame.length |= octet;
        return Outcome::kNone;
    default:
        break;
    }
    // Idle is set first, so each early return below leaves the receiver looking for a new
    // preamble. Only a good header with data moves on to kData.
    state_ = State::kIdle;
    if (headerCrc_ != kHeaderCrcGood)
        return Outcome::kNone;
    // This check bounds every later write to frame.data, which holds kMaxData octets.
    if (frame.length > kMaxData)
        return Outcome::kBad;
    if (frame.length == 0)
        return Outcome::kGood;
    dataCrc_ = 0xFFFF;
    position_ = 0;
    state_ = State::kData;
    return Outcome::kNone;
}

FrameReceiver::Outcome FrameReceiver::data_octet(uint8_t octet, RxFrame& frame) {
    if (!unescape(&octet))
        return Outcome::kNone;
    dataCrc_ = data_crc(octet, dataCrc_);
    // The two CRC octets enter the CRC but are not stored. With length 5, positions 0 to 4 are
    // data, 5 and 6 are the CRC, and the frame is done when position_ reaches 7.
    if (position_ < frame.length)
        frame.data[position_] = octet;
    if (++position_ < frame.length + 2)
        return Outcome::kNone;
    state_ = State::kIdle;
    return dataCrc_ == kDataCrcGood ? Outcome::kGood : Outcome::kBad;
}

FrameReceiver::Outcome FrameReceiver::step(uint32_t readResult, uint8_t octet, RxFrame& frame) {
    if (readResult == COMM_READ_FAILED) {
        // The state is read before it is reset, because the outcome also has to tell whether a
        // frame was cut off in its data.
        const bool inData = state_ == State::kData;
        state_ = State::kIdle;
        return inData ? Outcome::kLineErrorBad : Outcome::kLineError;
    }
    if (readResult != COMM_READ_OK)
        return state_ == State::kIdle ? Outcome::kNone : silence();
    silenceMs_ = 0;
    switch (state_) {
    case State::kIdle:
        if (octet == kPreamble1)
            state_ = State::kPreamble;
        return Outcome::kNone;
    case State::kPreamble:
        if (octet == kPreamble2) {
            headerCrc_ = 0xFF;
            position_ = 0;
            escape_ = 0;
            state_ = State::kHeader;
        } else if (octet != kXon && octet != kXoff && octet != kPreamble1) {
            state_ = State::kIdle;
        }
        return Outcome::kNone;
    case State::kHeader:
        return header_octet(octet, frame);
    case State::kData:
        return data_octet(octet, frame);
    }
    return Outcome::kNone;
}

bool TriggerMatcher::step(uint32_t readResult, uint8_t octet) {
    // A read that brought nothing keeps the progress so far, so pauses within the trigger do no
    // harm. After a full match position_ stays at 7 and this returns false until reset().
    if (readResult == COMM_READ_NOTHING || position_ == sizeof kTrigger)
        return false;
    if (readResult != COMM_READ_OK || octet != kTrigger[position_]) {
        position_ = 0;
        return false;
    }
    return ++position_ == sizeof kTrigger;
}

bool send_frame(COMM_PORT* comm, uint8_t type, uint16_t length, const uint8_t* data,
                uint32_t* lastTx, uint32_t now) {
    uint8_t encoded[kMaxEncoded];
    const size_t size = encode_frame(type, data, length, encoded);
    std::lock_guard lock(g_frameLock);
    // Size 0 means the data was too long: nothing is written and the send fails. A failed write
    // likewise ends the loop and skips the flush.
    bool ok = size != 0;
    for (size_t i = 0; ok && i < size; ++i)
        ok = CommWrite(comm, encoded[i]) != FALSE;
    ok = ok && CommFlush(comm) != FALSE;
    *lastTx = now;
    return ok;
}

bool send_trigger(COMM_PORT* comm) {
    std::lock_guard lock(g_frameLock);
    for (uint8_t octet : kTrigger)
        if (!CommWrite(comm, octet))
            return false;
    return CommFlush(comm) != FALSE;
}

} // namespace ptp
