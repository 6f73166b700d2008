// The network layer on real data links for tests: a stack (configuration
// store, PDU pool, the network layer on a worker thread of its own) and B/IP
// stations made of plain UDP sockets that send and read hand-written frames.
// Tests that broadcast or use 10.x addresses run inside a network namespace
// the test program creates for itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>

#include "nl_api.h"
#include "plx_testenv.h"

namespace nltest {

using Octets = std::vector<uint8_t>;

// ---- Network namespace ----------------------------------------------------

// Inside the test's own namespace with networks 10.0.N.0/24 (N = 1 to 3),
// each a veth pair whose ends hold 10.0.N.1 (the router's side) and 10.0.N.2
// to 10.0.N.4 (stations).
bool inside_netns();
// Runs the current test again in a new namespace; false when namespaces are
// not available (the test is then skipped).
bool rerun_in_netns();

// Use at the top of a test that needs the namespace.
#define NL_IN_NETNS()                                                                              \
    do {                                                                                           \
        if (!nltest::inside_netns()) {                                                             \
            if (!nltest::rerun_in_netns())                                                         \
                GTEST_SKIP() << "network namespaces unavailable (unshare -rn failed)";             \
            return;                                                                                \
        }                                                                                          \
    } while (0)

// ---- Configuration --------------------------------------------------------

// One B/IP port of the port table on 10.0.N.1 with UDP port 47807 + N.
struct PortSpec {
    uint32_t id;
    uint32_t dnet;
    uint32_t network; // N
    uint32_t connected = 1;
};
// Registry text: the port table of the specs plus extra lines for Nl\ (each
// "Name"=dword:hex).
std::string store_body(const std::vector<PortSpec>& ports,
                       const std::vector<std::pair<std::string, uint32_t>>& nl_values);
uint16_t udp_of(uint32_t network);
// The 6-octet B/IP MAC of 10.0.N.host and the network's UDP port.
Octets mac_of(uint32_t network, uint32_t host);
// Octets joined from pieces, for frames written by hand.
Octets cat(std::initializer_list<Octets> parts);

// ---- The stack --------------------------------------------------------------

struct Delivered {
    int port_id;
    NADDRESS source;
    NADDRESS destination;
    uint8_t priority;
    uint8_t expecting_reply;
    Octets apdu;
};

class Stack {
public:
    explicit Stack(const std::string& store_body);
    ~Stack();
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    uint32_t init_status() const { return init_status_; }
    // Runs f on the worker, the only thread that touches the network layer.
    void on_worker(const std::function<void()>& f);
    // Opens a port for an application on the worker; its id on success.
    uint32_t open_port(uint32_t id, NL_PORT** port = nullptr);
    // NlTransmit on the worker of an APDU; the status.
    uint32_t transmit(NL_PORT* port, const NADDRESS& source, const NADDRESS& dest,
                      const Octets& apdu, uint8_t priority = 0);
    std::vector<Delivered> delivered();
    bool wait_delivered(size_t count);
    uint32_t drops(uint32_t reason);
    std::string log() const;
    std::string registry() const;
    // Every PDU back in the pool (checked after the layer closed).
    bool pdus_balanced() const { return pdus_balanced_; }
    void close();

private:
    void run();
    static void wake();
    static void receive(const NL_DATA_UNIT* unit, void* context);

    plxtest::StackEnv env_;
    std::thread worker_;
    std::mutex lock_;
    std::vector<std::function<void()>> jobs_;
    std::vector<Delivered> delivered_;
    bool stop_ = false;
    std::atomic<bool> closed_{false};
    bool pdus_balanced_ = false;
    uint32_t init_status_ = 0xFFFFFFFF;
    UTIL_TIMER_QUEUE timers_ = nullptr;
};

// ---- Stations ---------------------------------------------------------------

struct Frame {
    uint8_t function; // BVLC function
    sockaddr_in from;
    Octets npdu;
};

// A B/IP station at 10.0.N.host on the network's UDP port, hearing its
// unicasts and the network's broadcasts.
class Station {
public:
    Station(uint32_t network, uint32_t host);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // A frame of the function (Original-Unicast-NPDU unless said) to the router.
    void send_to_router(const Octets& npdu, uint8_t function = 0x0A);
    void broadcast(const Octets& npdu);
    // The next frame within the limit, or none.
    std::optional<Frame> receive(int ms = 2000);
    // Nothing arrives within the time.
    bool quiet(int ms = 300);
    void drain(int ms = 200);
    Octets mac() const { return mac_of(network_, host_); }

private:
    void send(uint8_t function, uint32_t ip, const Octets& npdu);
    uint32_t network_;
    uint32_t host_;
    int unicast_ = -1;
    int broadcast_ = -1;
};

} // namespace nltest
