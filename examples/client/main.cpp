// plxbrowse, the sample client: finds one BACnet device by Who-Is through the
// running pelorix service and lists its objects, or reads or writes one
// property of it. It uses the client library only and serves nothing.
//
//   plxbrowse list DEVICE
//   plxbrowse read DEVICE TYPE INSTANCE PROPERTY [INDEX]
//   plxbrowse write DEVICE TYPE INSTANCE PROPERTY VALUE [PRIORITY]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "device_access.h"
#include "object_table.h"
#include "plx_standard_options.h"

namespace {

enum ExitCode { kDone = 0, kFailed = 1, kUsageExit = 2, kRefused = 3, kLostService = 4 };

// Property identifiers have 22 bits, as instance numbers do.
constexpr DWORD kMostProperty = 0x3FFFFF;
constexpr std::chrono::seconds kDiscoveryLimit{10};
// Room for the sample server's 300 objects and some.
constexpr WORD kImageObjects = 1024;

constexpr char kUsage[] = "usage: plxbrowse list DEVICE\n"
                          "       plxbrowse read DEVICE TYPE INSTANCE PROPERTY [INDEX]\n"
                          "       plxbrowse write DEVICE TYPE INSTANCE PROPERTY VALUE [PRIORITY]\n"
                          "       plxbrowse --help | --version\n"
                          "VALUE: null, real:X, unsigned:N, enumerated:N, signed:N, "
                          "boolean:true|false or string:TEXT\n";

// A whole number of the command line within [0, most].
std::optional<DWORD> number(const std::string& text, DWORD most) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || *end != '\0' || v > most)
        return std::nullopt;
    return static_cast<DWORD>(v);
}

struct Request {
    std::string command;
    DWORD device = 0;
    PELORIX_OBJECT_ID object{};
    DWORD property = 0;
    int32_t index = -1;
    int32_t priority = -1;
    std::string value;
};

std::optional<Request> parse(const std::vector<std::string>& args) {
    if (args.size() < 2)
        return std::nullopt;
    Request r;
    r.command = args[0];
    const auto device = number(args[1], PELORIX_MAX_INSTANCE);
    if (!device)
        return std::nullopt;
    r.device = *device;
    if (r.command == "list")
        return args.size() == 2 ? std::optional<Request>(r) : std::nullopt;
    const bool write = r.command == "write";
    // The arguments up to the optional last one: the index or the priority.
    const size_t last = write ? 6 : 5;
    if ((!write && r.command != "read") || args.size() < last || args.size() > last + 1)
        return std::nullopt;
    const auto type = number(args[2], 1023), instance = number(args[3], PELORIX_MAX_INSTANCE);
    const auto property = number(args[4], kMostProperty);
    if (!type || !instance || !property)
        return std::nullopt;
    r.object = PELORIX_OBJECT_ID{*type, *instance};
    r.property = *property;
    if (write)
        r.value = args[5];
    if (args.size() > last) {
        const auto extra = number(args[last], write ? 16 : INT32_MAX);
        if (!extra || (write && *extra == 0))
            return std::nullopt;
        (write ? r.priority : r.index) = static_cast<int32_t>(*extra);
    }
    return r;
}

// The exit code of an outcome, after its text.
int finish(const browse::Outcome& outcome, const char* done) {
    std::printf("%s\n", outcome.kind == browse::Outcome::Kind::Done ? done : outcome.text.c_str());
    switch (outcome.kind) {
    case browse::Outcome::Kind::Done:
        return kDone;
    case browse::Outcome::Kind::Refused:
        return kRefused;
    default:
        return kFailed;
    }
}

int run(const Request& r) {
    const PELORIX_HDEVICE device = browse::Discover(r.device, kDiscoveryLimit);
    if (device == nullptr) {
        if (PelorixLinkLost())
            return kLostService;
        std::printf("failed device %u did not answer Who-Is\n", r.device);
        return kFailed;
    }
    if (r.command == "list") {
        const browse::Outcome listed = browse::PrintObjectTable(device, r.device, stdout);
        return listed.kind == browse::Outcome::Kind::Done ? kDone : finish(listed, "");
    }
    const PELORIX_HOBJECT object = browse::ObjectImage(device, r.object, r.property);
    if (object == nullptr) {
        std::printf("failed no room for an image of object %u:%u\n", r.object.Type,
                    r.object.InstNum);
        return kFailed;
    }
    if (r.command == "read") {
        const browse::Outcome read = browse::ReadValue(object, r.property, r.index);
        return finish(read, ("value " + read.text).c_str());
    }
    return finish(browse::WriteValue(object, r.property, r.priority, r.value), "ack");
}

} // namespace

int main(int argc, char** argv) {
    if (const auto answered =
            plxcli::AnswerStandardOptions(argc, argv, {"plxbrowse", kUsage}, kUsageExit))
        return *answered;
    const auto request = parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!request) {
        std::fputs(kUsage, stderr);
        return kUsageExit;
    }
    if (request->command != "list" && !browse::IsTypeWithinLibrary(request->object.Type)) {
        std::printf("failed object type %u is beyond the client library, which handles the "
                    "standard types 0 to 24; nothing was sent\n",
                    static_cast<unsigned>(request->object.Type));
        return kUsageExit;
    }
    CliInit init{};
    PelorixInitCliInit(&init, 4, 2);
    PelorixSetCliInitMaxObjects(&init, kImageObjects);
    const PELORIX_STATUS s = PelorixClientInit(&init, 0);
    if (s != PELORIX_STATUS_OK) {
        std::fprintf(stderr, "plxbrowse: the client library did not start (status %u)\n",
                     static_cast<unsigned>(s));
        return kFailed;
    }
    int code = run(*request);
    // Whatever failed after the service went away failed for that reason.
    if (PelorixLinkLost()) {
        std::fprintf(stderr, "plxbrowse: lost the connection to the service\n");
        code = kLostService;
    }
    PelorixClose();
    return code;
}
