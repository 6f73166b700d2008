// The round trips through the whole stack, measured against a plain UDP
// round trip between two processes on the same addresses: ReadProperty from
// a client application to the sample server through two services, one and
// 16 requests in flight, and through a third service routing between two
// B/IP networks; and the unconfirmed COV notifications the sample server
// sends to the client application. Beside them, the rate at which the client
// application hands requests to its own service: an application has one
// request outstanding at a time and each waits for its ReqACK, so that rate
// bounds every rate of one application through the stack. Every rate is the median of several runs
// and is printed with its ratio to the plain UDP rate of the same run.
//
// The gateway sample beside them serves 10, 100 and 1,000 rooms (virtual
// devices of 28 objects) in turn: its resident memory with each, and the
// client's reads of a room through the gateway's service, beside its reads
// of the real device.
//
// The path a peer sees is measured with the bench's own ReadProperty client
// on a plain UDP socket, to the sample server through its one service, with
// the median and 99th percentile of the round trips; and a burst of 10,000
// Who-Is sent as global broadcasts on the first network is counted as the
// router forwards it onto the second.
//
// Everything runs inside a network namespace of the program's own (two veth
// networks 10.0.1.0/24 and 10.0.2.0/24); where namespaces are unavailable
// the program says so and measures nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plain_reads.h"
#include "plx_process.h"
#include "plx_standard_options.h"
#include "service_node.h"
#include "whois_burst.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kInside = "PLX_BENCH_NETNS";
constexpr uint16_t kBip = 47808;
constexpr uint16_t kUdpEcho = 40000;
constexpr uint16_t kPlainClient = 40001;
constexpr uint16_t kBurstSender = 40002;
constexpr long kBurst = 10000;
constexpr uint32_t kInstance = 1234;
constexpr int kRuns = 5;
constexpr double kSeconds = 1.5;
constexpr int kSubscribers = 4;
// The device's analog inputs the client subscribes to, each for every
// subscriber: all of them change at every step of the simulation.
constexpr uint32_t kInputs = 100;
// The gateway sample's rooms: its virtual port and network, the instance of
// the first room, and the numbers of rooms its memory is measured with.
constexpr uint32_t kRoomPort = 5, kRoomNet = 5, kFirstRoom = 100001;
constexpr uint32_t kRoomCounts[] = {10, 100, 1000};
// Long enough for two changes of the device's inputs.
constexpr double kCovSeconds = 2.2;

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Network N: 10.0.N.1 on one end of a veth pair (the router's), 10.0.N.2
// to .4 on the other.
bool make_networks() {
    bool ok = run("ip link set lo up");
    for (int n = 1; n <= 2 && ok; ++n) {
        const std::string a = "b" + std::to_string(n) + "a", b = "b" + std::to_string(n) + "b";
        const std::string net = "10.0." + std::to_string(n) + ".";
        ok = run("ip link add " + a + " type veth peer name " + b) &&
             run("ip addr add " + net + "1/24 dev " + a) && run("ip link set " + a + " up") &&
             run("ip link set " + b + " up");
        for (int host = 2; host <= 4 && ok; ++host)
            ok = run("ip addr add " + net + std::to_string(host) + "/24 dev " + b);
    }
    return ok;
}

std::string ip_of(int network, int host) {
    return "10.0." + std::to_string(network) + "." + std::to_string(host);
}

// The B/IP address of a host as the client application takes it.
std::string bip(int network, int host) {
    return ip_of(network, host) + ":" + std::to_string(kBip);
}

// One service with B/IP ports on the networks given.
struct Node : tsmltest::ServiceNode {
    Node& port(int network, int host, uint32_t dnet) {
        bip_port(ip_of(network, host), kBip, dnet, "255.255.255.0");
        return *this;
    }
};

// The sample server device behind a service.
struct Device {
    Node node;
    std::unique_ptr<plxtest::ChildProcess> process;

    Device(int network, int host) {
        node.port(network, host, 0);
        // Every second all 100 analog inputs change, and each change of a
        // subscribed input is a notification. The client's one address
        // holds every subscription of the measure.
        node.config.dword("Sample", "Device_Instance", kInstance)
            .dword("Sample", "Simulation_Period", 1)
            .dword("Sample", "Simulated_Inputs", kInputs)
            .dword("Sample", "Max_Subscriptions", 1024)
            .dword("Sample", "Requester_Subscriptions", kSubscribers * kInputs);
    }
    bool start() {
        if (!node.start())
            return false;
        process = std::make_unique<plxtest::ChildProcess>(
            std::vector<std::string>{(plxtest::build_dir() / "bin" / "plxsample").string()});
        const std::string serving = "Sample: device " + std::to_string(kInstance) + " serves";
        return process->started() &&
               plxtest::wait_until([&] { return node.log().find(serving) != std::string::npos; },
                                   10s);
    }
};

// The gateway sample beside the client on network 1 (10.0.1.4), its rooms on
// its virtual network, started again for each number of rooms.
struct Gateway {
    Node node;
    std::unique_ptr<plxtest::ChildProcess> process;
    uint32_t rooms = 0;

    Gateway() {
        node.port(1, 4, 1);
        node.virtual_port(kRoomPort, kRoomNet);
    }
    bool start_rooms(uint32_t count) {
        stop_rooms();
        node.env.use();
        rooms = count;
        const std::string serving =
            "Gateway sample: " + std::to_string(count) + " rooms of 28 objects serve";
        process = std::make_unique<plxtest::ChildProcess>(std::vector<std::string>{
            (plxtest::build_dir() / "bin" / "plxgwsample").string(), std::to_string(kRoomPort),
            std::to_string(count), std::to_string(kFirstRoom)});
        return process->started() &&
               plxtest::wait_until([&] { return node.log().find(serving) != std::string::npos; },
                                   30s);
    }
    void stop_rooms() {
        if (process == nullptr)
            return;
        ::kill(process->pid(), SIGTERM);
        process->wait_exit();
        process.reset();
    }
    long resident_kib() const { return plxtest::resident_kib(process->pid()); }
    // The MAC of the last room, its index plus one in two octets.
    std::string last_room_mac() const {
        char mac[8];
        std::snprintf(mac, sizeof mac, "%04x", rooms & 0xFFFF);
        return mac;
    }
    uint32_t last_room_instance() const { return kFirstRoom + rooms - 1; }
};

// ---- Plain UDP ------------------------------------------------------------

int udp_socket(const std::string& ip, uint16_t port, bool shared = false) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd >= 0 && shared)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd >= 0)
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

sockaddr_in address(const std::string& ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    return a;
}

// Round trips per second of a datagram of the size of a ReadProperty
// request between this process and an echoing child.
std::optional<double> udp_round_trips(double seconds) {
    const int echo = udp_socket(ip_of(1, 2), kUdpEcho);
    const int self = udp_socket(ip_of(1, 3), kUdpEcho);
    if (echo < 0 || self < 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        uint8_t data[64];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        for (;;) {
            const ssize_t n =
                recvfrom(echo, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0 || n == 1)
                _exit(0);
            sendto(echo, data, n, 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }
    close(echo);
    const sockaddr_in to = address(ip_of(1, 2), kUdpEcho);
    uint8_t data[25] = {0x81, 0x0A, 0x00, 0x19};
    long trips = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (sendto(self, data, sizeof data, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) <
                0 ||
            recv(self, data, sizeof data, 0) <= 0)
            break;
        ++trips;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    sendto(self, data, 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    waitpid(child, nullptr, 0);
    close(self);
    return trips / took.count();
}

// ---- ReadProperty through the stack ------------------------------------------

// The rate the client application on the node's service measures: reads
// (mode read, `count` caller threads) or COV notifications (mode cov, `count`
// process identifiers) per second, from the device at the address (ip:udp,
// or a MAC in hexadecimal) on the network.
std::optional<double> client_rate(Node& client, const std::string& mode, const std::string& address,
                                  uint32_t network, uint32_t instance, int count, double seconds) {
    client.env.use();
    const std::string command = (plxtest::build_dir() / "bin" / "bench_reader").string() + " " +
                                mode + " " + address + " " + std::to_string(network) + " " +
                                std::to_string(instance) + " " + std::to_string(count) + " " +
                                std::to_string(seconds);
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr)
        return std::nullopt;
    long events = 0;
    double took = 0;
    const int fields = std::fscanf(out, "%*s %ld seconds %lf", &events, &took);
    if (pclose(out) != 0 || fields != 2 || took <= 0)
        return std::nullopt;
    return events / took;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of the runs of a measure; nullopt when any run failed.
std::optional<double> median_of(const std::function<std::optional<double>()>& measure) {
    std::vector<double> figures;
    for (int i = 0; i < kRuns; ++i) {
        const auto f = measure();
        if (!f)
            return std::nullopt;
        figures.push_back(*f);
    }
    return median(figures);
}

// ReadProperty from the bench's own client on a plain socket to the device
// beside it; each figure the median of the runs.
std::optional<bench::RoundTrips> plain_reads(int in_flight, double seconds, int runs) {
    const int fd = udp_socket(ip_of(1, 4), kPlainClient);
    if (fd < 0)
        return std::nullopt;
    const sockaddr_in device = address(ip_of(1, 2), kBip);
    std::vector<double> rate, p50, p99;
    long retransmitted = 0;
    for (int i = 0; i < runs; ++i) {
        const auto r = bench::plain_reads(fd, device, in_flight, seconds);
        if (!r)
            break;
        rate.push_back(r->rate);
        p50.push_back(r->median_us);
        p99.push_back(r->p99_us);
        retransmitted += r->retransmitted;
    }
    close(fd);
    if (static_cast<int>(rate.size()) != runs)
        return std::nullopt;
    return bench::RoundTrips{median(rate), median(p50), median(p99), retransmitted};
}

// The Who-Is burst through the router; the median of the runs' counts.
std::optional<double> forwarded_burst(int runs) {
    const int sender = udp_socket(ip_of(1, 4), kBurstSender);
    const int counter = udp_socket(ip_of(2, 255), kBip, true);
    // Room for the whole burst, so that the count is what the router sent.
    const int room = 64 << 20;
    if (counter >= 0)
        setsockopt(counter, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    std::vector<double> counts;
    for (int i = 0; i < runs && sender >= 0 && counter >= 0; ++i) {
        const auto b = bench::whois_burst(sender, address(ip_of(1, 255), kBip), counter,
                                          address(ip_of(2, 1), kBip), kBurst);
        if (!b)
            break;
        counts.push_back(static_cast<double>(b->forwarded));
    }
    for (int fd : {sender, counter})
        if (fd >= 0)
            close(fd);
    if (static_cast<int>(counts.size()) != runs)
        return std::nullopt;
    return median(counts);
}

void row(const std::string& measure, const std::string& figure, const std::string& unit,
         const std::string& ratio, const std::string& target) {
    std::printf("%-46s %12s %-9s %8s  %s\n", measure.c_str(), figure.c_str(), unit.c_str(),
                ratio.c_str(), target.c_str());
}

std::string fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

void rate_row(const std::string& measure, std::optional<double> rate, double udp,
              const std::string& target) {
    if (!rate)
        row(measure, "failed", "", "-", target);
    else
        row(measure, fixed(*rate, 0), "1/s", fixed(*rate / udp, 2), target);
}

// A plain client's rate with its ratio to the link's of the same run, and
// the median and 99th percentile of its round trips below it.
void plain_rows(const std::string& measure, const std::optional<bench::RoundTrips>& trips,
                std::optional<double> link, double udp, const std::string& target) {
    if (!trips) {
        row(measure, "failed", "", "-", target);
        return;
    }
    const std::string of_link =
        link ? fixed(trips->rate / *link, 2) + " of own service and ReqACK" : "no link figure";
    row(measure, fixed(trips->rate, 0), "1/s", fixed(trips->rate / udp, 2),
        of_link + " (" + target + ")");
    row("  round trip, median / 99th percentile",
        fixed(trips->median_us, 0) + "/" + fixed(trips->p99_us, 0), "us", "-",
        fixed(trips->p99_us / trips->median_us, 1) + " x median" +
            (trips->retransmitted > 0 ? ", " + std::to_string(trips->retransmitted) + " lost"
                                      : ""));
}

// The gateway's resident memory with each number of rooms, in KiB; the
// gateway keeps the last number running. Empty when a start failed.
std::vector<long> room_memory(Gateway& gateway) {
    std::vector<long> kib;
    for (uint32_t count : kRoomCounts) {
        if (!gateway.start_rooms(count))
            return {};
        kib.push_back(gateway.resident_kib());
    }
    return kib;
}

// The gateway's memory for each number of rooms, with what each room beyond
// the first number costs.
void memory_rows(const std::vector<long>& kib) {
    if (kib.size() != std::size(kRoomCounts)) {
        row("gateway resident memory", "failed", "", "-", "-");
        return;
    }
    for (size_t i = 0; i < kib.size(); ++i) {
        const std::string rooms = std::to_string(kRoomCounts[i]);
        const std::string per_room =
            i == 0 ? "-"
                   : fixed(static_cast<double>(kib[i] - kib[0]) / (kRoomCounts[i] - kRoomCounts[0]),
                           1) +
                         " KiB a room beyond " + std::to_string(kRoomCounts[0]);
        row("gateway resident memory, " + rooms + " rooms", std::to_string(kib[i]), "KiB", "-",
            per_room);
    }
}

// Reads of a virtual device with their ratio to those of the real device.
void room_row(const std::string& measure, std::optional<double> rate, std::optional<double> real,
              double udp) {
    rate_row(measure, rate, udp,
             rate && real ? fixed(*rate / *real, 2) + " of a real device" : "-");
}

// The services and sample servers of the measures: a device on each network,
// the client's service beside the first, and the router between the two.
struct Stack {
    Device direct{1, 2}, behind{2, 2};
    Node client, router;
    Gateway gateway;

    bool start() {
        if (!make_networks()) {
            std::fprintf(stderr, "bench_stack: the namespace's networks could not be made\n");
            return false;
        }
        client.port(1, 3, 0);
        router.port(1, 1, 1).port(2, 1, 2);
        if (!direct.start() || !behind.start() || !client.start() || !router.start() ||
            !gateway.node.start()) {
            std::fprintf(stderr, "bench_stack: the services or the sample did not start\n");
            return false;
        }
        return true;
    }
    std::optional<double> reads(bool routed, int threads, double seconds) {
        return routed ? client_rate(client, "read", bip(2, 2), 2, kInstance, threads, seconds)
                      : client_rate(client, "read", bip(1, 2), 0, kInstance, threads, seconds);
    }
    // Requests that end at the client's own service, `threads` at a time.
    std::optional<double> link_requests(int threads, double seconds) {
        return client_rate(client, "link", bip(1, 2), 0, kInstance, threads, seconds);
    }
    // Unconfirmed COV notifications of the device beside the client, to
    // kSubscribers process identifiers of the client for each input.
    std::optional<double> notifications(double seconds) {
        return client_rate(client, "cov", bip(1, 2), 0, kInstance, kSubscribers, seconds);
    }
    // Reads of the last room of the running gateway.
    std::optional<double> room_reads(int threads, double seconds) {
        return client_rate(client, "read", gateway.last_room_mac(), kRoomNet,
                           gateway.last_room_instance(), threads, seconds);
    }
};

// One measure, once, for as long as asked: the mode for profiling a path.
int measure_one(const std::string& name, double seconds) {
    Stack stack;
    if (!stack.start())
        return 1;
    std::optional<double> rate;
    if (name == "udp")
        rate = udp_round_trips(seconds);
    else if (name == "link1" || name == "link16")
        rate = stack.link_requests(name.back() == '1' ? 1 : 16, seconds);
    else if (name == "cov")
        rate = stack.notifications(seconds);
    else if (name == "plain1" || name == "plain16") {
        const auto trips = plain_reads(name.back() == '1' ? 1 : 16, seconds, 1);
        if (trips)
            std::printf("median %.0f us, 99th percentile %.0f us\n", trips->median_us,
                        trips->p99_us);
        rate = trips ? std::optional<double>(trips->rate) : std::nullopt;
    } else if (name == "burst") {
        rate = forwarded_burst(1);
    } else if (name == "rooms") {
        memory_rows(room_memory(stack.gateway));
        return 0;
    } else if (name == "room1" || name == "room16") {
        rate = stack.gateway.start_rooms(kRoomCounts[std::size(kRoomCounts) - 1])
                   ? stack.room_reads(name.back() == '1' ? 1 : 16, seconds)
                   : std::nullopt;
    } else if (name == "read1" || name == "read16" || name == "routed1" || name == "routed16")
        rate = stack.reads(name[0] == 'r' && name[1] == 'o', name.back() == '1' ? 1 : 16, seconds);
    else
        std::fprintf(stderr, "bench_stack: no measure %s\n", name.c_str());
    if (rate)
        std::printf("%s %.0f 1/s\n", name.c_str(), *rate);
    return rate ? 0 : 1;
}

// The measures, in one namespace.
int measure_all() {
    Stack stack;
    if (!stack.start())
        return 1;
    const auto udp = median_of([] { return udp_round_trips(kSeconds); });
    if (!udp) {
        std::fprintf(stderr, "bench_stack: the plain UDP round trip failed\n");
        return 1;
    }
    row("plain UDP round trip, 1 in flight", fixed(*udp, 0), "1/s", "1.00", "-");
    auto reads = [&](bool routed, int threads) {
        return median_of([&] { return stack.reads(routed, threads, kSeconds); });
    };
    const auto one = reads(false, 1);
    const auto sixteen = reads(false, 16);
    const auto routed_one = reads(true, 1);
    const auto routed_sixteen = reads(true, 16);
    const auto link_one = median_of([&] { return stack.link_requests(1, kSeconds); });
    const auto link_sixteen = median_of([&] { return stack.link_requests(16, kSeconds); });
    rate_row("request to the own service and ReqACK, 1", link_one, *udp,
             "- (bounds one application)");
    rate_row("request to the own service and ReqACK, 16", link_sixteen, *udp,
             "- (bounds one application)");
    rate_row("ReadProperty, 2 services, 1 in flight", one, *udp, ">= 0.33 of UDP");
    rate_row("ReadProperty, 2 services, 16 in flight", sixteen, *udp, ">= 2.5 of UDP");
    rate_row("ReadProperty routed, 1 in flight", routed_one, *udp,
             one && routed_one ? fixed(*routed_one / *one, 2) + " of direct (>= 0.6)" : ">= 0.6");
    rate_row("ReadProperty routed, 16 in flight", routed_sixteen, *udp,
             sixteen && routed_sixteen
                 ? fixed(*routed_sixteen / *sixteen, 2) + " of direct (>= 0.9)"
                 : ">= 0.9");
    // The plain client's reads come before the notifications: the
    // subscriptions outlive their measure, and the device's bursts of
    // notifications would show in the round trips.
    const auto plain_one = plain_reads(1, kSeconds, kRuns);
    const auto plain_sixteen = plain_reads(16, kSeconds, kRuns);
    // The gateway's rooms, before the notifications too: the reads go to
    // the last room of the most rooms.
    const auto rooms_kib = room_memory(stack.gateway);
    auto room_reads = [&](int threads) {
        return rooms_kib.empty() ? std::nullopt
                                 : median_of([&] { return stack.room_reads(threads, kSeconds); });
    };
    const auto room_one = room_reads(1);
    const auto room_sixteen = room_reads(16);
    stack.gateway.stop_rooms();
    const auto cov = median_of([&] { return stack.notifications(kCovSeconds); });
    rate_row("COV notifications to one subscriber", cov, *udp, "-");
    plain_rows("ReadProperty, plain client, 1 service, 1", plain_one, link_one, *udp,
               ">= 0.25 of UDP");
    plain_rows("ReadProperty, plain client, 1 service, 16", plain_sixteen, link_sixteen, *udp,
               ">= 0.7 of own service, p99 < 5 x median");
    const auto burst = forwarded_burst(kRuns);
    if (burst)
        row("Who-Is burst of " + std::to_string(kBurst) + " through the router", fixed(*burst, 0),
            "forwarded", fixed(*burst / kBurst, 2) + "*", "* of those sent (>= 9000 forwarded)");
    else
        row("Who-Is burst through the router", "failed", "", "-", ">= 9000 forwarded");
    row("resident memory of the device's service",
        std::to_string(stack.direct.node.service.resident_kib()), "KiB", "-", "-");
    memory_rows(rooms_kib);
    room_row("ReadProperty, virtual device, 1 in flight", room_one, one, *udp);
    room_row("ReadProperty, virtual device, 16 in flight", room_sixteen, sixteen, *udp);
    return one && sixteen && routed_one && routed_sixteen && cov && link_one && link_sixteen &&
                   plain_one && plain_sixteen && burst && !rooms_kib.empty() && room_one &&
                   room_sixteen
               ? 0
               : 1;
}

} // namespace

namespace {

constexpr int kWrongArguments = 2;

constexpr char kUsage[] = "usage: bench_stack [MEASURE SECONDS]\n"
                          "       bench_stack --help | --version\n"
                          "Every measure, or one of udp, link1, link16, read1, read16, routed1,\n"
                          "routed16, cov, plain1, plain16, room1, room16 once for the seconds\n"
                          "given, or burst or rooms once.\n";

} // namespace

// bench_stack [measure seconds]: every measure, or one of udp, link1,
// link16, read1, read16, routed1, routed16, cov, plain1, plain16, room1,
// room16 once for the seconds given, or burst or rooms (the gateway's memory)
// once.
int main(int argc, char** argv) {
    if (const auto answered =
            plxcli::AnswerStandardOptions(argc, argv, {"bench_stack", kUsage}, kWrongArguments))
        return *answered;
    if (std::getenv(kInside) != nullptr)
        return argc == 3 ? measure_one(argv[1], std::atof(argv[2])) : measure_all();
    if (!run("unshare -rn true >/dev/null 2>&1")) {
        std::printf("(round trips left out: network namespaces are unavailable here)\n");
        return 0;
    }
    std::fflush(stdout);
    std::string self = argv[0];
    for (int i = 1; i < argc; ++i)
        self += std::string(" ") + argv[i];
    return run(std::string(kInside) + "=1 unshare -rn " + self) ? 0 : 1;
}
