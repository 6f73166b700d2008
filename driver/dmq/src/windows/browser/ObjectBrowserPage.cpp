/*
 * Shows a tree of networks, devices and objects beside a list of the selected item's properties,
 * and runs the commands on both. The tree is built from the cache, whose devices also go to the
 * status poll; selecting an item reads its properties from the device into the list. Edit, set to
 * null, copy and paste take their target from GetSelection, and the ones that write read the row
 * again afterwards. Reads handle window events while they wait, so the Busy mark keeps a second
 * command or a timer tick from starting inside the first.
 */
#include "ObjectBrowserPage.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "BrowserDialogs.h"
#include "BrowserIds.h"
#include "BrowserReadCallBack.h"
#include "CommandableProperty.h"
#include "ControlName.h"
#include "InputDialogs.h"
#include "ObjectBrowserTree.h"
#include "ObjectPropertyReader.h"
#include "PleaseWaitDlg.h"
#include "ValueClipboard.h"
#include "ValueEditor.h"
#include "WindowValueDialogs.h"

using namespace dmq::browser;

namespace {

constexpr int kNameColumnWidth = 100;
constexpr int kValueColumnWidth = 200;
constexpr int kMillisecondsPerSecond = 1000;

namespace ids = dmqctl::browser;
namespace cmd = dmqctl::browser_command;

// The action gets no handler: whoever opens the menu compares the chosen action's object name with
// ControlName of the command ids. The menu owns the action.
QAction* AddAction(QMenu& menu, const char* text, int id) {
    QAction* action = menu.addAction(text);
    action->setObjectName(ControlName(id));
    return action;
}

// The page's side of a listing of properties: the please-wait dialog and
// the list, a row per property read.
class CPageListing final : public PropertyListing {
public:
    CPageListing(CPleaseWaitDlg& wait, QTableWidget& list) : m_wait(wait), m_list(list) {}

    // Events are handled before the cancel flag is read, so a click on Cancel during this step
    // already ends the listing here.
    bool Step(const std::string& name, int percent) override {
        m_wait.SetProgress(name, percent);
        return PumpMessages() && !m_wait.IsCancelled();
    }

    // The property id travels in the name cell under Qt::UserRole, and GetSelection reads it back
    // from there. A row without it could not be edited or refreshed, since the visible name is
    // only text.
    void Show(const PropertyRow& row) override {
        const int at = m_list.rowCount();
        m_list.insertRow(at);
        auto* nameItem = new QTableWidgetItem(QString::fromStdString(row.name));
        nameItem->setData(Qt::UserRole, row.property);
        m_list.setItem(at, 0, nameItem);
        m_list.setItem(at, 1, new QTableWidgetItem(QString::fromStdString(row.value)));
    }

private:
    CPleaseWaitDlg& m_wait;
    QTableWidget& m_list;
};

// The context must be the CPleaseWaitDlg that RefreshAll passes, because the cast back from void*
// is unchecked. A null text shows as an empty one.
bool ShowProgress(void* context, const char* text, int percent) {
    static_cast<CPleaseWaitDlg*>(context)->SetProgress(text != nullptr ? text : "", percent);
    PumpMessages();
    return true;
}

} // namespace

// Marks the page busy while a command waits in a nested event loop.
class CObjectBrowserPage::Busy {
public:
    // m_taken notes the flag's state before the body sets it. If the flag was already true, this
    // guard is false and its destructor leaves the flag alone, so only the outermost command
    // clears it.
    explicit Busy(bool& flag) : m_flag(flag), m_taken(!flag) { m_flag = true; }
    ~Busy() {
        if (m_taken)
            m_flag = false;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    // False when another command was already running.
    explicit operator bool() const { return m_taken; }

private:
    bool& m_flag;
    bool m_taken;
};

CObjectBrowserPage::CObjectBrowserPage(std::shared_ptr<IBrowserClient> client,
                                       plxprompt::MessageBox& prompt, QWidget* parent,
                                       IObjectTreeClient* treeClient)
    : QWidget(parent), m_client(std::move(client)), m_prompt(prompt), m_treeClient(treeClient),
      m_cache(true, treeClient), m_poll(m_client),
      m_runDialog([](QDialog& dialog) { return dialog.exec(); }),
      m_runPopup([](QMenu& menu) { return menu.exec(QCursor::pos()); }) {
    // The order matters: the poll needs the tree widget that BuildWidgets creates, and BuildTree
    // fills that tree and starts the poll, whose sink should be in place by then.
    BuildWidgets();
    BuildMenus();
    m_poll.SetTree(m_tree);
    BuildTree();
}

CObjectBrowserPage::~CObjectBrowserPage() {
    // The poll lets go of the tree first. Results are posted under the poll's lock, so once this
    // call returns no thread is still using the sink, even if the stop in ClearTree times out.
    m_poll.SetTree(nullptr);
    ClearTree();
}

void CObjectBrowserPage::BuildWidgets() {
    setObjectName(ControlName(kTemplate));
    BuildTreeWidget();
    BuildPropertyTable();
    m_status = new QLabel;
    m_status->setObjectName(ControlName(ids::kStatus));

    // The buttons are children of the page from the start and carry their id as object name, which
    // is what Button looks them up by.
    auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(ControlName(id));
        return b;
    };
    QPushButton* refreshAll = button("Refresh &all", ids::kRefreshAll);
    QPushButton* remove = button("Remove &device", ids::kRemoveDevice);
    QPushButton* autoRefresh = button("Aut&o refresh", ids::kAutoRefresh);
    autoRefresh->setCheckable(true);
    QPushButton* refreshNow = button("Refresh &now", ids::kRefreshNow);
    QPushButton* edit = button("&Edit...", ids::kEdit);
    QPushButton* zoom = button("&Zoom", ids::kZoom);
    zoom->hide();
    zoom->setEnabled(false);
    remove->setEnabled(false);
    edit->setEnabled(false);
    m_timer = new QTimer(this);

    connect(refreshAll, &QPushButton::clicked, this, &CObjectBrowserPage::RefreshAll);
    connect(remove, &QPushButton::clicked, this, &CObjectBrowserPage::RemoveDevice);
    connect(autoRefresh, &QPushButton::clicked, this, &CObjectBrowserPage::OnAutoRefresh);
    connect(refreshNow, &QPushButton::clicked, this, &CObjectBrowserPage::RefreshNow);
    connect(edit, &QPushButton::clicked, this, &CObjectBrowserPage::OnEdit);
    connect(m_timer, &QTimer::timeout, this, &CObjectBrowserPage::OnTimer);

    auto* left = new QVBoxLayout;
    left->addWidget(m_tree);
    left->addWidget(m_status);
    auto* leftButtons = new QHBoxLayout;
    leftButtons->addWidget(refreshAll);
    leftButtons->addWidget(remove);
    left->addLayout(leftButtons);
    auto* right = new QVBoxLayout;
    right->addWidget(m_list);
    auto* rightButtons = new QHBoxLayout;
    rightButtons->addWidget(autoRefresh);
    rightButtons->addWidget(refreshNow);
    rightButtons->addWidget(edit);
    rightButtons->addWidget(zoom);
    right->addLayout(rightButtons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addLayout(right, 3);
    // The tree and the list become children of the page only through the layout above. Qt wants
    // both widgets of a tab order pair in the same window, so these calls come after it.
    setTabOrder(m_tree, refreshAll);
    setTabOrder(refreshAll, remove);
    setTabOrder(remove, m_list);
    setTabOrder(m_list, autoRefresh);
    setTabOrder(autoRefresh, refreshNow);
    setTabOrder(refreshNow, edit);
}

// The device tree, with its selection and popup menu.
void CObjectBrowserPage::BuildTreeWidget() {
    m_tree = new QTreeWidget;
    m_tree->setObjectName(ControlName(ids::kTree));
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(14, 14));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CObjectBrowserPage::OnTreeSelection);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = m_tree->itemAt(at)) {
            // Making the item current runs OnTreeSelection first, so a newly chosen item's
            // properties are read before its menu opens.
            m_tree->setCurrentItem(item);
            OnTreeMenu(item);
        }
    });
}

// The property list: one selectable row per property, edited by a double
// click or its popup menu.
void CObjectBrowserPage::BuildPropertyTable() {
    m_list = new QTableWidget(0, 2);
    m_list->setObjectName(ControlName(ids::kProperties));
    m_list->setHorizontalHeaderLabels({"Name", "Value"});
    m_list->setColumnWidth(0, kNameColumnWidth);
    m_list->setColumnWidth(1, kValueColumnWidth);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QTableWidget::itemSelectionChanged, this,
            &CObjectBrowserPage::UpdateListButtons);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { OnEdit(); });
    connect(m_list, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // rowAt gives -1 below the last row, where no menu opens.
        const int row = m_list->rowAt(at.y());
        if (row >= 0)
            OnPropertyMenu(row);
    });
}

void CObjectBrowserPage::BuildMenus() {
    m_deviceMenu = new QMenu(this);
    m_deviceMenu->setObjectName(ControlName(ids::kDeviceMenu));
    QMenu* communication = m_deviceMenu->addMenu("Communication");
    AddAction(*communication, "Enable", cmd::kEnable);
    AddAction(*communication, "Disable", cmd::kDisable);
    AddAction(*communication, "Disable initiation", cmd::kDisableInitiation);
    QMenu* reboot = m_deviceMenu->addMenu("Reboot");
    AddAction(*reboot, "Cold", cmd::kColdReboot);
    AddAction(*reboot, "Warm", cmd::kWarmReboot);
    AddAction(*m_deviceMenu, "Backup...", cmd::kBackup);
    AddAction(*m_deviceMenu, "Restore...", cmd::kRestore);

    m_typeMenu = new QMenu("Type", this);
    AddAction(*m_typeMenu, "&Create object...", cmd::kCreateObject);
    m_objectMenu = new QMenu("Object", this);
    AddAction(*m_objectMenu, "&Delete object...", cmd::kDeleteObject);
    m_objectMenu->addSeparator();
    AddAction(*m_objectMenu, "&Save contents to...", cmd::kSaveContents);
    AddAction(*m_objectMenu, "&Restore contents from...", cmd::kRestoreContents);

    m_propertyMenu = new QMenu("Property", this);
    AddAction(*m_propertyMenu, "&Zoom...", cmd::kZoom);
    AddAction(*m_propertyMenu, "&Edit...", cmd::kEdit);
    AddAction(*m_propertyMenu, "Set to &null...", cmd::kSetNull);
    AddAction(*m_propertyMenu, "&Copy", cmd::kCopy);
    AddAction(*m_propertyMenu, "&Paste", cmd::kPaste);
}

QPushButton* CObjectBrowserPage::Button(int id) const {
    // The widget type is part of the search: the Zoom button and the Zoom menu action share one
    // object name, and only the button matches QPushButton. Callers use the result without a
    // check, so an id must belong to a button made in BuildWidgets.
    return findChild<QPushButton*>(ControlName(id));
}

QWidget* CObjectBrowserPage::Console() {
    return window();
}

// ---- Tree -------------------------------------------------------------------

void CObjectBrowserPage::ClearTree() {
    // The poll is emptied and stopped before the items go. The stop can hold the GUI thread for up
    // to kStopTimeoutMs, 5000 ms, when a device is slow to answer.
    m_poll.Clear();
    m_poll.Stop(CDeviceStatusPoll::kStopTimeoutMs);
    m_tree->clear();
    m_list->setRowCount(0);
    UpdateListButtons();
}

void CObjectBrowserPage::BuildTree() {
    // Clearing also stops the poll, which the Start at the end depends on: Start refuses while a
    // thread is still attached.
    ClearTree();
    const TreeContent content = BuildTreeContent(m_cache, m_client->NetworkNumber());
    // The tree's signals stay blocked while it fills, so no selection change starts reading
    // properties from a half-built tree.
    const QSignalBlocker quiet(m_tree);
    for (const TreeNode& network : content.networks) {
        QTreeWidgetItem* item = InsertNode(*m_tree, nullptr, network);
        // Only devices are polled. They are the direct children of a network node, and their node
        // value is the device instance that the poll later reports back.
        for (const TreeNode& device : network.children)
            m_poll.AddItem(device.data.value);
        item->setExpanded(true);
    }
    m_status->setText(QString::fromStdString(DeviceCountText(content.deviceCount)));
    m_poll.Start(kPollPeriodMs);
}

void CObjectBrowserPage::SaveCache() {
    m_cache.Save();
}

void CObjectBrowserPage::ReloadTree() {
    m_cache.Reload();
    BuildTree();
}

std::optional<ItemRef> CObjectBrowserPage::GetItemRef(const QTreeWidgetItem* item,
                                                      bool object) const {
    return dmq::browser::GetItemRef(ItemChain(item), object);
}

void CObjectBrowserPage::RemoveTreeItem(QTreeWidgetItem* item) {
    // The item's data must be read before the delete. The poll entry goes with the item, or the
    // thread would keep reading a device that is no longer listed.
    if (const auto data = GetItemData(item); data && data->kind == ItemKind::Device)
        m_poll.RemoveItem(data->value);
    delete item;
}

void CObjectBrowserPage::OnTreeSelection() {
    QTreeWidgetItem* item = m_tree->currentItem();
    const auto data = GetItemData(item);
    Button(ids::kRemoveDevice)->setEnabled(data && data->kind == ItemKind::Device);
    ReadProperties(item);
}

// ---- Properties ---------------------------------------------------------------

void CObjectBrowserPage::ReadProperties(QTreeWidgetItem* item) {
    // A call made while another command runs does nothing. This is also why a moved selection is
    // handled through a timer at the end: a direct call would still find this guard set.
    const Busy busy(m_busy);
    if (!busy)
        return;
    // The row is noted before the list is emptied and restored by position, not by property. With
    // row 4 remembered, an object of 10 properties gets row 4 selected again, while one of 3
    // properties is left without a selection.
    const int remembered = m_list->currentRow();
    m_list->setRowCount(0);
    UpdateListButtons();
    const auto ref = GetItemRef(item, true);
    if (!ref)
        return;
    CPleaseWaitDlg wait(Console());
    wait.setWindowTitle("Reading object properties...");
    CPageListing listing(wait, *m_list);
    CBrowserReadCallBack callback(Console());
    ReadPropertyRows(*m_client, *ref, listing, callback);
    if (remembered >= 0 && remembered < m_list->rowCount()) {
        m_list->selectRow(remembered);
        m_list->scrollToItem(m_list->item(remembered, 0));
    }
    // The selection moved while the reads waited: list the new item once
    // this listing has ended.
    if (m_tree->currentItem() != item)
        QTimer::singleShot(0, this, [this] { ReadProperties(m_tree->currentItem()); });
}

void CObjectBrowserPage::UpdateListButtons() {
    // A current row alone is not enough, since a table can have a current cell with nothing
    // selected; the buttons follow the selection.
    const bool selected = m_list->rowCount() > 0 && !m_list->selectedItems().isEmpty();
    Button(ids::kEdit)->setEnabled(selected);
    Button(ids::kZoom)->setEnabled(selected);
}

// Gathers what a command needs in one value: the tree item, its device and object, the row and the
// property id. Nothing is returned unless the tree item gives a reference and a row is both
// current and selected, so callers need only this one check.
std::optional<CObjectBrowserPage::Selection> CObjectBrowserPage::GetSelection() const {
    QTreeWidgetItem* item = m_tree->currentItem();
    const auto ref = GetItemRef(item, true);
    const int row = m_list->currentRow();
    if (!ref || row < 0 || row >= m_list->rowCount() || m_list->selectedItems().isEmpty())
        return std::nullopt;
    const auto property =
        static_cast<PELORIX_PROPERTY_ID>(m_list->item(row, 0)->data(Qt::UserRole).toUInt());
    return Selection{item, *ref, row, property};
}

// Reads one property while the callback keeps the window alive. A failure has already been
// reported to the user when this returns false, so callers just stop.
bool CObjectBrowserPage::Read(const Selection& selection, CPropertyContents& value) {
    CBrowserReadCallBack callback(Console());
    PELORIX_ERROR error{};
    const PELORIX_STATUS status = m_client->AsyncReadProperty(
        m_client->GetDeviceHandle(selection.ref.device), selection.ref.object, selection.property,
        -1, value, &error, callback);
    ReportError("ReadProperty", status, &error, true);
    return status == PELORIX_STATUS_OK;
}

void CObjectBrowserPage::RefreshRow(const Selection& selection) {
    CPropertyContents value;
    if (!Read(selection, value))
        return;
    // The read handles events, and ClearTree may have emptied the list meanwhile, so the row is
    // checked again before its cell is used.
    if (selection.row < m_list->rowCount())
        m_list->item(selection.row, 1)
            ->setText(QString::fromStdString(PropertyValueText(value, selection.property)));
}

void CObjectBrowserPage::RefreshNow() {
    QPushButton* button = Button(ids::kRefreshNow);
    // The read handles events, so the button is disabled to keep further clicks from arriving
    // during it.
    button->setEnabled(false);
    ReadProperties(m_tree->currentItem());
    button->setEnabled(true);
}

void CObjectBrowserPage::OnTimer() {
    // A tick is skipped, not queued, when the page is hidden, a modal dialog is open or a command
    // is running; the next tick tries again.
    const bool consoleEnabled =
        Console()->isEnabled() && QApplication::activeModalWidget() == nullptr;
    if (isVisible() && consoleEnabled && !m_busy)
        RefreshNow();
}

void CObjectBrowserPage::OnAutoRefresh() {
    QPushButton* button = Button(ids::kAutoRefresh);
    // Qt has already toggled the button when clicked arrives, so unchecked here means that the
    // user switched the refresh off.
    if (!button->isChecked()) {
        m_timer->stop();
        return;
    }
    // The button goes back to unchecked until a period is accepted, so cancelling leaves both it
    // and the timer off. setChecked does not emit clicked, so this method is not entered again.
    button->setChecked(false);
    int32_t period = m_period;
    CInputDlg dialog(period, kMinRefreshPeriod, kMaxRefreshPeriod, "Refresh period", "s", this);
    if (m_runDialog(dialog) != QDialog::Accepted)
        return;
    m_period = period;
    button->setChecked(true);
    // The period is kept in seconds and the timer takes milliseconds: a period of 5 starts it with
    // 5000.
    m_timer->start(m_period * kMillisecondsPerSecond);
}

// ---- Values -------------------------------------------------------------------

bool CObjectBrowserPage::AskPriority() {
    // The dialog starts from the last accepted priority. A cancel leaves m_priority as it was,
    // while an accepted value is used by the writes that follow and offered the next time.
    int priority = m_priority;
    CInputPriorityDlg dialog(priority, this);
    if (m_runDialog(dialog) != QDialog::Accepted)
        return false;
    m_priority = priority;
    return true;
}

bool CObjectBrowserPage::AskPriorityFor(const Selection& selection) {
    // A property that is not commandable passes without a dialog, and its write carries whatever
    // m_priority currently holds. False therefore means only that the user cancelled.
    return !IsCommandableProperty(selection.ref.object.Type, selection.property) || AskPriority();
}

void CObjectBrowserPage::OnEdit() {
    // The mark is held through the whole edit, dialogs included, so no timer refresh can replace
    // the rows while the user is typing.
    const Busy busy(m_busy);
    const auto selection = GetSelection();
    if (!busy || !selection)
        return;
    // The editor starts from a fresh read, not from the text in the list, which may be out of date
    // and is only a display form.
    CPropertyContents value;
    if (!Read(*selection, value))
        return;
    auto editor = CreateValueEditor(selection->ref.object.Type, selection->property);
    if (!editor) {
        ShowError(kNotEditable);
        return;
    }
    const PELORIX_HDEVICE handle = m_client->GetDeviceHandle(selection->ref.device);
    CWindowValueDialogs dialogs(this);
    // The loop ends when the user cancels the editor or a write succeeds. After a cancelled
    // priority or a refused write the editor opens again on the same value, so the input is not
    // lost.
    while (editor->Edit(dialogs, value)) {
        if (!AskPriorityFor(*selection))
            continue;
        PELORIX_ERROR error{};
        const PELORIX_STATUS status = m_client->WriteProperty(
            handle, selection->ref.object, selection->property, -1, m_priority, value, &error);
        if (status == PELORIX_STATUS_OK)
            break;
        ReportError("WriteProperty", status, &error, true);
    }
    editor.reset();
    // The row is read back even after a cancel, so the list shows what the device holds now and
    // not what was typed.
    RefreshRow(*selection);
}

void CObjectBrowserPage::OnSetNull() {
    const Busy busy(m_busy);
    const auto selection = GetSelection();
    // The order of the tests matters: the priority is asked for only when no other command runs
    // and a property is selected.
    if (!busy || !selection || !AskPriorityFor(*selection))
        return;
    PELORIX_ERROR error{};
    const PELORIX_STATUS status = m_client->WritePropertyNull(
        m_client->GetDeviceHandle(selection->ref.device), selection->ref.object,
        selection->property, -1, m_priority, &error);
    if (status != PELORIX_STATUS_OK)
        ReportError("WriteProperty", status, &error, true);
    RefreshRow(*selection);
}

void CObjectBrowserPage::OnCopy() {
    const Busy busy(m_busy);
    const auto selection = GetSelection();
    if (!busy || !selection)
        return;
    // The value is read from the device again, so the clipboard gets the property contents and not
    // just the cell's text.
    CPropertyContents value;
    if (Read(*selection, value))
        CopyValueToClipboard(value);
}

void CObjectBrowserPage::OnPaste() {
    const Busy busy(m_busy);
    const auto selection = GetSelection();
    if (!busy || !selection)
        return;
    CPropertyContents value;
    // The clipboard is tried first, so the priority dialog does not appear when there is nothing
    // to paste.
    if (!PasteValueFromClipboard(value) || !AskPriorityFor(*selection))
        return;
    Write(*selection, value);
    // The row is read again whether or not the write succeeded; after a refusal it shows the value
    // the device kept.
    RefreshRow(*selection);
}

void CObjectBrowserPage::Write(const Selection& selection, const PELORIX_PROPERTY_CONTENTS& value) {
    PELORIX_ERROR error{};
    const PELORIX_STATUS status = m_client->WriteProperty(
        m_client->GetDeviceHandle(selection.ref.device), selection.ref.object, selection.property,
        -1, m_priority, value, &error);
    if (status != PELORIX_STATUS_OK)
        ReportError("WriteProperty", status, &error, true);
}

void CObjectBrowserPage::OnZoom() {
    // The viewer shows the text already in the list and does not contact the device, so it needs
    // no busy mark.
    const auto selection = GetSelection();
    if (!selection)
        return;
    const std::string label = ViewerLabel(m_list->item(selection->row, 0)->text().toStdString(),
                                          selection->item->text(0).toStdString());
    CViewValueDlg dialog(label, m_list->item(selection->row, 1)->text().toStdString(), this);
    m_runDialog(dialog);
}

void CObjectBrowserPage::OnPropertyMenu(int row) {
    if (row < 0 || row >= m_list->rowCount())
        return;
    // The row is selected before the menu opens because the commands take no row; they find their
    // target through GetSelection.
    m_list->selectRow(row);
    QAction* chosen = m_runPopup(*m_propertyMenu);
    if (chosen == nullptr)
        return;
    const QString id = chosen->objectName();
    if (id == ControlName(cmd::kZoom))
        OnZoom();
    else if (id == ControlName(cmd::kEdit))
        OnEdit();
    else if (id == ControlName(cmd::kSetNull))
        OnSetNull();
    else if (id == ControlName(cmd::kCopy))
        OnCopy();
    else if (id == ControlName(cmd::kPaste))
        OnPaste();
}

// ---- Errors -------------------------------------------------------------------

plxprompt::Answer CObjectBrowserPage::Ask(const std::string& text, const char* caption,
                                          plxprompt::Buttons buttons, plxprompt::Icon icon) {
    return m_prompt.Ask(text, caption, buttons, icon);
}

void CObjectBrowserPage::ShowError(const std::string& text) {
    Ask(text, kErrorCaption, plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
}

// ReportErrorText decides whether there is anything to say, so callers may pass a successful
// status too, as Read does. The text goes either to a message box or to the client's log, not to
// both.
void CObjectBrowserPage::ReportError(const std::string& operation, PELORIX_STATUS status,
                                     const PELORIX_ERROR* error, bool box) {
    const auto text = ReportErrorText(operation, status, error, box);
    if (!text)
        return;
    if (box)
        ShowError(*text);
    else
        m_client->LogErr(text->c_str());
}

// ---- Cache --------------------------------------------------------------------

void CObjectBrowserPage::RefreshAll() {
    const Busy busy(m_busy);
    if (!busy)
        return;
    // The tree is emptied and the poll stopped before the browsing starts, so no status reads run
    // beside it. The busy mark stays set until the tree has been rebuilt.
    ClearTree();
    std::vector<std::string> added;
    std::vector<std::string> updated;
    {
        CPleaseWaitDlg wait(Console());
        wait.setWindowTitle("Browsing of device...");
        // The browsing fills a separate cache that is merged in only afterwards. m_cache stays
        // unchanged until then, and the merge can tell which devices were added and which updated
        // for the message below.
        CXmlCach fresh(false, m_treeClient);
        fresh.Refresh(ShowProgress, &wait);
        wait.close();
        m_cache.Merge(fresh, added, updated);
    }
    Ask(BrowsingResultText(added, updated), kBrowsingResultCaption, plxprompt::Buttons::Ok,
        plxprompt::Icon::Information);
    BuildTree();
}

void CObjectBrowserPage::RemoveDevice() {
    QTreeWidgetItem* item = m_tree->currentItem();
    const auto ref = GetItemRef(item, false);
    if (!ref)
        return;
    // Any answer but Yes, including No and Cancel, leaves the cache and the tree as they are.
    if (Ask(RemoveDeviceQuestion(item->text(0).toStdString()), kConfirmationCaption,
            plxprompt::Buttons::YesNoCancel, plxprompt::Icon::Question) != plxprompt::Answer::Yes)
        return;
    m_cache.RemoveDevice(ref->network, ref->device);
    // The parent is fetched before the item is deleted. When the removed device was the network's
    // last one, the empty network node goes too; with two devices listed, the first removal keeps
    // it.
    QTreeWidgetItem* network = item->parent();
    RemoveTreeItem(item);
    if (network != nullptr && network->childCount() == 0)
        delete network;
}

// ---- Page events ----------------------------------------------------------------

void CObjectBrowserPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Becoming visible also wakes the poll, so the device images are brought up to date at once
    // and not only after the current period ends.
    m_poll.SetVisible(true);
}

void CObjectBrowserPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The thread is not stopped here; it keeps waiting through its periods without reading until
    // the page is shown again.
    m_poll.SetVisible(false);
}

void CObjectBrowserPage::keyPressEvent(QKeyEvent* event) {
    // Escape reloads the cache and rebuilds the tree from it, without browsing the network. The
    // key is not passed on, so QWidget does not handle it as well.
    if (event->key() == Qt::Key_Escape) {
        ReloadTree();
        return;
    }
    QWidget::keyPressEvent(event);
}
