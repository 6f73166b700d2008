// ReadProperty round trips from a plain UDP socket: requests are built here
// octet by octet, answers matched by their invoke identifiers.
#include "plain_reads.h"
#include "frame_octets.h"
#include "plxenums.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kConfirmedRequest = 0x00;
constexpr uint8_t kComplexAck = 0x30;
constexpr uint8_t kPduTypeMask = 0xF0;
constexpr uint8_t kMaxApdu1476 = 0x05;
constexpr uint8_t kObjectIdTag = 0x0C;   // context 0, four octets
constexpr uint8_t kPropertyIdTag = 0x19; // context 1, one octet
// An object identifier holds the type above the 22 instance bits.
constexpr uint32_t kInstanceBits = 22;
constexpr uint32_t kInvokeIds = 256;
constexpr size_t kRequestSize = 17;

// A request unanswered this long is taken as lost and sent again.
constexpr auto kGiveUp = std::chrono::seconds(2);
// Bounds both waits on the socket: the pause between checks for lost requests, and the silence
// that ends the final drain.
constexpr int kReadsPollMs = 100;

// Asks for the present-value of analog input 1. Only the invoke identifier differs between calls,
// and the frame's length, 17, fits the low octet of the length field.
std::array<uint8_t, kRequestSize> request(uint8_t invoke) {
    const uint32_t object = PLX_OBJ_ANALOG_INPUT << kInstanceBits | 1;
    return {kBvlcType,
            kOriginalUnicast,
            0,
            kRequestSize,
            kNpduVersion,
            kExpectingReply,
            kConfirmedRequest,
            kMaxApdu1476,
            invoke,
            PLX_CONF_READ_PROPERTY,
            kObjectIdTag,
            static_cast<uint8_t>(object >> 24),
            static_cast<uint8_t>(object >> 16),
            static_cast<uint8_t>(object >> 8),
            static_cast<uint8_t>(object),
            kPropertyIdTag,
            PLX_PROP_PRESENT_VALUE};
}

// The invoke identifier of a ComplexACK of ReadProperty; -1 for anything
// else.
int answered_invoke(const uint8_t* f, size_t n) {
    // Without network addresses the APDU starts at offset 6, so the type is in f[6], the invoke
    // identifier in f[7] and the service in f[8], and at least 9 octets are needed. A nonzero
    // offset also proves that f[1] exists.
    const NetworkHeader h = network_header(f, n);
    const size_t at = h.apdu;
    if (at == 0 || h.addressed || f[1] != kOriginalUnicast || n < at + 3 ||
        (f[at] & kPduTypeMask) != kComplexAck || f[at + 2] != PLX_CONF_READ_PROPERTY)
        return -1;
    return f[at + 1];
}

// One place in the window of outstanding requests; invoke stays -1 until the first send.
struct Slot {
    int invoke = -1;
    Clock::time_point sent;
};

class Reader {
public:
    Reader(int fd, const sockaddr_in& device, int in_flight)
        : fd_(fd), device_(device), slots_(in_flight) {
        // Zero would name slot 0 as the owner, so "no owner" has to be -1.
        owner_.fill(-1);
    }

    // Puts a new request in the slot under the next invoke identifier. When sendto fails, the
    // slot, its owner entry and the identifier stay as they were.
    bool send(size_t slot) {
        const auto frame = request(next_invoke_);
        if (sendto(fd_, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&device_),
                   sizeof device_) != static_cast<ssize_t>(frame.size()))
            return false;
        // A late answer to the replaced request then finds no owner and is skipped, instead of
        // being timed against the new send.
        if (slots_[slot].invoke >= 0)
            owner_[slots_[slot].invoke] = -1;
        slots_[slot] = Slot{next_invoke_, Clock::now()};
        owner_[next_invoke_] = static_cast<int>(slot);
        // 255 is followed by 0.
        next_invoke_ = static_cast<uint8_t>((next_invoke_ + 1) % kInvokeIds);
        return true;
    }

    // Takes every answer waiting; false when the socket fails.
    bool take_answers(std::vector<double>& trips) {
        uint8_t frame[1500];
        for (;;) {
            const ssize_t n = recv(fd_, frame, sizeof frame, MSG_DONTWAIT);
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            const int invoke = answered_invoke(frame, static_cast<size_t>(n));
            if (invoke < 0 || owner_[invoke] < 0)
                continue;
            const auto slot = static_cast<size_t>(owner_[invoke]);
            // The trip is taken before send() overwrites the slot's time. Sending from the same
            // slot at once keeps the number of outstanding requests constant.
            trips.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - slots_[slot].sent)
                    .count());
            if (!send(slot))
                return false;
        }
    }

    // Sends again what waited too long; false when the socket fails.
    bool resend_lost(long& count) {
        const auto now = Clock::now();
        // The repeat gets a fresh identifier and start time, so the lost wait shows up in count
        // and not in the trip times.
        for (size_t i = 0; i < slots_.size(); ++i)
            if (now - slots_[i].sent > kGiveUp) {
                ++count;
                if (!send(i))
                    return false;
            }
        return true;
    }

private:
    int fd_;
    sockaddr_in device_;
    std::vector<Slot> slots_;
    std::array<int, kInvokeIds> owner_{};
    uint8_t next_invoke_ = 0;
};

// Needs a non-empty v, and reorders it. The rank is rounded down: of 200 values, p 0.99 gives
// 197.01 and so index 197.
double percentile(std::vector<double>& v, double p) {
    const auto at = static_cast<size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at];
}

} // namespace

std::optional<RoundTrips> plain_reads(int fd, const sockaddr_in& device, int in_flight,
                                      double seconds) {
    // Accepts 1 to 128. Checked before the Reader is built, because a negative count would become
    // a huge vector size.
    if (in_flight < 1 || in_flight > static_cast<int>(kInvokeIds / 2))
        return std::nullopt;
    Reader reader(fd, device, in_flight);
    std::vector<double> trips;
    long retransmitted = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    bool ok = true;
    for (int i = 0; i < in_flight && ok; ++i)
        ok = reader.send(static_cast<size_t>(i));
    while (ok && Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kReadsPollMs) < 0 && errno != EINTR)
            break;
        // Waiting answers are taken first, so a request whose answer has already arrived is not
        // counted as lost.
        ok = reader.take_answers(trips) && reader.resend_lost(retransmitted);
    }
    // Measured before the drain, whose waiting would otherwise lower the rate.
    const std::chrono::duration<double> took = Clock::now() - start;
    // The answers still on their way are drained, so that the next run on
    // the socket starts clean.
    uint8_t discard[1500];
    for (int i = 0; i < in_flight * 4; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kReadsPollMs) <= 0 || recv(fd, discard, sizeof discard, MSG_DONTWAIT) < 0)
            break;
    }
    // Also keeps percentile() from being called without values.
    if (!ok || trips.empty())
        return std::nullopt;
    RoundTrips result{};
    result.rate = static_cast<double>(trips.size()) / took.count();
    result.median_us = percentile(trips, 0.5);
    result.p99_us = percentile(trips, 0.99);
    result.retransmitted = retransmitted;
    return result;
}

} // namespace bench
