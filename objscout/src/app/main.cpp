// objscout: the BACnet network browser.
#include <QApplication>
#include <iostream>

#include "BrowserDlg.h"
#include "ClientStack.h"
#include "plx_prompt_qt.h"
#include "plx_single_instance.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // One browser per user. Listening first: the start of the client may
    // already show a box, and a second start must find this one meanwhile.
    plxinstance::SingleInstance instance;
    std::unique_ptr<objscout::CBrowserDlg> window;
    const auto ends =
        instance.Take(plxinstance::SingleInstance::SocketPath("objscout"), true, [&window] {
            std::cerr << "objscout: shown at the request of a second start" << std::endl;
            if (window != nullptr)
                window->ShowToFront();
        });
    if (ends)
        return *ends;
    plxprompt::QtMessageBox box;
    plxprompt::QtFileChooser chooser;
    objscout::ClientStack stack;
    window = std::make_unique<objscout::CBrowserDlg>(stack, box);
    window->SetFileChooser(chooser);
    window->show();
    const int result = application.exec();
    window->Finish();
    window.reset();
    return result;
}
