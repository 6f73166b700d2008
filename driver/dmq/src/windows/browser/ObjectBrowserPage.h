// The console's "Object browser" page: the networks, devices, object groups
// and objects of the object-tree cache as a tree, the properties of the
// selected object with their values read from the device, and the commands
// on values, devices and objects. GUI thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DeviceStatusPoll.h"
#include "ObjectBrowserClient.h"
#include "ObjectBrowserRules.h"
#include "ObjectTreeClient.h"
#include "PropertyContents.h"
#include "XmlCach.h"
#include "plx_prompt.h"

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The device backup and restore, and the transfers of file objects, that
// the device and object menus start. The console sets it.
class PLX_EXPORT IObjectBrowserBackup {
public:
    virtual ~IObjectBrowserBackup() = default;
    virtual void BackupDevice(uint32_t device) = 0;
    virtual void RestoreDevice(uint32_t device) = 0;
    virtual void SaveFileObject(uint32_t device, uint32_t file) = 0;
    virtual void RestoreFileObject(uint32_t device, uint32_t file) = 0;
};

class PLX_EXPORT CObjectBrowserPage : public QWidget {
public:
    static constexpr int kTemplate = 20012;
    static constexpr uint32_t kPollPeriodMs = 10000;

    // Runs a modal dialog and gives its result; the program's runs exec().
    using DialogRunner = std::function<int(QDialog&)>;
    // Shows a popup menu and gives the chosen action (null: none).
    using PopupRunner = std::function<QAction*(QMenu&)>;

    // treeClient null: the process's client layer fills the cache.
    CObjectBrowserPage(std::shared_ptr<IBrowserClient> client, plxprompt::MessageBox& prompt,
                       QWidget* parent = nullptr, IObjectTreeClient* treeClient = nullptr);
    ~CObjectBrowserPage() override;

    void ClearTree();
    void BuildTree();
    void SaveCache();
    void ReloadTree();
    std::optional<dmq::browser::ItemRef> GetItemRef(const QTreeWidgetItem* item, bool object) const;
    // The report of a failed request: shown in the error box, or logged
    // without a box; a success shown in a box is not reported.
    void ReportError(const std::string& operation, PELORIX_STATUS status,
                     const PELORIX_ERROR* error, bool box);
    bool AskPriority();

    void RefreshAll();
    void RefreshNow();
    void RemoveDevice();
    void OnAutoRefresh();
    void OnEdit();
    void OnZoom();
    void OnSetNull();
    void OnCopy();
    void OnPaste();
    void OnCreateObject();
    void OnDeleteObject();
    // The context menus of a tree item and of a list row.
    void OnTreeMenu(QTreeWidgetItem* item);
    void OnPropertyMenu(int row);

    void SetBackup(IObjectBrowserBackup* backup) { m_backup = backup; }
    void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    void SetPopupRunner(PopupRunner runner) { m_runPopup = std::move(runner); }

    QTreeWidget* Tree() const { return m_tree; }
    QTableWidget* Properties() const { return m_list; }
    QLabel* StatusText() const { return m_status; }
    // The page's button of that control id (dmqctl::browser).
    QPushButton* Button(int id) const;
    QTimer* RefreshTimer() const { return m_timer; }
    CXmlCach& Cache() { return m_cache; }
    CDeviceStatusPoll& Poll() { return m_poll; }
    int WritePriority() const { return m_priority; }
    int32_t RefreshPeriod() const { return m_period; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Selection {
        QTreeWidgetItem* item;
        dmq::browser::ItemRef ref;
        int row;
        PELORIX_PROPERTY_ID property;
    };
    class Busy;

    void BuildWidgets();
    void BuildTreeWidget();
    void BuildPropertyTable();
    void BuildMenus();
    std::optional<Selection> GetSelection() const;
    void ReadProperties(QTreeWidgetItem* item);
    // Reads the selected property again into its row.
    void RefreshRow(const Selection& selection);
    // Reads the selected property; a failure is reported.
    bool Read(const Selection& selection, CPropertyContents& value);
    bool AskPriorityFor(const Selection& selection);
    void Write(const Selection& selection, const PELORIX_PROPERTY_CONTENTS& value);
    void OnTimer();
    void OnTreeSelection();
    void UpdateListButtons();
    void ShowError(const std::string& text);
    plxprompt::Answer Ask(const std::string& text, const char* caption, plxprompt::Buttons buttons,
                          plxprompt::Icon icon);
    QWidget* Console();

    void OnDeviceMenu(QTreeWidgetItem* item);
    void RunDeviceCommand(const QString& id, uint32_t device, PELORIX_HDEVICE handle);
    void Reboot(uint32_t device, PELORIX_HDEVICE handle, bool cold);
    void CommControl(uint32_t device, PELORIX_HDEVICE handle, PELORIX_DCC_VALUE mode);
    std::optional<std::string> AskPassword();
    void OnObjectMenu(QTreeWidgetItem* item);
    void OnTypeMenu(QTreeWidgetItem* item);
    void RemoveTreeItem(QTreeWidgetItem* item);

    std::shared_ptr<IBrowserClient> m_client;
    plxprompt::MessageBox& m_prompt;
    IObjectTreeClient* m_treeClient;
    CXmlCach m_cache;
    CDeviceStatusPoll m_poll;
    IObjectBrowserBackup* m_backup = nullptr;
    DialogRunner m_runDialog;
    PopupRunner m_runPopup;
    int32_t m_period = dmq::browser::kMinRefreshPeriod;
    int m_priority = 16;
    // Set while a command waits in a nested event loop: commands that
    // arrive meanwhile are dropped.
    bool m_busy = false;

    QTreeWidget* m_tree;
    QTableWidget* m_list;
    QLabel* m_status;
    QTimer* m_timer;
    QMenu* m_deviceMenu;
    QMenu* m_typeMenu;
    QMenu* m_objectMenu;
    QMenu* m_propertyMenu;
};
