// drvconsole: brings up the driver's configuration console of the running
// host, as a click on the console's tray icon does. No window of its own;
// only the error box when no console is there (on standard error where there
// is no display).
#include <QApplication>
#include <memory>

#include "ConsoleLauncher.h"
#include "LauncherSocket.h"
#include "plx_display.h"
#include "plx_prompt_qt.h"
#include "plx_standard_options.h"

namespace {

constexpr int kWrongArguments = 2;
// The console answers once its login is done: a user may take a while.
constexpr std::chrono::minutes kAnswerWait{10};

constexpr char kUsage[] =
    "usage: drvconsole\n"
    "       drvconsole --help | --version\n"
    "Brings up the BACnet driver's configuration console of the running host.\n"
    "Exit code 0 when the console took the request, 1 otherwise, 2 for wrong\n"
    "arguments, 3 when the display it is given does not open.\n";

} // namespace

int main(int argc, char** argv) {
    if (const auto answered =
            plxcli::AnswerStandardOptions(argc, argv, {"drvconsole", kUsage}, kWrongArguments))
        return *answered;
    // The box needs an application object; without a display the box's text
    // goes to standard error instead.
    std::unique_ptr<QApplication> application;
    if (plxdisplay::DisplayNamed())
        application = plxdisplay::OpenApplication(argc, argv, "drvconsole");
    plxprompt::QtMessageBox box;
    return drvconsole::LaunchConsole(DmqLauncherSocketPath(), kAnswerWait, box);
}
