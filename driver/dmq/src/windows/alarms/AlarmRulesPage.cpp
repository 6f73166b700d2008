/*
 * Shows the alarm rules held in the shared AlarmRules object and lets the user add, edit and
 * delete them. The rows are just a view: they carry the key of their rule, and the definition is
 * looked up in AlarmRules when it is needed. The list is filled when the page is shown and emptied
 * when it is hidden. A timer reloads the rules when their file becomes newer, and since dialogs
 * run an event loop, this can happen while one is open.
 */
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <sys/stat.h>

#include "AlarmPageIds.h"
#include "AlarmPages.h"
#include "SelectObjectDlg.h"
#include "alarm_dialog_widgets.h"
#include "alarm_list_view.h"

using dmq::alarms::Button;
namespace alarm_ui = dmq::alarms;
namespace rule_ids = dmqctl::alarm_rules;

namespace {

// The values are column indexes and must keep the order of the headings passed to ReportList in
// the constructor.
enum RuleColumn { kDevice, kObject, kFamily };
constexpr int kDeviceRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;
constexpr int kInstanceRole = Qt::UserRole + 2;

// Reads back what NewRow stored in the device column. The key comes from these roles, not from the
// visible text, which may be an object name.
CDevObjRef KeyOf(const QTreeWidgetItem& row) {
    return CDevObjRef(row.data(kDevice, kDeviceRole).toUInt(), row.data(kDevice, kTypeRole).toInt(),
                      row.data(kDevice, kInstanceRole).toUInt());
}

// The file's modification time in whole seconds since 1970; none when it is
// missing.
std::optional<time_t> FileTime(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_mtime;
}

} // namespace

CAlarmRulesPage::CAlarmRulesPage(AlarmDialogServices services,
                                 std::shared_ptr<IBrowserClient> client, QWidget* parent,
                                 std::string file)
    : CDmqConsolePage(DmqConsoleTab::AlarmRules, parent), m_services(std::move(services)),
      m_client(std::move(client)), m_file(std::move(file)),
      m_list(alarm_ui::Named(
          dmq::alarms::ReportList({{"Device", 60}, {"Object name", 200}, {"Alarm family", 200}}),
          rule_ids::kList)),
      m_edit(Button("&Edit", rule_ids::kEdit)), m_delete(Button("&Delete", rule_ids::kDelete)),
      m_timer(new QTimer(this)) {
    auto label = new QLabel(QStringLiteral("List of alarm &rules"));
    label->setBuddy(m_list);
    QPushButton* add = Button("&Add", rule_ids::kAdd);
    // Nothing is selected yet; OnSelectionChanged enables both buttons once a row is.
    m_edit->setEnabled(false);
    m_delete->setEnabled(false);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    setTabOrder(m_list, add);
    setTabOrder(add, m_edit);
    setTabOrder(m_edit, m_delete);
    auto buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    // The timer runs from construction on, whether or not the page is visible, so the rules stay
    // current for others that use AlarmRules.
    m_timer->start(kPollMs);
}

CAlarmRulesPage::~CAlarmRulesPage() = default;

void CAlarmRulesPage::showEvent(QShowEvent* event) {
    // The list was emptied on hiding and OnTimer does not refill it while hidden, so it is built
    // anew here.
    FillList();
    CDmqConsolePage::showEvent(event);
}

void CAlarmRulesPage::hideEvent(QHideEvent* event) {
    m_list->clear();
    CDmqConsolePage::hideEvent(event);
}

void CAlarmRulesPage::FillList() {
    // Repainting is held back until the rows are complete. Clearing deletes the old rows, so no
    // row pointer may be kept across this call.
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    for (const auto& [key, def] : AlarmRules.Snapshot())
        m_list->addTopLevelItem(NewRow(key, def));
    m_list->setUpdatesEnabled(true);
}

QTreeWidgetItem* CAlarmRulesPage::NewRow(const CDevObjRef& key, const CAlarmDef& def) {
    auto row = new QTreeWidgetItem;
    row->setData(kDevice, kDeviceRole, key.device);
    row->setData(kDevice, kTypeRole, key.objectType);
    row->setData(kDevice, kInstanceRole, key.instance);
    row->setText(kDevice, QString::number(key.device));
    SetRowTexts(*row, key, def);
    return row;
}

// Used for new rows and after an edit. The device number and the stored key are left alone,
// because editing does not change the object a rule belongs to.
void CAlarmRulesPage::SetRowTexts(QTreeWidgetItem& row, const CDevObjRef& key,
                                  const CAlarmDef& def) {
    row.setText(kObject, QString::fromStdString(ObjectText(key)));
    row.setText(kFamily, QString::fromStdString(def.family));
}

// Asks the client for the object's name. Without a client, on failure or with an empty name, it
// falls back to type and instance; if the type has no text either, instance 5 gives "(,5)".
std::string CAlarmRulesPage::ObjectText(const CDevObjRef& key) {
    PELORIX_OBJECT_ID object{static_cast<DWORD>(key.objectType), key.instance};
    std::string name;
    if (m_client && m_client->GetObjName(key.device, object, name) && !name.empty())
        return name;
    const char* type =
        CBacGeneral::GetObjTypeString(static_cast<PELORIX_OBJECT_TYPE>(key.objectType));
    return QStringLiteral("(%1,%2)")
        .arg(QString::fromUtf8(type != nullptr ? type : ""))
        .arg(key.instance)
        .toStdString();
}

std::optional<CDevObjRef> CAlarmRulesPage::SelectedKey() const {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    // The key is returned by value, so it outlives the row, which a refill may delete.
    return KeyOf(*selected.front());
}

// Finds the row by key, since row pointers and positions do not survive a refill. Null when the
// list has no such row, as when the page is hidden.
QTreeWidgetItem* CAlarmRulesPage::RowOf(const CDevObjRef& key) const {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        if (KeyOf(*row) == key)
            return row;
    }
    return nullptr;
}

void CAlarmRulesPage::OnSelectionChanged() {
    bool selected = !m_list->selectedItems().isEmpty();
    m_edit->setEnabled(selected);
    m_delete->setEnabled(selected);
}

void CAlarmRulesPage::OnAdd() {
    // Adding takes two dialogs: the first picks the object, the second defines its rule. A cancel
    // in either leaves the rules unchanged.
    CSelectObjectDlg select(m_client, window());
    if (m_services.runDialog(select) != QDialog::Accepted)
        return;
    const CDevObjRef key(select.m_deviceInstance, static_cast<int32_t>(select.m_objectType),
                         select.m_objectInstance);
    CAlarmDef existing;
    // An object has at most one rule, so this is tested before the user fills in the definition.
    // The found definition itself is not used.
    if (AlarmRules.Search(key, existing)) {
        m_services.messages->Ask("An alarm rule is already defined for this object", "Error",
                                 plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
        return;
    }
    CEditAlarmDlg dialog(m_services, window());
    if (m_services.runDialog(dialog) != QDialog::Accepted)
        return;
    AlarmRules.Insert(key, dialog.m_def);
    QTreeWidgetItem* row = NewRow(key, dialog.m_def);
    // The new row goes to the top, where the user sees it; the next FillList puts it in the order
    // of the snapshot.
    m_list->insertTopLevelItem(0, row);
    m_list->setCurrentItem(row);
    m_list->scrollToItem(row);
}

// The dialog runs an event loop, in which the poll may reload the rules and
// refill the list: only the key is kept across it, and the user's edit is
// stored even when the reloaded file no longer had the rule.
void CAlarmRulesPage::OnEdit() {
    std::optional<CDevObjRef> key = SelectedKey();
    if (!key)
        return;
    CEditAlarmDlg dialog(m_services, window());
    // Loads the current definition into the dialog before it opens. When the rule is no longer in
    // AlarmRules, no dialog appears.
    if (!AlarmRules.Search(*key, dialog.m_def))
        return;
    if (m_services.runDialog(dialog) != QDialog::Accepted)
        return;
    AlarmRules.Insert(*key, dialog.m_def);
    // The row is looked up only now, because a refill during the dialog would have deleted an
    // earlier pointer.
    if (QTreeWidgetItem* row = RowOf(*key))
        SetRowTexts(*row, *key, dialog.m_def);
    else if (isVisible())
        FillList(); // a reload meanwhile had dropped the rule
}

void CAlarmRulesPage::OnDelete() {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.front();
    // The rule goes first, and its row stays if that fails, so the list does not hide a rule that
    // still exists.
    if (!AlarmRules.Delete(KeyOf(*row)))
        return;
    // The index has to be read before the row is deleted. Afterwards it belongs to the row that
    // followed: deleting row 1 of 0 to 3 makes the former row 2 current. After the last row there
    // is none, and nothing is selected.
    int index = m_list->indexOfTopLevelItem(row);
    delete row;
    // The list would move the selection to a neighbour by itself.
    m_list->clearSelection();
    if (QTreeWidgetItem* next = m_list->topLevelItem(index))
        m_list->setCurrentItem(next);
}

void CAlarmRulesPage::OnTimer() {
    std::optional<time_t> stamp = FileTime(m_file);
    // A missing file keeps the rules already loaded. Only a strictly later time triggers a load:
    // with fileTime 1000, a stamp of 1000 does nothing and 1001 reloads.
    if (!stamp || *stamp <= AlarmRules.fileTime)
        return;
    AlarmRules.Load(m_file.c_str());
    // A hidden page keeps its list empty; showEvent will fill it from the reloaded rules.
    if (isVisible())
        FillList();
}
