// objscout: the BACnet network browser.
#include <QApplication>

#include "BrowserDlg.h"
#include "ClientStack.h"
#include "SingleInstance.h"
#include "plx_prompt_qt.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QString socket = objscout::SingleInstance::SocketPath();
    if (objscout::SingleInstance::AskFirstToShow(socket))
        return 0;
    plxprompt::QtMessageBox box;
    objscout::ClientStack stack;
    objscout::SingleInstance instance;
    auto window = std::make_unique<objscout::CBrowserDlg>(stack, box);
    instance.Listen(socket, [&window] { window->ShowToFront(); });
    window->show();
    const int result = application.exec();
    window->Finish();
    window.reset();
    return result;
}
