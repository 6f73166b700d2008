// The bench's own ReadProperty client: a plain UDP socket that builds the
// request octets itself and keeps a number of requests in flight, so that the
// device is measured as a peer without a stack of ours on its side sees it.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>

namespace bench {

struct RoundTrips {
    double rate;        // answers per second
    double median_us;   // round trip of one request
    double p99_us;      // 99th percentile of the round trips
    long retransmitted; // requests left unanswered for kGiveUp and sent again
};

// Reads the present-value of analog input 1 of the device at `device` from
// the socket `fd` (bound, blocking) for `seconds`, `in_flight` requests at a
// time (1 to 128); nullopt when the device answers nothing.
std::optional<RoundTrips> plain_reads(int fd, const sockaddr_in& device, int in_flight,
                                      double seconds);

} // namespace bench
