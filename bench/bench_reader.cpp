// The client application of the round-trip benchmarks: the client library
// on the service of its environment, one explicit image of the device at the
// address given, and caller threads that read the present-value of an
// analog input from the device (never from the image) for a while.
//
//   bench_reader <ip> <udp> <network> <instance> <threads> <seconds>
//
// network 0 is the client's own network. Prints "reads <n> seconds <s>".
#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "plxclient.h"

namespace {

constexpr DWORD kAnalogInput = 0;
constexpr DWORD kObjectIdentifier = 75;
constexpr DWORD kPresentValue = 85;

PELORIX_ADDRESS device_address(const char* ip, unsigned udp, unsigned network) {
    PELORIX_ADDRESS a{};
    in_addr host{};
    inet_pton(AF_INET, ip, &host);
    const auto* octets = reinterpret_cast<const BYTE*>(&host.s_addr);
    for (int i = 0; i < 4; ++i)
        a.MAC[i] = octets[i];
    a.MAC[4] = static_cast<BYTE>(udp >> 8);
    a.MAC[5] = static_cast<BYTE>(udp);
    a.MACLength = 6;
    a.Remote = network != 0 ? 1 : 0;
    a.NetworkNumber = static_cast<WORD>(network);
    return a;
}

PELORIX_STATUS read_once(PELORIX_HOBJECT input) {
    double value = 0;
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_REAL, &value, sizeof value, 1};
    return PelorixReadProperty(input, kPresentValue, -1, &c, nullptr);
}

// The object image whose present-value every read asks the device for.
PELORIX_HOBJECT input_image(const PELORIX_ADDRESS& at, DWORD instance) {
    PELORIX_HDEVICE device = nullptr;
    if (PelorixCreateDeviceImage(&at, instance, &device) != PELORIX_STATUS_OK)
        return nullptr;
    const PELORIX_OBJECT_ID id{kAnalogInput, 1};
    const PELORIX_PROP_LIST_ITEM props[] = {{kObjectIdentifier, PELORIX_READ_FROM_IMAGE},
                                            {kPresentValue, PELORIX_READ_FROM_DEVICE}};
    PELORIX_HOBJECT object = nullptr;
    if (PelorixCreateObjectImage(device, &id, props, 2, &object) != PELORIX_STATUS_OK)
        return nullptr;
    return object;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: bench_reader ip udp network instance threads seconds\n");
        return 2;
    }
    const PELORIX_ADDRESS at = device_address(argv[1], std::atoi(argv[2]), std::atoi(argv[3]));
    const int threads = std::atoi(argv[5]);
    const auto span = std::chrono::duration<double>(std::atof(argv[6]));
    CliInit init{};
    PelorixInitCliInit(&init, 4, 2);
    if (PelorixClientInit(&init, 0) != PELORIX_STATUS_OK) {
        std::fprintf(stderr, "bench_reader: the client library did not start\n");
        return 1;
    }
    PELORIX_HOBJECT input = input_image(at, static_cast<DWORD>(std::atoi(argv[4])));
    const int first = input != nullptr ? read_once(input) : 0;
    if (input == nullptr || first != 0) {
        std::fprintf(stderr, "bench_reader: %s (status %d)\n",
                     input == nullptr ? "no image of the device" : "the device does not answer",
                     first);
        PelorixClose();
        return 1;
    }
    std::atomic<long> reads{0};
    std::atomic<bool> failed{false};
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + span;
    std::vector<std::thread> callers;
    for (int i = 0; i < threads; ++i)
        callers.emplace_back([&] {
            while (std::chrono::steady_clock::now() < end && !failed)
                if (read_once(input) == PELORIX_STATUS_OK)
                    ++reads;
                else
                    failed = true;
        });
    for (auto& t : callers)
        t.join();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    PelorixClose();
    if (failed) {
        std::fprintf(stderr, "bench_reader: a read failed\n");
        return 1;
    }
    std::printf("reads %ld seconds %.6f\n", reads.load(), took.count());
    return 0;
}
