// Fuzz target of the PTP frame reception machine. The input is a line: each
// octet arrives as read, except that 0xFE stands for a silent read step and
// 0xFD for a failed read, so silence and line errors fall anywhere in a
// frame. A good frame never holds more than the largest data, and every frame
// the encoder writes is received whole and unchanged.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ptp_frame.h"

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

void feed_line(const uint8_t* data, size_t size) {
    ptp::FrameReceiver receiver;
    ptp::RxFrame frame{};
    for (size_t i = 0; i < size; ++i) {
        const uint32_t result = data[i] == 0xFE   ? COMM_READ_NOTHING
                                : data[i] == 0xFD ? COMM_READ_FAILED
                                                  : COMM_READ_OK;
        if (receiver.step(result, data[i], frame) == ptp::FrameReceiver::Outcome::kGood)
            require(frame.length <= ptp::kMaxData);
    }
}

// The input's first octet is a frame type, the rest (up to the largest data)
// the frame's data.
void round_trip(const uint8_t* data, size_t size) {
    if (size == 0)
        return;
    const auto length = static_cast<uint16_t>(std::min<size_t>(size - 1, ptp::kMaxData));
    uint8_t line[ptp::kMaxEncoded];
    const size_t encoded = ptp::encode_frame(data[0], data + 1, length, line);
    require(encoded != 0 && encoded <= sizeof line);
    ptp::FrameReceiver receiver;
    ptp::RxFrame frame{};
    auto outcome = ptp::FrameReceiver::Outcome::kNone;
    for (size_t i = 0; i < encoded; ++i)
        outcome = receiver.step(COMM_READ_OK, line[i], frame);
    require(outcome == ptp::FrameReceiver::Outcome::kGood);
    require(frame.type == data[0] && frame.length == length);
    require(std::memcmp(frame.data, data + 1, length) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    feed_line(data, size);
    round_trip(data, size);
    return 0;
}
