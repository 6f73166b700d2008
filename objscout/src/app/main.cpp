// objscout: the BACnet network browser.
#include <QApplication>
#include <iostream>
#include <unistd.h>

#include "BrowserDlg.h"
#include "ClientStack.h"
#include "plx_prompt_qt.h"
#include "plx_single_instance.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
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
    const int result = application.exec();
    window->Finish();
    window.reset();
    return result;
}
