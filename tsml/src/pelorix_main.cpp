// The pelorix service program. It runs in the foreground until it is stopped
// (SIGTERM or SIGINT); SIGUSR1 pauses and SIGUSR2 continues it. Its state is
// in the status file of the run directory and, under systemd, reported
// through NOTIFY_SOCKET.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "service_frame.h"

int main() {
    SERVICE_FRAME frame;
    if (!frame.runtime.Open(ServiceCtrlHandler, &frame)) {
        std::fprintf(stderr, "pelorix: cannot start in %s: %s\n", plxsvc::RunDirectory().c_str(),
                     errno == EWOULDBLOCK ? "another instance runs there" : std::strerror(errno));
        return plxsvc::kStatusFailure;
    }
    uint32_t exit_code = ServiceMain(&frame);
    frame.runtime.Close();
    return plxsvc::ProcessExitStatus(exit_code);
}
