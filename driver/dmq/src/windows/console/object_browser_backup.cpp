/*
 * Turns the page's backup commands into calls on the shared backup menus and serves as their
 * password prompt and error reporter in return. Whole-device commands pass the device number and
 * the backup folder on, while file commands first need a device handle.
 */
#include "ObjectBrowserBackup.h"

#include <QDialog>

#include "BrowserDialogs.h"
#include "DeviceCommandRules.h"
#include "ObjectBrowserRules.h"
#include "plxenums.h"

// menus_ is built from the objects that ui_ holds, so ui_ must stay declared before it in the
// class: members are initialised in declaration order. The parameter ui has been moved from by
// then, hence ui_ here.
CObjectBrowserBackup::CObjectBrowserBackup(CObjectBrowserPage& page, ObjectBrowserBackupUi ui)
    : page_(page), ui_(std::move(ui)),
      menus_(*ui_.protocol, BackupMenuUi{*ui_.files, *ui_.boxes, *this, *this,
                                         [this] { return ShowPleaseWait(page_.window()); }}) {}

void CObjectBrowserBackup::BackupDevice(uint32_t device) {
    menus_.BackupDevice(device, ui_.folder());
}

void CObjectBrowserBackup::RestoreDevice(uint32_t device) {
    menus_.RestoreDevice(device, ui_.folder());
}

void CObjectBrowserBackup::SaveFileObject(uint32_t device, uint32_t file) {
    // On null, Handle has already shown the error box.
    if (const PELORIX_HDEVICE handle = Handle(device))
        menus_.SaveContents(handle, PELORIX_OBJECT_ID{PLX_OBJ_FILE, file});
}

void CObjectBrowserBackup::RestoreFileObject(uint32_t device, uint32_t file) {
    if (const PELORIX_HDEVICE handle = Handle(device))
        menus_.RestoreContents(handle, PELORIX_OBJECT_ID{PLX_OBJ_FILE, file});
}

PELORIX_HDEVICE CObjectBrowserBackup::Handle(uint32_t device) {
    const PELORIX_HDEVICE handle = ui_.protocol->GetDeviceHandle(device);
    if (handle == nullptr)
        ui_.boxes->Ask(dmq::browser::InvalidHandleText(device), dmq::browser::kErrorCaption,
                       plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
    return handle;
}

std::optional<std::string> CObjectBrowserBackup::AskDevicePassword(uint32_t) {
    CPasswordDlg dialog(&page_);
    if (ui_.runDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetPassword();
}

void CObjectBrowserBackup::ReportError(const std::string& operation, PELORIX_STATUS status,
                                       const PELORIX_ERROR& error) {
    page_.ReportError(operation, status, &error, true);
}
