// The client application of the round-trip benchmarks: the client library
// on the service of its environment and one explicit image of the device at
// the address given: <ip>:<udp> of a B/IP station, or the MAC in hexadecimal
// (for example 0003) of a station of another kind, such as a gateway's
// virtual device; network 0 is the client's own network.
//
//   bench_reader read <address> <network> <instance> <threads> <seconds>
//     caller threads read the present-value of an analog input from the
//     device (never from the image) for a while; prints
//     "reads <n> seconds <s>".
//   bench_reader link <address> <network> <instance> <threads> <seconds>
//     caller threads ask the own service for a setting, a request that ends
//     at its ReqACK and never reaches the network: the rate one application
//     can hand requests to its service, which bounds every rate above it;
//     prints "requests <n> seconds <s>".
//   bench_reader cov <address> <network> <instance> <pids> <seconds>
//     registers process identifiers 1 to pids, subscribes each to unconfirmed
//     notifications of analog inputs 1 to 100, and counts the notifications
//     for a while. The device sends those of one change of its inputs in a
//     burst; the rate is the notifications of the bursts over their spans, so
//     it measures the stack rather than how often the device changes. Prints
//     "notifications <n> seconds <s>".
#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plxclient.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kInputs = 100;
// A pause this long between two notifications ends a burst.
constexpr auto kBurstGap = std::chrono::milliseconds(200);

// The address of "ip:udp" or of a MAC in hexadecimal; MACLength 0 when the
// text is neither.
PELORIX_ADDRESS device_address(const std::string& text, unsigned network) {
    PELORIX_ADDRESS a{};
    a.Remote = network != 0 ? 1 : 0;
    a.NetworkNumber = static_cast<WORD>(network);
    const size_t colon = text.find(':');
    in_addr host{};
    if (colon != std::string::npos) {
        if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &host) != 1)
            return a;
        const unsigned udp = static_cast<unsigned>(std::atoi(text.c_str() + colon + 1));
        std::memcpy(a.MAC, &host.s_addr, 4);
        a.MAC[4] = static_cast<BYTE>(udp >> 8);
        a.MAC[5] = static_cast<BYTE>(udp);
        a.MACLength = 6;
        return a;
    }
    const size_t octets = text.size() / 2;
    if (text.size() % 2 != 0 || octets == 0 || octets > sizeof a.MAC ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return a;
    for (size_t i = 0; i < octets; ++i)
        a.MAC[i] = static_cast<BYTE>(std::stoi(text.substr(2 * i, 2), nullptr, 16));
    a.MACLength = static_cast<BYTE>(octets);
    return a;
}

PELORIX_STATUS read_once(PELORIX_HOBJECT input) {
    double value = 0;
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_REAL, &value, sizeof value, 1};
    return PelorixReadProperty(input, PLX_PROP_PRESENT_VALUE, -1, &c, nullptr);
}

// The object image whose present-value every read asks the device for.
PELORIX_HOBJECT input_image(const PELORIX_ADDRESS& at, DWORD instance) {
    PELORIX_HDEVICE device = nullptr;
    if (PelorixCreateDeviceImage(&at, instance, &device) != PELORIX_STATUS_OK)
        return nullptr;
    const PELORIX_OBJECT_ID id{PLX_OBJ_ANALOG_INPUT, 1};
    const PELORIX_PROP_LIST_ITEM props[] = {{PLX_PROP_OBJECT_IDENTIFIER, PELORIX_READ_FROM_IMAGE},
                                            {PLX_PROP_PRESENT_VALUE, PELORIX_READ_FROM_DEVICE}};
    PELORIX_HOBJECT object = nullptr;
    if (PelorixCreateObjectImage(device, &id, props, 2, &object) != PELORIX_STATUS_OK)
        return nullptr;
    return object;
}

// ---- ReadProperty ------------------------------------------------------------

// Runs one call in each of `threads` caller threads again and again for the
// span; prints "<what> <n> seconds <s>".
template <typename Call>
int measure_calls(const char* what, int threads, std::chrono::duration<double> span, Call call) {
    std::atomic<long> calls{0};
    std::atomic<bool> failed{false};
    const auto start = Clock::now();
    const auto end = start + span;
    std::vector<std::thread> callers;
    for (int i = 0; i < threads; ++i)
        callers.emplace_back([&] {
            while (Clock::now() < end && !failed)
                if (call() == PELORIX_STATUS_OK)
                    ++calls;
                else
                    failed = true;
        });
    for (auto& t : callers)
        t.join();
    const std::chrono::duration<double> took = Clock::now() - start;
    if (failed) {
        std::fprintf(stderr, "bench_reader: a call failed\n");
        return 1;
    }
    std::printf("%s %ld seconds %.6f\n", what, calls.load(), took.count());
    return 0;
}

int measure_reads(const PELORIX_ADDRESS& at, DWORD instance, int threads,
                  std::chrono::duration<double> span) {
    PELORIX_HOBJECT input = input_image(at, instance);
    const int first = input != nullptr ? read_once(input) : 0;
    if (input == nullptr || first != 0) {
        std::fprintf(stderr, "bench_reader: %s (status %d)\n",
                     input == nullptr ? "no image of the device" : "the device does not answer",
                     first);
        return 1;
    }
    return measure_calls("reads", threads, span, [input] { return read_once(input); });
}

int measure_link(int threads, std::chrono::duration<double> span) {
    return measure_calls("requests", threads, span, [] {
        DWORD value = 0;
        return PelorixGetClientCommControl(&value);
    });
}

// ---- COV notifications ----------------------------------------------------

// When each notification came, filled by the receive threads.
struct Arrivals {
    static constexpr size_t kCapacity = 1 << 20;
    std::unique_ptr<Clock::time_point[]> at{new Clock::time_point[kCapacity]};
    std::atomic<size_t> count{0};
};

Arrivals g_arrivals;

DWORD count_notification(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void*) {
    const size_t i = g_arrivals.count.fetch_add(1);
    if (i < Arrivals::kCapacity)
        g_arrivals.at[i] = Clock::now();
    return 0;
}

bool subscribe_all(PELORIX_HDEVICE device, DWORD pids, DWORD lifetime) {
    for (DWORD pid = 1; pid <= pids; ++pid) {
        if (PelorixRegisterProcessID(pid) != PELORIX_STATUS_OK)
            return false;
        for (DWORD input = 1; input <= kInputs; ++input) {
            PELORIX_COV_CONTEXT c{};
            c.Subscription = 1;
            c.ProcessID = pid;
            c.ObjectID = PELORIX_OBJECT_ID{PLX_OBJ_ANALOG_INPUT, input};
            c.Lifetime = lifetime;
            PELORIX_ERROR error{};
            const PELORIX_STATUS s = PelorixSubscribeCOV(device, &c, &error);
            if (s != PELORIX_STATUS_OK) {
                std::fprintf(stderr,
                             "bench_reader: subscription to input %u of process %u failed "
                             "(status %d, failure %u: %u %u)\n",
                             static_cast<unsigned>(input), static_cast<unsigned>(pid),
                             static_cast<int>(s), static_cast<unsigned>(error.FailureType),
                             static_cast<unsigned>(error.ErrorClass),
                             static_cast<unsigned>(error.ErrorCode));
                return false;
            }
        }
    }
    return true;
}

// Notifications within bursts and the summed spans of the bursts, counted
// from the first arrival at or after from.
std::pair<long, double> burst_totals(Clock::time_point from) {
    const size_t n = std::min(g_arrivals.count.load(), Arrivals::kCapacity);
    std::vector<Clock::time_point> at(g_arrivals.at.get(), g_arrivals.at.get() + n);
    std::sort(at.begin(), at.end());
    long notifications = 0;
    double seconds = 0;
    auto i = std::lower_bound(at.begin(), at.end(), from);
    while (i != at.end()) {
        auto last = i;
        while (last + 1 != at.end() && last[1] - last[0] < kBurstGap)
            ++last;
        notifications += last - i; // the first of a burst starts its span
        seconds += std::chrono::duration<double>(*last - *i).count();
        i = last + 1;
    }
    return {notifications, seconds};
}

int measure_notifications(const PELORIX_ADDRESS& at, DWORD instance, DWORD pids,
                          std::chrono::duration<double> span) {
    PELORIX_HDEVICE device = nullptr;
    if (PelorixCreateDeviceImage(&at, instance, &device) != PELORIX_STATUS_OK ||
        PelorixSetHook(PELORIX_HOOK_UNCONF_COV_NOTIFICATION, count_notification) !=
            PELORIX_STATUS_OK) {
        std::fprintf(stderr, "bench_reader: no image of the device or no hook\n");
        return 1;
    }
    // The subscriptions end by themselves after the measure, however long
    // subscribing takes on a slow machine.
    const auto lifetime = static_cast<DWORD>(span.count()) + 30;
    if (!subscribe_all(device, pids, lifetime)) {
        std::fprintf(stderr, "bench_reader: a subscription failed\n");
        return 1;
    }
    // The initial notifications follow the subscriptions at the pace they
    // were made: only what comes after them is counted.
    const auto from = Clock::now() + kBurstGap;
    std::this_thread::sleep_until(from + span);
    const auto [notifications, seconds] = burst_totals(from);
    if (notifications == 0) {
        std::fprintf(stderr, "bench_reader: no burst of notifications came\n");
        return 1;
    }
    std::printf("notifications %ld seconds %.6f\n", notifications, seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 7 ? argv[1] : "";
    const PELORIX_ADDRESS at =
        argc == 7 ? device_address(argv[2], std::atoi(argv[3])) : PELORIX_ADDRESS{};
    if ((mode != "read" && mode != "cov" && mode != "link") || at.MACLength == 0) {
        std::fprintf(stderr, "usage: bench_reader read|cov|link ip:udp|mac network instance "
                             "threads|pids seconds\n");
        return 2;
    }
    const auto instance = static_cast<DWORD>(std::atoi(argv[4]));
    const int count = std::atoi(argv[5]);
    const auto span = std::chrono::duration<double>(std::atof(argv[6]));
    CliInit init{};
    PelorixInitCliInit(&init, 4, 2);
    if (PelorixClientInit(&init, 0) != PELORIX_STATUS_OK) {
        std::fprintf(stderr, "bench_reader: the client library did not start\n");
        return 1;
    }
    int result;
    if (mode == "cov")
        result = measure_notifications(at, instance, static_cast<DWORD>(count), span);
    else if (mode == "link")
        result = measure_link(count, span);
    else
        result = measure_reads(at, instance, count, span);
    PelorixClose();
    return result;
}
