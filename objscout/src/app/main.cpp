// objscout: the BACnet network browser.
#include <QApplication>
#include <iostream>

#include "BrowserDlg.h"
#include "ClientStack.h"
#include "plx_display.h"
#include "plx_prompt_qt.h"
#include "plx_single_instance.h"
#include "plx_standard_options.h"

namespace {

constexpr int kWrongArguments = 2;

constexpr char kUsage[] =
    "usage: objscout\n"
    "       objscout --help | --version\n"
    "Browses the BACnet devices the running pelorix service reaches: finds them,\n"
    "reads and writes their objects and properties. Settings: objscout.xml in the\n"
    "current folder. A second start shows the window of the running one.\n"
    "Exit code 0 when the window is closed, 2 for wrong arguments, 3 without a\n"
    "display.\n";

} // namespace

int main(int argc, char** argv) {
    // Help, version and wrong arguments end here, before a display is opened, so they work without
    // one.
    if (const auto answered =
            plxcli::AnswerStandardOptions(argc, argv, {"objscout", kUsage}, kWrongArguments))
        return *answered;
    const std::unique_ptr<QApplication> application =
        plxdisplay::OpenApplication(argc, argv, "objscout");
    // One browser per user. Listening first: the start of the client may
    // already show a box, and a second start must find this one meanwhile.
    plxinstance::SingleInstance instance;
    // Declared before Take because the callback holds it by reference. It stays null until the
    // window is built, so a request in that time is only logged.
    std::unique_ptr<objscout::CBrowserDlg> window;
    const auto ends =
        instance.Take(plxinstance::SingleInstance::SocketPath("objscout"), true, [&window] {
            std::cerr << "objscout: shown at the request of a second start" << std::endl;
            if (window != nullptr)
                window->ShowToFront();
        });
    // A value is the exit code of a start that must not go on; empty means this process continues
    // as the browser.
    if (ends)
        return *ends;
    plxprompt::QtMessageBox box;
    plxprompt::QtFileChooser chooser;
    objscout::ClientStack stack;
    window = std::make_unique<objscout::CBrowserDlg>(stack, box);
    window->SetFileChooser(chooser);
    window->show();
    const int result = QApplication::exec();
    window->Finish();
    // The window is declared before box, chooser and stack, so leaving it to the end of main would
    // destroy it after the objects it was given.
    window.reset();
    return result;
}
