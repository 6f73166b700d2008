// Fuzz target of the management requests on a BBMD's tables (read and replace
// the BDT, send a Write-BDT, read the FDT) as they reach a real B/IP port on
// 127.0.0.1, with one foreign device registered. The process runs in a network
// namespace of its own, so a Write-BDT sent to any address the input names
// stays inside it. Every request is answered result first, and the BDT always
// lists the port's own entry first, whatever the requests before it did.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dl_bip_ioctl.h"
#include "dl_frame.h"
#include "osa.h"
#include "plx_fuzz_store.h"
#include "plx_string_writer.h"
#include "plxtools.h"

namespace {

constexpr uint16_t kUdp = 47808;
constexpr uint32_t kMaxSteps = 16;
// Each entry of a new table is a store write of its own, so an input may
// set at most this many entries in all; longer tables are still tried where
// they are refused at once for their length.
constexpr uint32_t kEntriesPerInput = 16;
constexpr uint32_t kMaxEntries = 149;
constexpr int kSkipped = 77;
const std::string kOk("\x91\x00", 2);
// The port's own entry: 127.0.0.1, UDP 47808, mask all ones.
const std::string kOwnEntry("\x7F\x00\x00\x01\xBA\xC0\xFF\xFF\xFF\xFF", 10);

void require(bool holds) {
    if (!holds)
        std::abort();
}

[[noreturn]] void skip(const char* why) {
    std::fprintf(stderr, "skipped: %s\n", why);
    std::exit(kSkipped);
}

// A namespace of the process's own with only loopback up.
void enter_private_network() {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        skip("network namespaces are unavailable");
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    close(fd);
    if (!up)
        skip("loopback cannot be brought up");
}

std::string manage(DL_PORT* port, uint32_t code, const std::string& values, uint32_t argc) {
    IO_READER request{reinterpret_cast<const uint8_t*>(values.data()),
                      static_cast<uint32_t>(values.size())};
    plxtest::StringWriter answer;
    require(DlIoctl(port, code, &request, &answer.base, argc) == DL_OK);
    require(answer.octets.size() >= 2 && answer.octets[0] == '\x91');
    return answer.octets;
}

std::string octet_arg(const std::string& octets) {
    return std::string{'\x65', static_cast<char>(octets.size())} + octets;
}

// A foreign device at 127.0.0.1:47809 registers for 18 hours, so that the FDT
// has an entry for as long as the run lasts.
void register_foreign_device() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(kUdp + 1);
    require(bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0);
    const uint8_t registration[] = {0x81, 0x05, 0x00, 0x06, 0xFF, 0xFF};
    at.sin_port = htons(kUdp);
    require(sendto(fd, registration, sizeof registration, 0, reinterpret_cast<const sockaddr*>(&at),
                   sizeof at) == sizeof registration);
    pollfd p{fd, POLLIN, 0};
    uint8_t result[16];
    require(poll(&p, 1, 5000) == 1 && recv(fd, result, sizeof result, 0) == 6 && result[5] == 0);
    close(fd);
}

DL_PORT* start_bbmd() {
    const std::string entry = std::string("[") + plxtest::kParametersKey +
                              "\\Nl\\Port_Table\\Entry0\\Bip]\n"
                              "\"This_Subnet_Mask\"=\"255.255.255.0\"\n"
                              "\"Bbmd\"=dword:00000001\n\"Fdt_Present\"=dword:00000001\n\n";
    plxfuzz::use_private_store(entry);
    require(OSAInit() && PDUFirstInit(64, 1600));
    require(DlInit([] {}, DL_NL_HEADER_RESERVE, -1) == DL_OK);
    DL_PORT* port = nullptr;
    require(DlBind(1, "P0", "127.0.0.1", "", 0, -1, &port) == DL_OK);
    register_foreign_device();
    return port;
}

// The BDT as the port reports it: the own entry first, each entry whole.
void check_table(DL_PORT* port) {
    const std::string table = manage(port, BIP_BDT_GET, "", 0);
    require(table.compare(0, 2, kOk) == 0 && table.size() >= 4 && table[2] == '\x21');
    const auto count = static_cast<uint8_t>(table[3]);
    require(count >= 1 && table.size() == 4 + 12u * count);
    require(table.compare(4, 8, octet_arg(kOwnEntry).substr(0, 8)) == 0);
    for (uint32_t i = 0; i < count; ++i)
        require(table.compare(4 + 12 * i, 2, "\x65\x0A") == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enter_private_network();
    return 0;
}

// Each step: an octet whose value chooses the code (254 to 260, so the
// neighbours of the range too), the count of values the request claims, a
// two-octet length and that many octets of values. Every input starts from a table that
// holds only the own entry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DL_PORT* const port = start_bbmd();
    // Each table is saved in the store, so an unchanged one is left alone.
    const std::string ownOnly = kOk + "\x21\x01" + octet_arg(kOwnEntry);
    if (manage(port, BIP_BDT_GET, "", 0) != ownOnly)
        require(manage(port, BIP_BDT_SET, octet_arg(kOwnEntry), 1) == kOk);
    size_t at = 0;
    uint32_t entries = 0;
    for (uint32_t n = 0; n < kMaxSteps && at + 4 <= size; ++n) {
        const uint32_t code = BIP_BDT_GET - 2 + data[at] % 7;
        const uint32_t argc = data[at + 1];
        const size_t length = std::min<size_t>(data[at + 2] << 8 | data[at + 3], size - at - 4);
        const std::string values(reinterpret_cast<const char*>(data + at + 4), length);
        at += 4 + length;
        if (code == BIP_BDT_SET && argc <= kMaxEntries && (entries += argc) > kEntriesPerInput)
            continue;
        manage(port, code, values, argc);
        check_table(port);
    }
    return 0;
}
