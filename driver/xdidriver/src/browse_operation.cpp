// The host's browse operation: the dialog runs modally on the process's GUI
// thread while the host's thread waits for its answer. A process without a
// QApplication gets 0 and its buffer untouched.
#include <QApplication>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "BrowseDlg.h"
#include "operations.h"
#include "plx_prompt_qt.h"

namespace xdi {

int BrowseAdress17(XDI_CALL* call) {
    const auto* text = static_cast<const XDI_BROWSE_TEXT*>(call->data);
    if (text == nullptr || text->address == nullptr)
        return 0;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr)
        return 0;
    std::optional<std::string> chosen;
    auto run = [&chosen] {
        plxprompt::QtMessageBox messages;
        BrowseDlg dialog(messages);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.Address();
    };
    if (QThread::currentThread() == app->thread())
        run();
    else
        QMetaObject::invokeMethod(app, run, Qt::BlockingQueuedConnection);
    if (chosen) {
        const size_t length = std::min(chosen->size(), BrowseTreeRules::kAddressRoom - 1);
        std::memcpy(text->address, chosen->c_str(), length);
        text->address[length] = '\0';
    }
    return 0;
}

} // namespace xdi
