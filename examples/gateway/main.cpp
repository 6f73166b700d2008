// plxgwsample: the gateway sample. Hosts a number of rooms, virtual devices
// made from one template of 28 objects, on one port of the running pelorix
// service (a virtual network of its port table), served by the gateway
// library; the service routes between that network and its others. It runs
// in the foreground until SIGTERM or SIGINT.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "osa.h"
#include "plx_standard_options.h"
#include "room_devices.h"
#include "stop_signals.h"

// Takes the port, the number of rooms and the first instance from the command line, starts the
// gateway library with them and then waits for a stop signal or a lost link. The order is fixed:
// check the arguments, block the signals, start the system layer, start the library and create the
// rooms, announce them, loop, then close the library before the system layer. A failure on the way
// closes what was opened before it and ends with its own message on stderr.
extern "C" TEMPLATE_DEVICE RoomDevice; // built by devtplc from the description

namespace {

constexpr DWORD kFirstInstanceDefault = 100001;
constexpr DWORD kMostRooms = 65535; // two-octet MACs from 1
constexpr DWORD kHighestInstance = 4194302;
constexpr std::chrono::milliseconds kTick{100};

enum ExitCode { kStopped = 0, kNoSystemLayer = 1, kNotStarted = 2, kWrongArguments = 2, kLost = 3 };

constexpr char kUsage[] =
    "usage: plxgwsample PORT ROOMS [FIRST_INSTANCE]\n"
    "       plxgwsample --help | --version\n"
    "Serves ROOMS virtual devices (1 to 65535) of the gateway sample on the port\n"
    "PORT of the running pelorix service (a virtual network of its port table),\n"
    "with the instances FIRST_INSTANCE (default 100001) and up, until SIGTERM or\n"
    "SIGINT.\n";

struct Arguments {
    WORD port = 0;
    DWORD rooms = 0;
    DWORD first = kFirstInstanceDefault;
};

// A whole decimal number from low to high, or false.
bool number(const char* text, unsigned long low, unsigned long high, unsigned long* value) {
    char* end = nullptr;
    *value = std::strtoul(text, &end, 10);
    // The first character must be a digit because strtoul itself accepts leading blanks and a
    // sign, and would turn -1 into a huge value. An overflow yields ULONG_MAX, which the upper
    // bound refuses.
    return *text >= '0' && *text <= '9' && *end == '\0' && *value >= low && *value <= high;
}

bool parse(int argc, char** argv, Arguments* a) {
    unsigned long port = 0, rooms = 0, first = kFirstInstanceDefault;
    // The last room must have a valid instance too: 4194302 with 1 room passes, with 2 rooms the
    // last would be 4194303 and is refused. On false, *a stays as it was.
    if (argc < 3 || argc > 4 || !number(argv[1], 1, 0xFFFF, &port) ||
        !number(argv[2], 1, kMostRooms, &rooms) ||
        (argc == 4 && !number(argv[3], 0, kHighestInstance, &first)) ||
        first + rooms - 1 > kHighestInstance)
        return false;
    *a = Arguments{static_cast<WORD>(port), static_cast<DWORD>(rooms), static_cast<DWORD>(first)};
    return true;
}

PELORIX_STATUS start(const Arguments& a, std::vector<PELORIX_HDEVICE>* rooms) {
    GtwInit init{};
    PelorixInitGtwInit(&init, 4, 2, a.port);
    PelorixSetGtwInitMaxDevices(&init, a.rooms);
    PELORIX_STATUS s = PelorixGatewayInit(&init);
    if (s != PELORIX_STATUS_OK)
        return s;
    s = gwsample::CreateRooms(RoomDevice, a.rooms, a.first, rooms);
    // Reached after a failed CreateRooms as well; only a failed PelorixGatewayInit returns before
    // it.
    PelorixUnlockData();
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto answered =
            plxcli::AnswerStandardOptions(argc, argv, {"plxgwsample", kUsage}, kWrongArguments))
        return *answered;
    Arguments arguments;
    if (!parse(argc, argv, &arguments)) {
        std::fputs(kUsage, stderr);
        return kWrongArguments;
    }
    // Comes before OSAInit because a new thread inherits the signal mask of its creator, so
    // threads started by the later calls leave these signals to the loop below.
    const sigset_t stops = sample::BlockStopSignals();
    if (!OSAInit()) {
        std::fprintf(stderr, "plxgwsample: the system layer did not start\n");
        return kNoSystemLayer;
    }
    std::vector<PELORIX_HDEVICE> rooms;
    const PELORIX_STATUS s = start(arguments, &rooms);
    if (s != PELORIX_STATUS_OK) {
        // The handles collected so far give the count: if the third of 5 rooms fails, this prints
        // 2 of 5, and 0 if the gateway itself did not start.
        std::fprintf(stderr, "plxgwsample: %zu of %u rooms started (status %u)\n", rooms.size(),
                     static_cast<unsigned>(arguments.rooms), static_cast<unsigned>(s));
        PelorixClose();
        OSAClose();
        return kNotStarted;
    }
    OSALogMessage(OSA_LOG_INFO, "Gateway sample: %u rooms of %u objects serve on port %u",
                  static_cast<unsigned>(arguments.rooms),
                  static_cast<unsigned>(RoomDevice.maxOfNumberOfObjects),
                  static_cast<unsigned>(arguments.port));
    gwsample::AnnounceRooms(rooms);
    int code = kStopped;
    // The wait for a signal also paces the loop, so the link is checked about every 100 ms. A lost
    // link is not retried here; it ends the program with code 3, where a stop signal gives 0.
    while (!sample::StopWithin(stops, kTick)) {
        if (PelorixLinkLost()) {
            OSALogMessage(OSA_LOG_ERROR, "Gateway sample: lost the link to the service");
            code = kLost;
            break;
        }
    }
    OSALogMessage(OSA_LOG_INFO, "Gateway sample: %u rooms stop",
                  static_cast<unsigned>(arguments.rooms));
    PelorixClose();
    OSAClose();
    return code;
}
