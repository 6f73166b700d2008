// The browser's main window: the device, object and property lists, the
// type and instance-or-name filters, the value field, the menus and the
// context menus. It lays out and forwards; the rules are the presenter's.
// Each control carries its control id as objectName, each command's action
// its command id; control_ids.h names them.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

#include "BrowserPresenter.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace objscout {

// Ids of the browser's copy of the please-wait dialog.
inline constexpr int kPleaseWaitTemplate = 200;
// Ids of the browser's About box and its text.
inline constexpr int kAboutTemplate = 136;
inline constexpr int kAboutText = 2001;

class CBrowserDlg : public QMainWindow, public BrowserView {
public:
    // Loads folder/objscout.xml, starts the client and fills the device
    // list; the Who-Is dialog follows after half a second.
    CBrowserDlg(BrowserStack& stack, plxprompt::MessageBox& box, std::string folder = ".");
    // The chooser of the property-values files; none: saving and restoring
    // do nothing.
    void SetFileChooser(plxprompt::FileChooser& chooser) { presenter_.SetFileChooser(chooser); }
    // Stops the client and writes objscout.xml and BACnetTree.xml, once.
    ~CBrowserDlg() override;

    // A device of an I-Am, on the window thread.
    void DeviceFound(std::unique_ptr<CBrowserDevice> device);
    // An I-Have's object, on the window thread.
    void ObjectReported(const ObjectReport& report);
    // The IO & NL control dialog for the local stack (no device) or the
    // selected device; nothing without a selected device when one is asked.
    void OpenIoNlControl(bool ofSelectedDevice);
    // Shows the window normal when minimised and brings it to the front.
    void ShowToFront();
    // Stops the client and writes both files; later calls do nothing.
    void Finish();
    BrowserPresenter& Presenter() { return presenter_; }

    // BrowserView
    void StartTimer(int milliseconds) override;
    void StartLinkWatch(int milliseconds) override;
    void ListsChanged() override;
    void ValueChanged() override;
    bool AskWhoIs(WhoIsChoice& choice) override;
    bool AskReadOptions(ObjectListOptions& options) override;
    bool AskPriority(int& priority) override;
    EditOutcome EditValue(uint32_t objectType, uint32_t property,
                          CPropertyContents& value) override;
    std::unique_ptr<ReadProgress> OpenProgress() override;
    void Wait(int milliseconds) override;
    bool AskWhoHas(WhoHasChoice& choice) override;
    bool AskTimeSync(bool& utc) override;
    bool AskEnrollmentFilter(PELORIX_ENRL_FILTER& filter) override;
    std::optional<size_t> ChooseRow(const ReportList& list) override;
    bool AskProperties(PropertySelection& selection) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void CreateFields(QWidget* central);
    // The panes of the lists and of the value field, in their splitters.
    void BuildPanes(QWidget* central);
    QWidget* DevicePane(QWidget* central);
    QWidget* ObjectPane(QWidget* central);
    QWidget* ValuePane(QWidget* central);
    void ConnectControls();
    void BuildMenus();
    QMenu* BuildContextMenu(const char* title, std::initializer_list<QAction*> actions);
    QAction* Command(int id, const QString& text, const QKeySequence& keys = {});
    void UpdateBookmarkMenu();
    void ApplyPlacement(const WindowPlacement& placement);
    WindowPlacement Placement() const;
    void ApplyPanes(const PaneSizes& panes);
    PaneSizes Panes() const;
    void FillDeviceList();
    void FillObjectList();
    void FillPropertyList();
    void Forward(QTreeWidget* list);
    // Selects the row whose key data is key (none: no row) without
    // forwarding the change.
    void ShowSelection(QTreeWidget* list, const QVariant& key, int role);

    BrowserPresenter presenter_;
    plxprompt::MessageBox& box_;
    std::string folder_;
    BrowserSettings settings_;
    bool finished_ = false;
    bool filling_ = false;
    QTimer* timer_;
    QTimer* linkWatch_;
    QTreeWidget* devices_;
    QTreeWidget* objects_;
    QTreeWidget* properties_;
    QLabel* deviceCount_;
    QLabel* objectCount_;
    QLabel* propertyCount_;
    QComboBox* typeFilter_;
    QLineEdit* filter_;
    QLabel* valueType_;
    QPlainTextEdit* value_;
    // The bar between the lists and the value field (1141), and the one
    // between the device and property lists and the object list (1140).
    QSplitter* rows_;
    QSplitter* columns_;
    QAction* setNull_ = nullptr;
    QMenu* bookmarkMenu_ = nullptr;
    QMenu* deviceMenu_ = nullptr;
    QMenu* objectMenu_ = nullptr;
    QMenu* propertyMenu_ = nullptr;
    QAction* goTo_[kPositionSlots] = {};
    // The rows the lists show: a list is rebuilt only when its rows change,
    // never under the selection change of one of its own items.
    std::vector<DeviceRow> shownDevices_;
    std::vector<ObjectRow> shownObjects_;
    std::vector<PropertyRow> shownProperties_;
};

} // namespace objscout
