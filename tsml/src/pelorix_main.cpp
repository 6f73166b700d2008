// The pelorix service program. It runs in the foreground until it is stopped
// (SIGTERM or SIGINT); SIGUSR1 pauses and SIGUSR2 continues it. Its state is
// in the status file of the run directory and, under systemd, reported
// through NOTIFY_SOCKET.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plx_standard_options.h"
#include "service_frame.h"

namespace {

constexpr int kWrongArguments = 2;

constexpr char kUsage[] =
    "usage: pelorix\n"
    "       pelorix --help | --version\n"
    "Runs the Pelorix BACnet service in the foreground until SIGTERM or SIGINT;\n"
    "SIGUSR1 pauses and SIGUSR2 continues it. The configuration store is\n"
    "$PELORIX_REGISTRY, else /etc/pelorix/pelorix.reg; the run directory\n"
    "$PELORIX_RUNDIR, else /run/pelorix.\n";

} // namespace

int main(int argc, char** argv) {
    if (const auto answered =
            plxcli::AnswerStandardOptions(argc, argv, {"pelorix", kUsage}, kWrongArguments))
        return *answered;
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
