// The maximum-length and maximum-segments codes of a Confirmed-Request
// (135-2004 20.1.2.4 and 20.1.2.5), and the sequence-number windows of
// segmentation (135-2004 5.4.2), counted modulo 256.
#include <array>

#include "osa.h"
#include "tsm_apdu.h"

namespace {

// The index of an entry is its code, and the sizes must stay ascending: EncodeMaxResp scans
// upwards and takes the first and last entries as the limits of a valid length.
constexpr std::array<uint32_t, 6> kMaxApdu = {50, 128, 206, 480, 1024, 1476};
constexpr uint32_t kSegsMoreThan64 = 0xFFFFFFFF;
constexpr uint8_t kCodeMoreThan64 = 7;
constexpr uint8_t kInvalidMaxResp = 0xFF;

} // namespace

uint32_t DecodeMaxResp(uint8_t code) {
    return code < kMaxApdu.size() ? kMaxApdu[code] : 0;
}

// A length between two sizes gets the code of the smaller one: the peer
// never sends more than announced.
uint8_t EncodeMaxResp(uint32_t length) {
    if (length < kMaxApdu[0] || length > kMaxApdu.back()) {
        OSALogMessage(OSA_LOG_ERROR, "TSML: EncodeMaxResp() gets invalid parameter %u",
                      static_cast<unsigned>(length));
        return kInvalidMaxResp;
    }
    uint8_t code = 0;
    // Stops before the first size above length: 1000 gives code 3 (480), because 1024 no longer
    // fits.
    while (code + 1u < kMaxApdu.size() && kMaxApdu[code + 1] <= length)
        ++code;
    return code;
}

uint32_t DecodeMaxSegs(uint8_t code) {
    if (code == 0)
        return 0;
    // Codes 1 to 6 stand for 2 to 64 segments as powers of two.
    return code >= kCodeMoreThan64 ? kSegsMoreThan64 : 1u << code;
}

uint8_t EncodeMaxSegs(uint32_t count) {
    if (count == 1) {
        OSALogMessage(OSA_LOG_ERROR, "TSML: EncodeMaxSegs() gets invalid parameter %u",
                      static_cast<unsigned>(count));
        return 0;
    }
    if (count > 64)
        return kCodeMoreThan64;
    uint8_t code = 0;
    // Halving rounds down to a power of two: 10 goes 5, 2, 1 and gives code 3, which decodes to 8.
    // A count of 0 skips the loop and stays code 0, unspecified.
    while (count > 1) {
        count >>= 1;
        ++code;
    }
    return code;
}

uint8_t SequenceDistance(uint8_t sequence, uint32_t initial) {
    // The cast back to eight bits makes the difference wrap: sequence 2 with initial 254 gives 4.
    return static_cast<uint8_t>(sequence - static_cast<uint8_t>(initial));
}

bool InWindow(uint8_t sequence, uint32_t initial, uint32_t window) {
    // A sequence just behind initial wraps to a large distance, such as 255, and so falls outside
    // the window.
    return SequenceDistance(sequence, initial) < window;
}

int InFinalWindow(uint8_t sequence, uint32_t initial, uint32_t final_count) {
    // final_count is compared as a distance from initial, not as a sequence number: with initial
    // 250 and final_count 10, sequence 4 is the final one.
    uint32_t d = SequenceDistance(sequence, initial);
    if (d == final_count)
        return 0;
    return d < final_count ? 1 : -1;
}
