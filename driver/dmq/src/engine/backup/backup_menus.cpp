// The menu flows of device backup and restore and of a file object's
// contents.
#include <cstdio>
#include <ctime>

#include "BackupMenus.h"

namespace {

const char* const kBackupCaption = "Backup";
const char* const kRestoreCaption = "Restore";

} // namespace

bool CBackupMenus::UnderProgress(const std::function<bool(CDeviceBackup&)>& run) {
    const std::unique_ptr<IDmqProgress> progress = ui_.showProgress();
    CDeviceBackup procedure(protocol_, BackupUi{progress.get(), &ui_.errors, &ui_.boxes});
    procedure.SetWaitStep(waitStep_);
    return run(procedure);
}

void CBackupMenus::Tell(bool succeeded, const char* success, const char* failure,
                        const char* caption) {
    if (succeeded)
        ui_.boxes.Ask(success, caption, plxprompt::Buttons::Ok, plxprompt::Icon::Information);
    else
        ui_.boxes.Ask(failure, caption, plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
}

void CBackupMenus::BackupDevice(uint32_t device, const std::string& folder) {
    BackupRequest request;
    request.device = device;
    const auto path =
        ui_.files.ChooseSave(kBackupCaption, DefaultBackupName(folder, device, std::time(nullptr)),
                             BackupFileFilter(kBackupExtension));
    if (!path)
        return;
    const auto password = ui_.password.AskDevicePassword(device);
    if (!password)
        return;
    request.path = *path;
    request.password = *password;
    const bool succeeded =
        UnderProgress([&](CDeviceBackup& procedure) { return procedure.BackupDevice(request); });
    Tell(succeeded, "Backup succeeded", "Backup failed", kBackupCaption);
}

void CBackupMenus::RestoreDevice(uint32_t device, const std::string& folder) {
    const auto path = ui_.files.ChooseOpen(kRestoreCaption, DefaultRestoreName(folder),
                                           BackupFileFilter(kBackupExtension));
    if (!path)
        return;
    const auto password = ui_.password.AskDevicePassword(device);
    if (!password)
        return;
    const bool succeeded = UnderProgress([&](CDeviceBackup& procedure) {
        return procedure.RestoreDevice(device, *password, *path);
    });
    Tell(succeeded, "Restore succeeded", "Restore failed", kRestoreCaption);
}

void CBackupMenus::SaveContents(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object) {
    uint32_t instance = 0;
    if (object.Type != PLX_OBJ_FILE || !protocol_.GetBacDeviceInstNum(device, &instance))
        return;
    const auto path =
        ui_.files.ChooseSave(kBackupCaption, DefaultContentsName(instance, object.InstNum),
                             BackupFileFilter(kContentsExtension));
    if (!path)
        return;
    CBackupFile out;
    bool saved = out.Create(*path);
    if (saved) {
        saved = UnderProgress([&](CDeviceBackup& procedure) {
            return procedure.SaveFileObject(device, object, out, true);
        });
        // Only a file this command created is removed.
        if (!out.Close() || !saved) {
            saved = false;
            std::remove(path->c_str());
        }
    }
    if (!saved)
        Tell(false, "", "File save failed", kBackupCaption);
}

void CBackupMenus::RestoreContents(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object) {
    if (object.Type != PLX_OBJ_FILE)
        return;
    const auto path =
        ui_.files.ChooseOpen(kRestoreCaption, "", BackupFileFilter(kContentsExtension));
    if (!path)
        return;
    CBackupFile in;
    const bool restored = in.Open(*path) && UnderProgress([&](CDeviceBackup& procedure) {
                              return procedure.RestoreFileObject(device, object, in, true);
                          });
    if (!restored)
        Tell(false, "", "File restore failed", kRestoreCaption);
}

void CBoxServiceErrors::ReportError(const std::string& operation, PELORIX_STATUS status,
                                    const PELORIX_ERROR& error) {
    boxes_.Ask(ServiceFailureText(operation, status, error), "Error", plxprompt::Buttons::Ok,
               plxprompt::Icon::Stop);
}
