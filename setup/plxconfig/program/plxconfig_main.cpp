// plxconfig: edits the stack's port table. Exits 0 after OK and 1 after
// Cancel; after OK it offers to restart the stack unless given --no-restart.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "config_program.h"
#include "plx_display.h"
#include "plx_standard_options.h"

namespace {

// Settles the command line first and opens the display only after that, so a wrong argument is
// reported without one. Whatever RunConfigProgram returns becomes the exit code. The option
// --no-restart is recognised here only as the sole argument; other lines go through the standard
// options and then the check for leftovers.
constexpr int kWrongArguments = 2;

constexpr char kUsage[] =
    "usage: plxconfig [--no-restart]\n"
    "       plxconfig --help | --version\n"
    "Edits the port table of the pelorix service in $PELORIX_REGISTRY, else\n"
    "/etc/pelorix/pelorix.reg. After OK it offers to restart the service so that\n"
    "it takes the new table; with --no-restart it leaves the service as it is.\n"
    "Exit code 0 after OK, 1 after Cancel, 2 for wrong arguments, 3 without a\n"
    "display.\n";

} // namespace

int main(int argc, char** argv) {
    // With a further argument, as in "--no-restart x", this stays false and the line goes through
    // the checks below.
    const bool no_restart = argc == 2 && std::strcmp(argv[1], "--no-restart") == 0;
    if (!no_restart) {
        if (const auto answered =
                plxcli::AnswerStandardOptions(argc, argv, {"plxconfig", kUsage}, kWrongArguments))
            return *answered;
        if (argc > 1) {
            std::fprintf(stderr, "plxconfig: unexpected argument %s\n", argv[1]);
            std::fputs(kUsage, stderr);
            return kWrongArguments;
        }
    }
    // Held until main returns, because Qt widgets need a living QApplication.
    const std::unique_ptr<QApplication> application =
        plxdisplay::OpenApplication(argc, argv, "plxconfig");
    return plxcfg::RunConfigProgram(argc, argv);
}
