/*
 * Manages a list of alarm entries, each with a priority range, an object name mask and an alarm
 * definition, kept in allPropPages. A row stores the index of its entry, so this page marks
 * entries as removed and does not erase them. Selecting a row copies its entry into the edits and
 * their members; ReadEdits and then StoreEdits carry them back. The entries are used under the
 * manager lock, which nested calls take again on the same thread, so it has to allow that.
 */
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <charconv>
#include <cstring>
#include <mutex>

#include "AlarmPageIds.h"
#include "AlarmPages.h"
#include "AllPropPages.h"
#include "DmqManager.h"
#include "alarm_dialog_widgets.h"
#include "alarm_list_view.h"

using dmq::alarms::Button;
namespace alarm_ui = dmq::alarms;
namespace other_ids = dmqctl::other_alarms;

namespace {

enum OtherAlarmsColumn { kFrom, kTo, kMask };
// Column kFrom of a row holds the index of its entry under this role.
constexpr int kEntryRole = Qt::UserRole;
constexpr const char* kConsoleTitle = "BACnet configuration console";

// Used under the manager lock: the plug-in's alarm routing scans the
// entries under it.
std::vector<OtherAlarmEntry>& Entries() {
    return allPropPages.otherAlarms.entries;
}

// The whole text must be a number that fits: empty text, a blank or "4294967296" gives nothing.
// The edits admit only digits, but these may still be missing or too many.
std::optional<uint32_t> ParseU32(const QString& text) {
    std::string digits = text.toStdString();
    uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

QLineEdit* DigitsEdit(int id) {
    QLineEdit* edit = alarm_ui::Named(new QLineEdit, id);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// A new range raises an "Event summary" alarm of family "BACNET_" that the
// host discards, seen by access group 1, with synthesized text.
OtherAlarmEntry NewEntry(uint32_t from) {
    OtherAlarmEntry entry;
    CAlarmDef def;
    def.family = "BACNET_";
    def.Get(entry.definition);
    // Set already here because InsertRow sorts by it, before StoreEdits fills in the rest.
    entry.priorityFrom = from;
    return entry;
}

} // namespace

COtherAlarmsPage::COtherAlarmsPage(AlarmDialogServices services, QWidget* parent)
    : CDmqConsolePage(DmqConsoleTab::OtherAlarms, parent), m_services(std::move(services)),
      m_fromEdit(DigitsEdit(other_ids::kFrom)), m_toEdit(DigitsEdit(other_ids::kTo)),
      m_maskEdit(alarm_ui::Named(new QLineEdit, other_ids::kNameMask)),
      m_list(
          alarm_ui::Named(dmq::alarms::ReportList({{"From", 50}, {"To", 50}, {"Name mask", 200}}),
                          other_ids::kList)) {
    m_fromEdit->setText(QString::number(m_from));
    m_toEdit->setText(QString::number(m_to));
    m_maskEdit->setText(QString::fromStdString(m_mask));
    auto frame = new QGroupBox(QStringLiteral("Alarm management"));
    auto edits = new QGridLayout;
    edits->addWidget(new QLabel(QStringLiteral("Priority range from")), 0, 0);
    edits->addWidget(m_fromEdit, 0, 1);
    edits->addWidget(new QLabel(QStringLiteral("to")), 0, 2);
    edits->addWidget(m_toEdit, 0, 3);
    edits->addWidget(new QLabel(QStringLiteral("Object name mask")), 1, 0);
    edits->addWidget(m_maskEdit, 1, 1, 1, 3);
    edits->setColumnStretch(4, 1);
    QPushButton* add = Button("&Add", other_ids::kAdd);
    QPushButton* edit = Button("&Edit", other_ids::kEdit);
    QPushButton* remove = Button("&Remove", other_ids::kRemove);
    QPushButton* up = Button("Move &up", other_ids::kUp);
    QPushButton* down = Button("Move &down", other_ids::kDown);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(up, &QPushButton::clicked, this, [this] { OnMove(true); });
    connect(down, &QPushButton::clicked, this, [this] { OnMove(false); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnRowSelected(); });
    auto buttons = new QVBoxLayout;
    for (QPushButton* button : {add, edit, remove, up, down})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto rows = new QHBoxLayout;
    rows->addWidget(m_list, 1);
    rows->addLayout(buttons);
    auto inner = new QVBoxLayout(frame);
    inner->addLayout(edits);
    inner->addLayout(rows, 1);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    FillList();
}

COtherAlarmsPage::~COtherAlarmsPage() {
    ReadEdits(false);
    StoreEdits();
}

void COtherAlarmsPage::Gather() {
    // The edits are stored even when one is refused: with 5 typed in From and To left blank, the
    // selected entry gets 5 together with the previous m_to and m_mask.
    ReadEdits(true);
    StoreEdits();
    CDmqManagerLock lock;
    // Removed entries stay in the vector, so its size is not the number of live ones.
    uint32_t live = 0;
    for (const OtherAlarmEntry& entry : Entries())
        live += entry.removed == 0 ? 1 : 0;
    allPropPages.otherAlarms.liveCount = live;
}

void COtherAlarmsPage::Apply() {
    FillList();
    // Selecting the first row runs OnRowSelected, which fills the edits from it.
    if (QTreeWidgetItem* first = m_list->topLevelItem(0))
        m_list->setCurrentItem(first);
}

void COtherAlarmsPage::FillList() {
    CDmqManagerLock lock;
    m_list->clear();
    // The index counts removed entries too, so the second row may well stand for entry 2.
    for (size_t i = 0; i < Entries().size(); ++i) {
        if (Entries()[i].removed == 0)
            InsertRow(i);
    }
}

// Rows stay sorted by the text of their first column, as they are inserted.
QTreeWidgetItem* COtherAlarmsPage::InsertRow(size_t entry) {
    // The entry is read without locking here, so the caller must hold the manager lock.
    auto row = new QTreeWidgetItem;
    row->setData(kFrom, kEntryRole, QVariant::fromValue<qulonglong>(entry));
    SetRowTexts(*row, Entries()[entry]);
    // Rows inserted above the selected one move the selection, which must
    // not copy that entry into the edits meanwhile.
    const QSignalBlocker quiet(m_list);
    // Text order puts "100" and "150" before "20"; a new row goes after those with an equal text.
    // A later change of From does not move the row until the list is filled again.
    int at = 0;
    while (at < m_list->topLevelItemCount() && m_list->topLevelItem(at)->text(kFrom).compare(
                                                   row->text(kFrom), Qt::CaseInsensitive) <= 0)
        ++at;
    m_list->insertTopLevelItem(at, row);
    return row;
}

void COtherAlarmsPage::SetRowTexts(QTreeWidgetItem& row, const OtherAlarmEntry& entry) {
    row.setText(kFrom, QString::number(entry.priorityFrom));
    row.setText(kTo, QString::number(entry.priorityTo));
    row.setText(kMask, QString::fromStdString(entry.nameMask));
}

size_t COtherAlarmsPage::EntryOf(const QTreeWidgetItem& row) const {
    return static_cast<size_t>(row.data(kFrom, kEntryRole).toULongLong());
}

// An edit that holds no number keeps its value and those of the edits after
// it, as a refused exchange of the three would; the user is told unless the
// page is going away.
bool COtherAlarmsPage::ReadEdits(bool ask) {
    std::optional<uint32_t> from = ParseU32(m_fromEdit->text());
    if (!from) {
        Refuse(m_fromEdit, ask);
        return false;
    }
    m_from = *from;
    std::optional<uint32_t> to = ParseU32(m_toEdit->text());
    if (!to) {
        Refuse(m_toEdit, ask);
        return false;
    }
    m_to = *to;
    m_mask = m_maskEdit->text().toStdString();
    return true;
}

void COtherAlarmsPage::Refuse(QLineEdit* edit, bool ask) {
    if (!ask)
        return;
    m_services.messages->Ask("Enter a whole number from 0 to 4294967295.", kConsoleTitle,
                             plxprompt::Buttons::Ok, plxprompt::Icon::Warning);
    edit->setFocus();
    edit->selectAll();
}

void COtherAlarmsPage::StoreEdits(QTreeWidgetItem* row) {
    CDmqManagerLock lock;
    // With no row given the selected one is used, and without a selection nothing is stored. OnAdd
    // passes its new row because that is not selected yet.
    if (row == nullptr) {
        const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
        if (selected.isEmpty())
            return;
        row = selected.front();
    }
    size_t index = EntryOf(*row);
    if (index >= Entries().size())
        return;
    OtherAlarmEntry& entry = Entries()[index];
    entry.priorityFrom = m_from;
    entry.priorityTo = m_to;
    entry.nameMask = m_mask;
    SetRowTexts(*row, entry);
}

void COtherAlarmsPage::OnRowSelected() {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    CDmqManagerLock lock;
    size_t index = EntryOf(*selected.front());
    if (index >= Entries().size())
        return;
    const OtherAlarmEntry& entry = Entries()[index];
    // Members and edits change together, so a refused edit later falls back to the values of this
    // row.
    m_from = entry.priorityFrom;
    m_to = entry.priorityTo;
    m_mask = entry.nameMask;
    m_fromEdit->setText(QString::number(m_from));
    m_toEdit->setText(QString::number(m_to));
    m_maskEdit->setText(QString::fromStdString(m_mask));
}

void COtherAlarmsPage::OnAdd() {
    if (!ReadEdits())
        return;
    if (m_from > m_to) {
        m_services.messages->Ask("\"From\" must be smaller then \"To\"", kConsoleTitle,
                                 plxprompt::Buttons::Ok, plxprompt::Icon::Warning);
        return;
    }
    QTreeWidgetItem* row;
    {
        // The entry is added and completed under one lock, so others that take it do not meet a
        // half-filled entry. StoreEdits locks again inside.
        CDmqManagerLock lock;
        Entries().push_back(NewEntry(m_from));
        row = InsertRow(Entries().size() - 1);
        StoreEdits(row);
    }
    // Selecting loads the entry back into the edits, so it has to be stored first.
    m_list->setCurrentItem(row);
}

// The dialog runs without the lock; the definition is copied out and back
// under it.
void COtherAlarmsPage::OnEdit() {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        m_services.messages->Ask("Please select item in the list", kConsoleTitle,
                                 plxprompt::Buttons::Ok, plxprompt::Icon::Warning);
        return;
    }
    // An index is kept across the dialog, not a reference, since the vector may grow and move its
    // entries while the lock is free. It is checked again before the result is written.
    const size_t index = EntryOf(*selected.front());
    CEditAlarmDlg dialog(m_services, window());
    {
        CDmqManagerLock lock;
        if (index >= Entries().size())
            return;
        dialog.m_def.Set(Entries()[index].definition);
    }
    if (m_services.runDialog(dialog) != QDialog::Accepted)
        return;
    CDmqManagerLock lock;
    if (index < Entries().size())
        dialog.m_def.Get(Entries()[index].definition);
}

void COtherAlarmsPage::OnRemove() {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.front();
    {
        // Erasing entry 1 of 3 would leave the row of entry 2 with an index past the end, hence
        // the mark. Deleting the item afterwards takes the row out of the list.
        CDmqManagerLock lock;
        size_t index = EntryOf(*row);
        if (index < Entries().size())
            Entries()[index].removed = 1;
    }
    delete row;
}

void COtherAlarmsPage::OnMove(bool up) {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const int at = m_list->indexOfTopLevelItem(selected.front());
    const int other = up ? at - 1 : at + 1;
    QTreeWidgetItem* row = m_list->topLevelItem(at);
    // topLevelItem gives null past the last row and -1 is caught before the call, so the first row
    // cannot go up nor the last one down.
    QTreeWidgetItem* neighbour = other >= 0 ? m_list->topLevelItem(other) : nullptr;
    if (neighbour == nullptr)
        return;
    {
        CDmqManagerLock lock;
        size_t a = EntryOf(*row);
        size_t b = EntryOf(*neighbour);
        if (a >= Entries().size() || b >= Entries().size())
            return;
        // The contents are swapped while each row keeps its index and takes the texts of its new
        // entry. Neighbouring rows need not have neighbouring indexes: with entry 1 removed, the
        // rows of 0 and 2 swap those two and entry 1 stays where it is.
        std::swap(Entries()[a], Entries()[b]);
        SetRowTexts(*row, Entries()[a]);
        SetRowTexts(*neighbour, Entries()[b]);
    }
    // The moved entry is now shown by the neighbour's row, so the selection follows it there.
    m_list->setCurrentItem(neighbour);
}

void COtherAlarmsPage::keyPressEvent(QKeyEvent* event) {
    // These keys stop here so that a surrounding dialog does not take Enter for its default button
    // or Escape for Cancel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CDmqConsolePage::keyPressEvent(event);
}
