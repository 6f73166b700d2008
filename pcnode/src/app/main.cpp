// pcnode: gives this computer a BACnet device of its own, served through the
// running pelorix service. It runs hidden; a second start shows its window.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>

#include "ServerDlg.h"
#include "osa.h"
#include "plx_display.h"
#include "plx_prompt_qt.h"
#include "plx_single_instance.h"
#include "plx_standard_options.h"

namespace {

// Startup runs as a chain of early exits: standard options, the check for a running instance, then
// the system layer, and a failure or answer returns its own code before any device or window
// exists. After that, main owns the server, presenter and dialog on its stack, linked by
// reference, until the event loop ends.
constexpr int kWrongArguments = 2;
constexpr int kNoSystemLayer = 1;

constexpr char kUsage[] =
    "usage: pcnode [--hidden]\n"
    "       pcnode --help | --version\n"
    "Serves this computer's own BACnet device through the running pelorix service.\n"
    "Settings: pcnode.xml in the current folder. A second start shows the window\n"
    "of the running one; with --hidden it leaves it as it is.\n"
    "Exit code 0 when it ends, 1 when the system layer does not start, 2 for\n"
    "wrong arguments, 3 without a display.\n";

} // namespace

int main(int argc, char** argv) {
    // Counts only as the sole argument; with anything beside it, the whole command line goes to
    // the standard option handling.
    const bool hidden = argc == 2 && std::strcmp(argv[1], "--hidden") == 0;
    if (!hidden) {
        if (const auto answered =
                plxcli::AnswerStandardOptions(argc, argv, {"pcnode", kUsage}, kWrongArguments))
            return *answered;
    }
    const std::unique_ptr<QApplication> application =
        plxdisplay::OpenApplication(argc, argv, "pcnode");
    // The dialog hides on closing, and Qt would otherwise end the loop then.
    QApplication::setQuitOnLastWindowClosed(false);
    // Requests to show wait in the event loop, which runs once the window is there.
    pcnode::CServerDlg* window = nullptr;
    plxinstance::SingleInstance instance;
    // Captures the pointer by reference, so the handler sees the dialog assigned later.
    const auto ends =
        instance.Take(plxinstance::SingleInstance::SocketPath("pcnode"), !hidden, [&window] {
            std::fprintf(stderr, "pcnode: shown at the request of a second start\n");
            if (window != nullptr)
                window->ShowToFront();
        });
    if (ends)
        return *ends;
    if (!OSAInit()) {
        std::fprintf(stderr, "pcnode: the system layer did not start\n");
        return kNoSystemLayer;
    }
    // Destruction runs in reverse, so the dialog goes while the presenter it refers to still
    // exists.
    plxprompt::QtMessageBox box;
    plxprompt::QtTray tray;
    pcnode::LibraryServer server;
    pcnode::ServerPresenter presenter(server, box, tray, QDir::currentPath().toStdString());
    pcnode::CServerDlg dialog(presenter);
    window = &dialog;
    const int result = QApplication::exec();
    // Must precede OSAClose: the dialog's destructor runs only at return, too late to stop the
    // device.
    presenter.Finish();
    OSAClose();
    return result;
}
