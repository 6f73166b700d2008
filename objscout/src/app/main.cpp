// objscout: the BACnet network browser.
#include <QApplication>
#include <iostream>
#include <unistd.h>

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
    if (const auto answered =
            plxcli::AnswerStandardOptions(argc, argv, {"objscout", kUsage}, kWrongArguments))
        return *answered;
    const std::unique_ptr<QApplication> application =
        plxdisplay::OpenApplication(argc, argv, "objscout");
    // One browser per user.
    const QString socket =
        plxinstance::SingleInstance::SocketPath("objscout-" + QString::number(::getuid()));
    if (plxinstance::SingleInstance::FoundRunning(socket, true))
        return 0;
    plxprompt::QtMessageBox box;
    plxprompt::QtFileChooser chooser;
    objscout::ClientStack stack;
    plxinstance::SingleInstance instance;
    std::unique_ptr<objscout::CBrowserDlg> window;
    // Listening first: the start of the client may already show a box, and
    // a second start must find this one meanwhile.
    instance.Listen(socket, [&window] {
        std::cerr << "objscout: shown at the request of a second start" << std::endl;
        if (window != nullptr)
            window->ShowToFront();
    });
    window = std::make_unique<objscout::CBrowserDlg>(stack, box);
    window->SetFileChooser(chooser);
    window->show();
    const int result = QApplication::exec();
    window->Finish();
    window.reset();
    return result;
}
