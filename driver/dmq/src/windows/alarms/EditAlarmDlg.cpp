/*
 * Edits one alarm definition held in m_def, which the caller fills before showing the dialog and
 * reads back once it is accepted. Showing copies m_def into the controls and accept copies them
 * back. The groups, user fields and action buttons open further dialogs whose results go straight
 * into m_def, so after Cancel the caller has to ignore m_def. Flag words are spread over tables
 * that pair a check box with its bit, and two helpers convert between boxes and word.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "AlarmDialogIds.h"
#include "AlarmDialogRules.h"
#include "AlarmDialogs.h"
#include "HostGroupsDlg.h"
#include "UpDownEdit.h"
#include "alarm_dialog_widgets.h"

namespace alarm_ui = dmq::alarms;
namespace alarm_ids = dmqctl::edit_alarm;

namespace {

constexpr int kTextChars = 253;
constexpr int kFamilyChars = 64;
constexpr int kHelpChars = 8;
constexpr int kNumberChars = 5;
constexpr int kSpinHighest = 50000;

QLineEdit* Edit(int id, int maxChars) {
    QLineEdit* edit = alarm_ui::Named(new QLineEdit, id);
    // The limit holds for text set by code as well as for typing; longer text is cut.
    edit->setMaxLength(maxChars);
    return edit;
}

// Joins the bits of the ticked boxes: with boxes for 1, 2 and 4 and the first and last ticked, the
// result is 5. Bits without a box are missing from it, so a caller that must keep them merges the
// result under a mask.
template <typename Bits> Bits BoxBits(const std::vector<std::pair<QCheckBox*, Bits>>& boxes) {
    Bits bits = 0;
    for (const auto& [box, bit] : boxes) {
        if (box->isChecked())
            bits |= bit;
    }
    return bits;
}

// The reverse of BoxBits; bits without a box are ignored.
template <typename Bits>
void CheckBoxes(const std::vector<std::pair<QCheckBox*, Bits>>& boxes, Bits bits) {
    for (const auto& [box, bit] : boxes)
        box->setChecked((bits & bit) != 0);
}

} // namespace

CEditAlarmDlg::CEditAlarmDlg(AlarmDialogServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)) {
    BuildWindow();
}

void CEditAlarmDlg::BuildWindow() {
    setWindowTitle(QStringLiteral("Alarm definition"));
    QGridLayout* fields = BuildFields();
    auto frames = new QHBoxLayout;
    frames->addWidget(BuildTargets());
    frames->addWidget(BuildAttributes(), 1);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(frames);
    layout->addLayout(BuildCommands());
    layout->addLayout(alarm_ui::DialogButtons(*this, "Annuler"));
}

// Text, family, help file, severity and zone.
QGridLayout* CEditAlarmDlg::BuildFields() {
    m_text = Edit(alarm_ids::kText, kTextChars);
    m_family = Edit(alarm_ids::kFamily, kFamilyChars);
    // textEdited comes from the user's editing only, so setText does not call this again. It does
    // move the cursor to the end, hence the saved position: typing b between A and C gives "ABC"
    // with the cursor still after the B.
    connect(m_family, &QLineEdit::textEdited, this, [this](const QString& text) {
        int cursor = m_family->cursorPosition();
        m_family->setText(text.toUpper());
        m_family->setCursorPosition(cursor);
    });
    m_helpFile = Edit(alarm_ids::kHelpFile, kHelpChars);
    QPushButton* browse = alarm_ui::Button("...", alarm_ids::kBrowseHelp);
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowseHelp(); });
    m_severity =
        alarm_ui::Named(new CUpDownEdit(kNumberChars, 0, kSpinHighest), alarm_ids::kSeverityArrows);
    alarm_ui::Named(m_severity->Edit(), alarm_ids::kSeverity);
    m_zone =
        alarm_ui::Named(new CUpDownEdit(kNumberChars, 0, kSpinHighest), alarm_ids::kZoneArrows);
    alarm_ui::Named(m_zone->Edit(), alarm_ids::kZone);

    auto fields = new QGridLayout;
    fields->addWidget(alarm_ui::Label("&Text", m_text), 0, 0);
    fields->addWidget(m_text, 0, 1, 1, 4);
    fields->addWidget(alarm_ui::Label("&Family", m_family), 1, 0);
    fields->addWidget(m_family, 1, 1, 1, 4);
    auto help = new QHBoxLayout;
    help->addWidget(m_helpFile, 1);
    help->addWidget(browse);
    fields->addWidget(alarm_ui::Label("&Help file", m_helpFile), 2, 0);
    fields->addLayout(help, 2, 1);
    fields->addWidget(alarm_ui::Label("&Severity", m_severity->Edit()), 2, 2);
    fields->addWidget(m_severity, 2, 3);
    fields->addWidget(alarm_ui::Label("&Zone", m_zone->Edit()), 3, 2);
    fields->addWidget(m_zone, 3, 3);
    fields->setColumnStretch(1, 1);
    return fields;
}

// Where the alarm goes: the targets and the user class.
QGroupBox* CEditAlarmDlg::BuildTargets() {
    m_targetBoxes = {
        {alarm_ui::CheckBox("Default printer", alarm_ids::kDefaultPrinter),
         alarm_ui::kTargetDefaultPrinter},
        {alarm_ui::CheckBox("Event summary", alarm_ids::kEventSummary),
         alarm_ui::kTargetEventSummary},
        {alarm_ui::CheckBox("Popup", alarm_ids::kPopup), alarm_ui::kTargetPopup},
        {alarm_ui::CheckBox("Popup buzz", alarm_ids::kPopupBuzz), alarm_ui::kTargetPopupBuzz}};
    m_userClass = alarm_ui::CheckBox("User class:", alarm_ids::kUserClass);
    m_classList = alarm_ui::Named(new QComboBox, alarm_ids::kClassList);
    // Entry i is named for class i + 1 and stands for bit i of the targets: "Class 3" is index 2,
    // bit value 4.
    for (int i = 1; i <= alarm_ui::kUserClassCount; ++i)
        m_classList->addItem(QStringLiteral("Class %1").arg(i));
    connect(m_userClass, &QCheckBox::clicked, this, [this] { OnUserClass(); });
    auto targetFrame = new QGroupBox(QStringLiteral("&Target"));
    auto targets = new QVBoxLayout(targetFrame);
    for (const auto& [box, bit] : m_targetBoxes)
        targets->addWidget(box);
    auto userClass = new QHBoxLayout;
    userClass->addWidget(m_userClass);
    userClass->addWidget(m_classList, 1);
    targets->addLayout(userClass);
    targets->addStretch(1);
    return targetFrame;
}

// The alarm's attributes and its actions, four to a column.
QGroupBox* CEditAlarmDlg::BuildAttributes() {
    m_attributeBoxes = {
        {alarm_ui::CheckBox("System wide", alarm_ids::kSystemWide), alarm_ui::kAttrSystemWide},
        {alarm_ui::CheckBox("Auto-acknowledge", alarm_ids::kAutoAcknowledge),
         alarm_ui::kAttrAutoAcknowledge},
        {alarm_ui::CheckBox("Auto-end", alarm_ids::kAutoEnd), alarm_ui::kAttrAutoEnd},
        {alarm_ui::CheckBox("Class at acknowledge", alarm_ids::kClassAtAcknowledge),
         alarm_ui::kAttrClassAtAcknowledge},
        {alarm_ui::CheckBox("Record to file", alarm_ids::kRecordToFile),
         alarm_ui::kAttrRecordToFile},
        {alarm_ui::CheckBox("Discard", alarm_ids::kDiscard), alarm_ui::kAttrDiscard}};
    m_actionBoxes = {{alarm_ui::CheckBox("Exclude from printing", alarm_ids::kExcludeFromPrinting),
                      alarm_ui::kActionExcludeFromPrinting},
                     {alarm_ui::CheckBox("Auto-print help file", alarm_ids::kAutoPrintHelp),
                      alarm_ui::kActionAutoPrintHelp}};
    auto attributeFrame = new QGroupBox(QStringLiteral("&Attributes"));
    auto attributes = new QGridLayout(attributeFrame);
    // The count runs on from the attributes to the actions. Boxes 0 to 3 fill the first column;
    // "Discard", number 5, goes to row 1 of the second, and the actions, 6 and 7, complete it.
    int row = 0;
    for (const auto& [box, bit] : m_attributeBoxes) {
        attributes->addWidget(box, row % 4, row / 4);
        ++row;
    }
    for (const auto& [box, bit] : m_actionBoxes) {
        attributes->addWidget(box, row % 4, row / 4);
        ++row;
    }
    return attributeFrame;
}

// The buttons that open the groups, user fields and action dialogs.
QHBoxLayout* CEditAlarmDlg::BuildCommands() {
    QPushButton* groups = alarm_ui::Button("Edit &groups...", alarm_ids::kEditGroups);
    QPushButton* userFields = alarm_ui::Button("Edit user fiel&ds...", alarm_ids::kEditUserFields);
    QPushButton* action = alarm_ui::Button("Action on alarm...", alarm_ids::kAction);
    connect(groups, &QPushButton::clicked, this, [this] { OnEditGroups(); });
    connect(userFields, &QPushButton::clicked, this, [this] { OnEditUserFields(); });
    connect(action, &QPushButton::clicked, this, [this] { OnAction(); });
    auto commands = new QHBoxLayout;
    commands->addWidget(groups);
    commands->addWidget(userFields);
    commands->addWidget(action);
    commands->addStretch(1);
    return commands;
}

// Loading here and not in the constructor lets the caller set m_def after construction.
void CEditAlarmDlg::showEvent(QShowEvent* event) {
    LoadControls();
    QDialog::showEvent(event);
}

void CEditAlarmDlg::LoadControls() {
    m_text->setText(QString::fromStdString(m_def.text));
    m_family->setText(QString::fromStdString(m_def.family));
    m_helpFile->setText(QString::fromStdString(m_def.helpFile));
    m_severity->Edit()->setText(QString::number(m_def.severity));
    m_zone->Edit()->setText(QString::number(m_def.zone));
    CheckBoxes(m_targetBoxes, m_def.targets);
    CheckBoxes(m_attributeBoxes, m_def.attributes);
    CheckBoxes(m_actionBoxes, m_def.actionFlags);
    // The list can show one class, so the lowest one in the targets is taken. Without any, the box
    // is clear, the list is disabled and -1 selects nothing.
    std::optional<int> userClass = alarm_ui::LowestUserClass(m_def.targets);
    m_userClass->setChecked(userClass.has_value());
    m_classList->setEnabled(userClass.has_value());
    m_classList->setCurrentIndex(userClass.value_or(-1));
}

void CEditAlarmDlg::ReadControls() {
    m_def.text = m_text->text().toStdString();
    m_def.family = m_family->text().toStdString();
    m_def.helpFile = m_helpFile->text().toStdString();
    m_def.severity = alarm_ui::LowWordOf(m_severity->Edit()->text().toStdString());
    m_def.zone = alarm_ui::LowWordOf(m_zone->Edit()->text().toStdString());
    // targets is replaced as a whole by the ticked boxes and at most one class bit. The index test
    // keeps the shift from a negative count when no class is chosen.
    uint32_t targets = BoxBits(m_targetBoxes);
    if (m_userClass->isChecked() && m_classList->currentIndex() >= 0)
        targets |= 1u << m_classList->currentIndex();
    m_def.targets = targets;
    m_def.attributes = static_cast<uint16_t>(
        alarm_ui::MergeBits(m_def.attributes, BoxBits(m_attributeBoxes), alarm_ui::kAttrEditable));
    // The macro flags set in the action dialog share this word and have no box here, so the mask
    // names just the two bits that the boxes stand for.
    m_def.actionFlags =
        alarm_ui::MergeBits(m_def.actionFlags, BoxBits(m_actionBoxes),
                            alarm_ui::kActionExcludeFromPrinting | alarm_ui::kActionAutoPrintHelp);
}

void CEditAlarmDlg::accept() {
    ReadControls();
    QDialog::accept();
}

// Ticking starts with the first class, so that ReadControls finds a bit to set; unticking clears
// the choice.
void CEditAlarmDlg::OnUserClass() {
    bool on = m_userClass->isChecked();
    m_classList->setEnabled(on);
    m_classList->setCurrentIndex(on ? 0 : -1);
}

void CEditAlarmDlg::OnBrowseHelp() {
    std::optional<std::string> chosen =
        m_services.files->ChooseOpen("Help file", m_helpFile->text().toStdString(),
                                     "Alarm Help files (*.AHP);;HTML files (*.html)");
    // A cancelled choice or a file that does not exist leaves the edit alone. Otherwise the folder
    // and the last suffix are dropped: "pump.main.ahp" becomes "pump.main", of which the edit
    // keeps 8 characters, "pump.mai".
    if (!chosen || !QFileInfo::exists(QString::fromStdString(*chosen)))
        return;
    // The edit takes as many characters as the host's record holds.
    m_helpFile->setText(QFileInfo(QString::fromStdString(*chosen)).completeBaseName());
}

// Bits of accessList whose group is not in the host's list survive, because the groups dialog
// starts from the value it is given.
void CEditAlarmDlg::OnEditGroups() {
    CHostGroupsDlg dialog(CHostGroupsDlg::Kind::AccessBits, alarm_ui::HostAccessGroups(),
                          m_def.accessList, this);
    if (m_services.runDialog(dialog) == QDialog::Accepted)
        m_def.accessList = dialog.Value();
}

void CEditAlarmDlg::OnEditUserFields() {
    CEditUserFieldsDlg dialog(this);
    // Neither copy checks a bound, so m_fields and userFields must have the same number of
    // elements.
    std::copy(std::begin(m_def.userFields), std::end(m_def.userFields), dialog.m_fields.begin());
    if (m_services.runDialog(dialog) == QDialog::Accepted)
        std::copy(dialog.m_fields.begin(), dialog.m_fields.end(), std::begin(m_def.userFields));
}

// The controls are read first because the action dialog disables its acknowledge and end macros by
// the attributes, which the user may just have ticked. The definition then travels through a
// packed record: Get writes it, the dialog edits it and Set reads it back.
void CEditAlarmDlg::OnAction() {
    ReadControls();
    BRX_ALERT_DEF_EXP record{};
    const uint32_t size = sizeof record;
    // The record is reached as bytes, with the size at an offset that need not suit a uint32_t, so
    // it is copied in with memcpy.
    std::memcpy(record.bytes + BRX_ADE_SIZE, &size, sizeof size);
    m_def.Get(record);
    CBrxPropPageAlertDefAction dialog(m_services);
    // The dialog keeps this pointer, so the record is declared before it and outlives it.
    dialog.m_record = &record;
    m_services.runDialog(dialog);
    // The result of the dialog is not needed: it writes the record only when accepted, so after
    // Cancel this reads back what Get wrote.
    m_def.Set(record);
}
