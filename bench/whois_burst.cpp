// The Who-Is burst: the sender writes the frames in batches while a thread
// of its own counts what the router forwards, so the counting socket never
// lags behind the burst.
#include "whois_burst.h"
#include "frame_octets.h"
#include "plxenums.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kGlobalNetworkHigh = 0xFF, kGlobalNetworkLow = 0xFF;
constexpr uint8_t kHopCount = 0xFF;
constexpr uint8_t kUnconfirmedRequest = 0x10;
constexpr uint8_t kLowLimitTag = 0x0B;  // context 0, three octets
constexpr uint8_t kHighLimitTag = 0x1B; // context 1, three octets
// The highest instance a device may have: no device of the bench has it.
constexpr uint32_t kNoDevice = 4194302;
constexpr size_t kBatch = 64;

constexpr auto kQuiet = std::chrono::seconds(1);
constexpr auto kLongest = std::chrono::seconds(30);
constexpr int kBurstPollMs = 100;

constexpr size_t kWhoIsSize = 20;

std::array<uint8_t, kWhoIsSize> whois() {
    const auto high = static_cast<uint8_t>(kNoDevice >> 16);
    const auto middle = static_cast<uint8_t>(kNoDevice >> 8);
    const auto low = static_cast<uint8_t>(kNoDevice);
    return {kBvlcType,
            kOriginalBroadcast,
            0,
            kWhoIsSize,
            kNpduVersion,
            kDestinationPresent,
            kGlobalNetworkHigh,
            kGlobalNetworkLow,
            0,
            kHopCount,
            kUnconfirmedRequest,
            PLX_UNCONF_WHO_IS,
            kLowLimitTag,
            high,
            middle,
            low,
            kHighLimitTag,
            high,
            middle,
            low};
}

// True for a forwarded Who-Is of the burst: a frame with a source network
// and the burst's instance range.
bool is_burst_whois(const uint8_t* f, size_t n) {
    const NetworkHeader h = network_header(f, n);
    const size_t at = h.apdu;
    return at != 0 && h.routed && n >= at + 10 && f[at] == kUnconfirmedRequest &&
           f[at + 1] == PLX_UNCONF_WHO_IS && f[at + 2] == kLowLimitTag &&
           f[at + 3] == static_cast<uint8_t>(kNoDevice >> 16);
}

// Counts burst frames from the router until `done` is set and a quiet second
// has passed, or the longest wait is over.
long count_forwarded(int counter, const sockaddr_in& router, const std::atomic<bool>& done) {
    constexpr size_t kFrame = 1500;
    std::vector<uint8_t> buffers(kBatch * kFrame);
    std::array<iovec, kBatch> iov{};
    std::array<mmsghdr, kBatch> msgs{};
    std::array<sockaddr_in, kBatch> from{};
    long count = 0;
    const auto longest = Clock::now() + kLongest;
    auto last = Clock::now();
    while (Clock::now() < longest && !(done && Clock::now() - last > kQuiet)) {
        pollfd p{counter, POLLIN, 0};
        if (poll(&p, 1, kBurstPollMs) <= 0)
            continue;
        for (size_t i = 0; i < kBatch; ++i) {
            iov[i] = iovec{&buffers[i * kFrame], kFrame};
            msgs[i] = mmsghdr{};
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
            msgs[i].msg_hdr.msg_name = &from[i];
            msgs[i].msg_hdr.msg_namelen = sizeof from[i];
        }
        const int got = recvmmsg(counter, msgs.data(), kBatch, MSG_DONTWAIT, nullptr);
        for (int i = 0; i < got; ++i)
            if (from[i].sin_addr.s_addr == router.sin_addr.s_addr &&
                is_burst_whois(&buffers[static_cast<size_t>(i) * kFrame], msgs[i].msg_len)) {
                ++count;
                last = Clock::now();
            }
    }
    return count;
}

// Sends the burst in batches; the count sent.
long send_burst(int sender, const sockaddr_in& broadcast, long count) {
    auto frame = whois();
    std::array<iovec, kBatch> iov{};
    std::array<mmsghdr, kBatch> msgs{};
    for (size_t i = 0; i < kBatch; ++i) {
        iov[i] = iovec{frame.data(), frame.size()};
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
        msgs[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&broadcast);
        msgs[i].msg_hdr.msg_namelen = sizeof broadcast;
    }
    long sent = 0;
    while (sent < count) {
        const auto n = static_cast<unsigned>(std::min<long>(kBatch, count - sent));
        const int done = sendmmsg(sender, msgs.data(), n, 0);
        if (done <= 0)
            break;
        sent += done;
    }
    return sent;
}

} // namespace

std::optional<Burst> whois_burst(int sender, const sockaddr_in& broadcast, int counter,
                                 const sockaddr_in& router, long count) {
    std::atomic<bool> done{false};
    long forwarded = 0;
    std::thread counting([&] { forwarded = count_forwarded(counter, router, done); });
    const auto start = Clock::now();
    const long sent = send_burst(sender, broadcast, count);
    const std::chrono::duration<double> took = Clock::now() - start;
    done = true;
    counting.join();
    if (sent != count)
        return std::nullopt;
    return Burst{sent, forwarded, took.count()};
}

} // namespace bench
