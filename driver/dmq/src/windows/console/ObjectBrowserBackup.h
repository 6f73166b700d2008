// The object browser's backup menu commands over the backup flows: the
// device password asked with the page's password dialog, service failures
// reported by the page's error report, and the progress dialog over the
// console. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "BackupMenus.h"
#include "ObjectBrowserPage.h"

struct ObjectBrowserBackupUi {
    std::shared_ptr<IDmqProtocol> protocol;
    std::shared_ptr<plxprompt::FileChooser> files;
    std::shared_ptr<plxprompt::MessageBox> boxes;
    // Runs the password dialog modally (the page's dialog runner).
    CObjectBrowserPage::DialogRunner runDialog;
    // The backup folder of the settings, read when a command starts.
    std::function<std::string()> folder;
};

class PLX_EXPORT CObjectBrowserBackup final : public IObjectBrowserBackup,
                                              private IDmqPasswordPrompt,
                                              private IDmqServiceErrors {
public:
    // The page outlives the object.
    CObjectBrowserBackup(CObjectBrowserPage& page, ObjectBrowserBackupUi ui);

    void BackupDevice(uint32_t device) override;
    void RestoreDevice(uint32_t device) override;
    void SaveFileObject(uint32_t device, uint32_t file) override;
    void RestoreFileObject(uint32_t device, uint32_t file) override;

    // The pause between two polls of a device that restarts (tests shorten it).
    void SetWaitStep(std::chrono::milliseconds step) { menus_.SetWaitStep(step); }

private:
    std::optional<std::string> AskDevicePassword(uint32_t device) override;
    void ReportError(const std::string& operation, PELORIX_STATUS status,
                     const PELORIX_ERROR& error) override;
    // The handle of a device of the tree; an error box when it has none.
    PELORIX_HDEVICE Handle(uint32_t device);

    CObjectBrowserPage& page_;
    ObjectBrowserBackupUi ui_;
    CBackupMenus menus_;
};
