// A server device for the client's tests: one process with the server
// library started from the test template under the instance given, on the
// service its environment names. Once started it creates the ready file
// given and answers requests until SIGTERM; each SIGUSR1 raises the present
// value of its outside air (analog-input 1) by one degree, a change made at
// the device itself, and then creates the file "<ready>.<changes>". It exits
// 0 after a clean close, 2 when the library does not start.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "plxserver.h"

extern "C" TEMPLATE_DEVICE TestDevice;

namespace {

bool raise_outside_air(unsigned changes) {
    const PELORIX_OBJECT_ID air{0, 1};
    double value = 21.5 + changes;
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_REAL, &value, sizeof value, 1};
    PelorixLockData();
    PELORIX_HOBJECT object = PelorixObjectIDToHandle(PelorixGetLocalDeviceHandle(), &air);
    const bool stored = PelorixStorePropertyInstance(object, 85, -1, &c) == PELORIX_STATUS_OK;
    PelorixUnlockData();
    return stored;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, &TestDevice,
                       static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)));
    const PELORIX_STATUS status = PelorixServerInit(&init, nullptr);
    if (status != PELORIX_STATUS_OK) {
        std::fprintf(stderr, "server device: start gave %u\n", static_cast<unsigned>(status));
        return 2;
    }
    PelorixUnlockData();
    const std::string ready = argv[2];
    std::ofstream(ready) << "ready\n";
    unsigned changes = 0;
    int signo = 0;
    while (sigwait(&signals, &signo) == 0 && signo == SIGUSR1)
        if (raise_outside_air(++changes))
            std::ofstream(ready + "." + std::to_string(changes)) << "changed\n";
    PelorixClose();
    return 0;
}
