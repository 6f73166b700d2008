// Another application on the client side's service that holds a process
// identifier (the first argument) until SIGTERM.
#include <csignal>
#include <cstdlib>

#include "osa.h"
#include "plxclient.h"

int main(int argc, char** argv) {
    if (argc < 2)
        return 64;
    const auto id = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    CliInit init{};
    PelorixInitCliInit(&init, 4, 2);
    if (PelorixClientInit(&init, 0) != PELORIX_STATUS_OK)
        return 2;
    const PELORIX_STATUS s = PelorixRegisterProcessID(id);
    OSALogMessage(OSA_LOG_INFO, "Holder: process ID %u status %u", id, s);
    int signal = 0;
    sigwait(&stops, &signal);
    PelorixClose();
    return 0;
}
