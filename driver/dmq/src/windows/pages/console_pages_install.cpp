// The four pages of this module take the place of their stand-ins on every
// console the library creates.
#include <QFileDialog>

#include "BacGeneral.h"
#include "ConsolePages.h"
#include "DmqManager.h"
#include "bac_general_page_layer.h"
#include "backup_page.h"
#include "general_page.h"
#include "log_file_page.h"
#include "plx_prompt_qt.h"
#include "time_sync_page.h"

namespace {

template <typename Page> DmqConsolePageFactory Factory(std::function<DmqPageServices()> services) {
    return [services](QWidget* parent) -> std::unique_ptr<CDmqConsolePage> {
        return std::make_unique<Page>(services(), parent);
    };
}

std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title,
                                        const std::string& start) {
    const QString folder =
        QFileDialog::getExistingDirectory(owner, QString::fromStdString(title),
                                          QString::fromStdString(start), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return std::nullopt;
    return folder.toStdString();
}

// The client layer's object lives while the driver runs, and so longer than
// any console.
void InstallDesktopPages() {
    DmqInstallConsolePages(DmqDesktopPageServices());
}

const bool g_desktopPagesInstalled = (InstallDesktopPages(), true);

} // namespace

DmqPageServices DmqDesktopPageServices() {
    DmqPageServices services;
    services.messages = std::make_shared<plxprompt::QtMessageBox>();
    services.files = std::make_shared<plxprompt::QtFileChooser>();
    services.chooseFolder = ChooseFolder;
    services.clock = std::make_shared<CSystemClock>();
    services.hook = [] { return DmqManager.GetHook(); };
    return services;
}

void DmqInstallConsolePages(DmqPageServices services) {
    // The layer's interfaces are made when a page is, over the client object
    // of that moment, unless the caller gave its own.
    auto made = [services] {
        DmqPageServices copy = services;
        if (!copy.layer || !copy.protocol) {
            CBacGeneral& layer = *CBacGeneral::GetInstance();
            if (!copy.layer)
                copy.layer = std::make_shared<CBacGeneralPageLayer>(layer);
            if (!copy.protocol)
                copy.protocol = std::make_shared<CBacGeneralProtocol>(layer);
        }
        return copy;
    };
    DmqSetConsolePageFactory(DmqConsoleTab::General, Factory<CGeneralPage>(made));
    DmqSetConsolePageFactory(DmqConsoleTab::LogFile, Factory<CLogFilePage>(made));
    DmqSetConsolePageFactory(DmqConsoleTab::TimeSynchronization, Factory<CTimeSyncPage>(made));
    DmqSetConsolePageFactory(DmqConsoleTab::Backup, Factory<CBackupPage>(made));
}
