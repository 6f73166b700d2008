// The device and object commands of the object browser's tree menus.
#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include "BrowserDialogs.h"
#include "BrowserIds.h"
#include "ControlName.h"
#include "DeviceCommandRules.h"
#include "ObjectBrowserPage.h"
#include "ObjectBrowserTree.h"
#include "plxenums.h"

using namespace dmq::browser;

namespace {

// The reinitialize and communication control values handed to the client as they are.
// CommControl() also compares with kEnable to decide whether a duration is asked for.
constexpr PELORIX_REINIT_TYPE kColdStart = 0;
constexpr PELORIX_REINIT_TYPE kWarmStart = 1;
constexpr PELORIX_DCC_VALUE kEnable = 0;
constexpr PELORIX_DCC_VALUE kDisable = 1;
constexpr PELORIX_DCC_VALUE kDisableInitiation = 2;

namespace cmd = dmqctl::browser_command;

// Finds the action by the object name derived from its control id; an id the menu does not hold is
// skipped.
void Enable(QMenu& menu, int id, bool enabled) {
    if (QAction* action = menu.findChild<QAction*>(ControlName(id)))
        action->setEnabled(enabled);
}

} // namespace

// Picks the menu by the kind stored in the item. A network item has no menu, and an item without
// data is ignored.
void CObjectBrowserPage::OnTreeMenu(QTreeWidgetItem* item) {
    const auto data = GetItemData(item);
    if (!data)
        return;
    switch (data->kind) {
    case ItemKind::Device:
        OnDeviceMenu(item);
        break;
    case ItemKind::Group:
        OnTypeMenu(item);
        break;
    case ItemKind::Object:
        OnObjectMenu(item);
        break;
    case ItemKind::Network:
        break;
    }
}

void CObjectBrowserPage::OnDeviceMenu(QTreeWidgetItem* item) {
    const auto ref = GetItemRef(item, false);
    if (!ref)
        return;
    PELORIX_HDEVICE handle = m_client->GetDeviceHandle(ref->device);
    PELORIX_ADDRESS address{};
    // A device without a handle gets one from its cached address, because the commands below
    // address the device by handle. If that fails, the error is shown and the menu does not open.
    if (handle == nullptr && m_cache.GetDeviceAddress(ref->network, ref->device, address)) {
        handle = m_client->CreateDeviceImage(address, ref->device);
        if (handle == nullptr) {
            ShowError(InvalidHandleText(ref->device));
            return;
        }
    }
    // When the cache holds no services for the device, the rule receives nullopt rather than an
    // empty bit string, so it can tell unknown from none supported.
    PELORIX_BIT_STRING services{};
    const DeviceMenuState state =
        GetDeviceMenuState(m_cache.GetDeviceServices(ref->network, ref->device, services)
                               ? std::optional<PELORIX_BIT_STRING>(services)
                               : std::nullopt);
    for (int id : {cmd::kEnable, cmd::kDisable, cmd::kDisableInitiation})
        Enable(*m_deviceMenu, id, state.communication);
    for (int id : {cmd::kColdReboot, cmd::kWarmReboot})
        Enable(*m_deviceMenu, id, state.reboot);
    QAction* chosen = m_runPopup(*m_deviceMenu);
    if (chosen == nullptr)
        return;
    RunDeviceCommand(chosen->objectName(), ref->device, handle);
    // Wakes the status poll after any chosen entry, even if its dialog was then cancelled; closing
    // the menu without a choice returns before this.
    m_poll.Wake();
}

// Matches the chosen action by object name, the same key Enable() uses. Backup and restore do
// nothing until SetBackup() has supplied a handler.
void CObjectBrowserPage::RunDeviceCommand(const QString& id, uint32_t device,
                                          PELORIX_HDEVICE handle) {
    const bool cold = id == ControlName(cmd::kColdReboot);
    if (cold || id == ControlName(cmd::kWarmReboot))
        Reboot(device, handle, cold);
    else if (id == ControlName(cmd::kDisable))
        CommControl(device, handle, kDisable);
    else if (id == ControlName(cmd::kDisableInitiation))
        CommControl(device, handle, kDisableInitiation);
    else if (id == ControlName(cmd::kEnable))
        CommControl(device, handle, kEnable);
    else if (id == ControlName(cmd::kBackup) && m_backup != nullptr)
        m_backup->BackupDevice(device);
    else if (id == ControlName(cmd::kRestore) && m_backup != nullptr)
        m_backup->RestoreDevice(device);
}

// Cancelling gives nullopt, while an empty password entered with OK is still a value, so callers
// go on and send it.
std::optional<std::string> CObjectBrowserPage::AskPassword() {
    CPasswordDlg dialog(this);
    if (m_runDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetPassword();
}

// The log entry is written before the password is asked for, so a cancelled reboot is logged too.
// A failure is both logged and shown; success is silent.
void CObjectBrowserPage::Reboot(uint32_t device, PELORIX_HDEVICE handle, bool cold) {
    m_client->LogErr(RebootLogText(device, cold).c_str());
    const auto password = AskPassword();
    if (!password)
        return;
    PELORIX_ERROR error{};
    const PELORIX_STATUS status = m_client->ReinitializeDevice(
        handle, cold ? kColdStart : kWarmStart, password->c_str(), &error);
    if (status == PELORIX_STATUS_OK)
        return;
    const std::string text = CommandFailedText("Rebooting", device, status);
    m_client->LogErr(text.c_str());
    ShowError(text);
}

void CObjectBrowserPage::CommControl(uint32_t device, PELORIX_HDEVICE handle,
                                     PELORIX_DCC_VALUE mode) {
    // Stays 0 for enabling, which has no duration dialog. Disabling asks for the duration first
    // and the password second, and cancelling either one sends nothing to the device.
    uint32_t duration = 0;
    if (mode == kEnable) {
        m_client->LogErr(EnableLogText(device).c_str());
    } else {
        m_client->LogErr(DisableLogText(device, mode).c_str());
        CDccDlg dialog(this);
        if (m_runDialog(dialog) != QDialog::Accepted)
            return;
        duration = DccDuration(dialog.IsIndefinite(), dialog.GetDuration());
    }
    const auto password = AskPassword();
    if (!password)
        return;
    PELORIX_ERROR error{};
    const PELORIX_STATUS status =
        m_client->DeviceCommControl(handle, duration, mode, password->c_str(), &error);
    if (status == PELORIX_STATUS_OK)
        return;
    const std::string text =
        CommandFailedText(mode == kEnable ? "Enabling" : "Disabling", device, status);
    m_client->LogErr(text.c_str());
    ShowError(text);
}

void CObjectBrowserPage::OnTypeMenu(QTreeWidgetItem* item) {
    // OnCreateObject() takes its group from the tree's current item, so the item the menu was
    // opened on must become current first.
    m_tree->setCurrentItem(item);
    QAction* chosen = m_runPopup(*m_typeMenu);
    if (chosen != nullptr && chosen->objectName() == ControlName(cmd::kCreateObject))
        OnCreateObject();
}

void CObjectBrowserPage::OnObjectMenu(QTreeWidgetItem* item) {
    const auto ref = GetItemRef(item, true);
    if (!ref)
        return;
    // Saving and restoring contents apply to file objects alone. The flag greys the two entries
    // here and is tested again when the choice is carried out.
    const bool file = ref->object.Type == PLX_OBJ_FILE;
    Enable(*m_objectMenu, cmd::kSaveContents, file);
    Enable(*m_objectMenu, cmd::kRestoreContents, file);
    QAction* chosen = m_runPopup(*m_objectMenu);
    if (chosen == nullptr)
        return;
    const QString id = chosen->objectName();
    if (id == ControlName(cmd::kDeleteObject))
        OnDeleteObject();
    else if (id == ControlName(cmd::kSaveContents) && file && m_backup != nullptr)
        m_backup->SaveFileObject(ref->device, ref->object.InstNum);
    else if (id == ControlName(cmd::kRestoreContents) && file && m_backup != nullptr)
        m_backup->RestoreFileObject(ref->device, ref->object.InstNum);
}

void CObjectBrowserPage::OnCreateObject() {
    QTreeWidgetItem* group = m_tree->currentItem();
    const auto data = GetItemData(group);
    // The group's value is the object type. The check is made here as well as in the menu path
    // because this method is public and works on whatever item is current.
    if (!data || data->kind != ItemKind::Group || !IsCreationAllowed(data->value)) {
        ShowError(kCreationNotAllowed);
        return;
    }
    const auto ref = GetItemRef(group->parent(), false);
    if (!ref)
        return;
    const PELORIX_HDEVICE handle = m_client->GetDeviceHandle(ref->device);
    CNewObjectDlg dialog(data->value, m_prompt, this);
    PELORIX_OBJECT_ID created{};
    bool done = false;
    // The same dialog object is run again after a refusal, so the user can correct the input
    // instead of starting over. The loop ends on success or on cancel, and done tells the two
    // apart afterwards.
    while (!done && m_runDialog(dialog) == QDialog::Accepted) {
        PELORIX_ERROR error{};
        uint32_t firstFailed = 0;
        const PELORIX_STATUS status =
            m_client->CreateObject(handle, dialog.GetObjectSpecifier(), dialog.GetPropertyValues(),
                                   dialog.GetCount(), created, &error, firstFailed);
        ReportError("Object creation", status, &error, true);
        done = status == PELORIX_STATUS_OK;
        // Turns the position reported by the client into an index among the dialog's values, so
        // that the next run can point at the refused one.
        if (!done)
            dialog.SetRefusedIndex(RefusedValueIndex(firstFailed, dialog.GetCount()));
    }
    if (!done)
        return;
    // Set before the name is read: if that read fails, the method returns without adding an item,
    // but the group can still be expanded, as the object does exist on the device.
    group->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    std::string name;
    if (!m_client->GetObjectName(handle, created, name))
        return;
    // The item stores just the instance; the object type comes from the group above it. The name
    // is the one read back through the handle, not text from the dialog.
    QTreeWidgetItem* object = InsertNode(
        *m_tree, group, TreeNode{{ItemKind::Object, created.InstNum}, name, kImageObject, {}});
    m_tree->setCurrentItem(object);
    m_cache.AddObject(ref->network, ref->device, name.c_str(), created);
}

// Deletes on the device first, then in the cache, then in the tree. A refusal by the device
// returns before the last two, so both keep showing an object that still exists.
void CObjectBrowserPage::OnDeleteObject() {
    QTreeWidgetItem* item = m_tree->currentItem();
    const auto ref = GetItemRef(item, true);
    if (!ref)
        return;
    // Anything but Yes, including No and Cancel, leaves the object alone.
    if (Ask(RemoveObjectQuestion(item->text(0).toStdString()), kConfirmationCaption,
            plxprompt::Buttons::YesNoCancel, plxprompt::Icon::Question) != plxprompt::Answer::Yes)
        return;
    PELORIX_ERROR error{};
    const PELORIX_STATUS status =
        m_client->DeleteObject(m_client->GetDeviceHandle(ref->device), ref->object, &error);
    ReportError("Object deletion", status, &error, true);
    if (status != PELORIX_STATUS_OK)
        return;
    m_cache.RemoveObject(ref->network, ref->device, ref->object);
    RemoveTreeItem(item);
}
