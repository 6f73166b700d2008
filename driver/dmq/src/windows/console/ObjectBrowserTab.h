// The console's "Object browser" tab: the object browser page with its
// backup commands, its cache saved when the console gathers its settings and
// reloaded when it applies them or the user cancels.
#pragma once

#include <functional>
#include <memory>

#include "DmqConsolePage.h"
#include "ObjectBrowserBackup.h"
#include "ObjectBrowserPage.h"

struct ObjectBrowserTabServices {
    std::shared_ptr<IBrowserClient> client;
    std::shared_ptr<IDmqProtocol> protocol;
    std::shared_ptr<plxprompt::MessageBox> messages;
    std::shared_ptr<plxprompt::FileChooser> files;
    // Fills the cache on "Refresh all" (null: the process's client layer).
    std::shared_ptr<IObjectTreeClient> treeClient;
    // Runs the page's modal dialogs (null: exec).
    CObjectBrowserPage::DialogRunner runDialog;
    std::function<std::string()> backupFolder;
};

class PLX_EXPORT CObjectBrowserTab final : public CDmqConsolePage {
public:
    CObjectBrowserTab(ObjectBrowserTabServices services, QWidget* parent);
    ~CObjectBrowserTab() override;

    // The cache file is written with the settings and read back when they
    // are applied; "Cancel" drops the changes not yet saved.
    void Gather() override;
    void Apply() override;
    void ReloadCache() override;

    CObjectBrowserPage& Page() { return *page_; }
    CObjectBrowserBackup& Backup() { return *backup_; }

private:
    ObjectBrowserTabServices services_;
    CObjectBrowserPage* page_;
    std::unique_ptr<CObjectBrowserBackup> backup_;
};

// The services of the program: the client layer of the process, the Qt
// boxes and file dialogs, and the backup folder of the settings.
PLX_EXPORT ObjectBrowserTabServices DmqDesktopObjectBrowserServices();
// Makes the tab of every console created afterwards from the services that
// make gives at that moment.
PLX_EXPORT void DmqInstallObjectBrowserTab(std::function<ObjectBrowserTabServices()> make);
