// The object browser's menu commands for device backup and restore and for
// a file object's contents: they ask for the file and the device password,
// run the procedure under the console's progress dialog and tell the user
// the outcome. Every call is made on the GUI thread and blocks it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "DeviceBackup.h"

class QWidget;

struct BackupMenuUi {
    plxprompt::FileChooser& files;
    plxprompt::MessageBox& boxes;
    IDmqPasswordPrompt& password;
    IDmqServiceErrors& errors;
    // Shows the progress dialog over the console; it goes with the object.
    std::function<std::unique_ptr<IDmqProgress>()> showProgress;
};

class PLX_EXPORT CBackupMenus {
public:
    CBackupMenus(IDmqProtocol& protocol, BackupMenuUi ui) : protocol_(protocol), ui_(ui) {}

    // "Backup..." and "Restore..." of a device; folder is the backup folder
    // of the settings.
    void BackupDevice(uint32_t device, const std::string& folder);
    void RestoreDevice(uint32_t device, const std::string& folder);
    // "&Save contents to..." and "&Restore contents from..." of an object;
    // nothing for an object that is not a file object.
    void SaveContents(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object);
    void RestoreContents(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object);

    void SetWaitStep(std::chrono::milliseconds step) { waitStep_ = step; }

private:
    // Runs a procedure under a progress dialog that goes when it ends.
    bool UnderProgress(const std::function<bool(CDeviceBackup&)>& run);
    void Tell(bool succeeded, const char* success, const char* failure, const char* caption);

    IDmqProtocol& protocol_;
    BackupMenuUi ui_;
    std::chrono::milliseconds waitStep_{100};
};

// The progress seam over the console's progress dialog, shown over parent
// until the object goes.
PLX_EXPORT std::unique_ptr<IDmqProgress> ShowPleaseWait(QWidget* parent);

// The error seam until the object browser fills it: the failure's text in
// an error box.
class PLX_EXPORT CBoxServiceErrors : public IDmqServiceErrors {
public:
    explicit CBoxServiceErrors(plxprompt::MessageBox& boxes) : boxes_(boxes) {}
    void ReportError(const std::string& operation, PELORIX_STATUS status,
                     const PELORIX_ERROR& error) override;

private:
    plxprompt::MessageBox& boxes_;
};
