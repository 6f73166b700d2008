// A burst of Who-Is, sent as global broadcasts on one network as fast as a
// socket takes them, and counted as they come out of a router on another.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>

namespace bench {

struct Burst {
    long sent;
    long forwarded;      // counted on the far network, from the router
    double send_seconds; // how long the burst took to send
};

// Sends `count` Who-Is from `sender` (bound, broadcasts allowed) to
// `broadcast`, and counts those the socket `counter` (bound to the far
// network's broadcast address) receives from `router` until a second passes
// without one (at most 30 s). The Who-Is asks for an instance range no
// device has, so nothing answers it. nullopt when the burst could not be sent.
std::optional<Burst> whois_burst(int sender, const sockaddr_in& broadcast, int counter,
                                 const sockaddr_in& router, long count);

} // namespace bench
