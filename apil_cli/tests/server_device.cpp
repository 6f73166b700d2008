// A server device for the client's tests: one process with the server
// library started from the test template under the instance given, on the
// service its environment names. Once started it creates the ready file
// given, answers requests until SIGTERM and exits 0 after a clean close; 2
// when the library does not start.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "plxserver.h"

extern "C" TEMPLATE_DEVICE TestDevice;

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, &TestDevice,
                       static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)));
    const PELORIX_STATUS status = PelorixServerInit(&init, nullptr);
    if (status != PELORIX_STATUS_OK) {
        std::fprintf(stderr, "server device: start gave %u\n", static_cast<unsigned>(status));
        return 2;
    }
    PelorixUnlockData();
    std::ofstream(argv[2]) << "ready\n";
    int signo = 0;
    sigwait(&stop, &signo);
    PelorixClose();
    return 0;
}
