/*
 * Places the object browser page in a console tab and connects it with the backup commands.
 * Gathering saves the page's cache; applying and cancelling both reload its tree. The code also
 * supplies the program's real services and registers the factory that makes the tab, which happens
 * during the library's static initialisation.
 */
#include "ObjectBrowserTab.h"

#include <QDialog>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DmqManager.h"
#include "plx_prompt_qt.h"

CObjectBrowserTab::CObjectBrowserTab(ObjectBrowserTabServices services, QWidget* parent)
    : CDmqConsolePage(DmqConsoleTab::ObjectBrowser, parent), services_(std::move(services)),
      page_(new CObjectBrowserPage(services_.client, *services_.messages, this,
                                   services_.treeClient.get())) {
    // Either way services_.runDialog ends up callable, as the backup commands call it without a
    // check.
    if (services_.runDialog)
        page_->SetDialogRunner(services_.runDialog);
    else
        services_.runDialog = [](QDialog& dialog) { return dialog.exec(); };
    backup_ = std::make_unique<CObjectBrowserBackup>(
        *page_, ObjectBrowserBackupUi{services_.protocol, services_.files, services_.messages,
                                      services_.runDialog, services_.backupFolder});
    page_->SetBackup(backup_.get());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
    setFocusProxy(page_->Tree());
}

// The page goes first: it holds the services and the backup commands.
CObjectBrowserTab::~CObjectBrowserTab() {
    // Left to Qt, the page would be deleted by the QWidget base, after backup_ and services_ are
    // gone. Deleting it here also takes it off the child list, so Qt doesn't delete it again.
    delete page_;
}

void CObjectBrowserTab::Gather() {
    page_->SaveCache();
}

void CObjectBrowserTab::Apply() {
    page_->ReloadTree();
}

void CObjectBrowserTab::ReloadCache() {
    page_->ReloadTree();
}

ObjectBrowserTabServices DmqDesktopObjectBrowserServices() {
    // treeClient and runDialog stay empty, so the tab runs its dialogs with exec.
    ObjectBrowserTabServices services;
    services.client = BacGeneralBrowserClient();
    services.protocol = std::make_shared<CBacGeneralProtocol>(*CBacGeneral::GetInstance());
    services.messages = std::make_shared<plxprompt::QtMessageBox>();
    services.files = std::make_shared<plxprompt::QtFileChooser>();
    services.backupFolder = [] { return DmqManager.CopyBackupSettings().folder; };
    return services;
}

void DmqInstallObjectBrowserTab(std::function<ObjectBrowserTabServices()> make) {
    DmqSetConsolePageFactory(DmqConsoleTab::ObjectBrowser,
                             [make](QWidget* parent) -> std::unique_ptr<CDmqConsolePage> {
                                 return std::make_unique<CObjectBrowserTab>(make(), parent);
                             });
}

namespace {

// Every console the library creates shows the real page.
const bool g_objectBrowserTabInstalled =
    (DmqInstallObjectBrowserTab(DmqDesktopObjectBrowserServices), true);

} // namespace
