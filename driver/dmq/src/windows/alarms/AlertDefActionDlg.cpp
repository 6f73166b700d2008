/*
 * Edits what happens on an alarm: where it leads, which macros run, who is told and which printer
 * and voice files are used. The opener must point m_record at a record before showing the dialog;
 * the first show decodes it into m_def, fills the lists from the host and then sets the controls.
 * Handlers change just the controls and working members. accept checks the input, gathers it into
 * m_def and writes the record last, so a cancelled or refused dialog leaves the record as it was.
 */
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AlarmDialogIds.h"
#include "AlarmDialogRules.h"
#include "AlarmDialogs.h"
#include "HostAlarmFiles.h"
#include "HostGroupsDlg.h"
#include "alarm_dialog_widgets.h"
#include "alarm_file_choice.h"
#include "host_lists.h"

namespace alarm_ui = dmq::alarms;
namespace action_ids = dmqctl::alarm_action;

namespace {

constexpr int kMacroDropWidth = 600;
constexpr int kFileChars = 259;
constexpr int kCrcRole = Qt::UserRole;
constexpr const char* kErrorTitle = "ERROR: Alarm Definition";

// NoInsert keeps typed text from becoming an item, so Entries returns just the names that were
// filled in and a typed value can be tested against them. The line edit exists only once the combo
// is editable, so the length limit has to follow setEditable.
QComboBox* Combo(int id, int maxChars) {
    QComboBox* combo = alarm_ui::Named(new QComboBox, id);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(maxChars);
    combo->setMinimumWidth(220);
    return combo;
}

std::vector<std::string> Entries(const QComboBox& combo) {
    std::vector<std::string> entries;
    for (int i = 0; i < combo.count(); ++i)
        entries.push_back(combo.itemText(i).toStdString());
    return entries;
}

void Fill(QComboBox& combo, const std::vector<std::string>& names) {
    combo.clear();
    for (const std::string& name : names)
        combo.addItem(QString::fromStdString(name));
}

// The first entry that begins with the stored value, case ignored; a value
// left empty chooses nothing, so that saving keeps it empty.
void SelectPrefix(QComboBox& combo, const std::string& value) {
    // With "Pump1" and "pump2" listed, a stored "PUMP" selects "Pump1", the first match. A value
    // that no entry begins with also ends at -1 and a blank text.
    int index =
        value.empty() ? -1 : combo.findText(QString::fromStdString(value), Qt::MatchStartsWith);
    combo.setCurrentIndex(index);
    if (index < 0)
        combo.setEditText(QString());
}

std::string Text(const QComboBox& combo) {
    return combo.currentText().toStdString();
}

} // namespace

// m_appName is read from m_services because the parameter has already been moved from. Members are
// initialized in declaration order, so m_services has to stay declared ahead of m_appName.
CBrxPropPageAlertDefAction::CBrxPropPageAlertDefAction(AlarmDialogServices services)
    : m_services(std::move(services)),
      m_appName(alarm_ui::HostApplicationName(m_services.hostClient)) {
    BuildWindow();
}

void CBrxPropPageAlertDefAction::BuildWindow() {
    setWindowTitle(QStringLiteral("Action on alarm"));
    QGroupBox* goTo = BuildGoTo();
    QGroupBox* macros = BuildMacros();
    QGroupBox* aam = BuildAam();
    auto layout = new QVBoxLayout(this);
    layout->addWidget(goTo);
    layout->addWidget(macros);
    layout->addWidget(aam);
    layout->addLayout(alarm_ui::DialogButtons(*this, "Cancel"));
}

// The window, context, image and zone the alarm leads to.
QGroupBox* CBrxPropPageAlertDefAction::BuildGoTo() {
    m_window = Combo(action_ids::kWindow, kNameChars);
    m_context = Combo(action_ids::kContext, kNameChars);
    m_image = Combo(action_ids::kImage, kNameChars);
    m_zone = Combo(action_ids::kZone, kNameChars);
    auto goTo = new QGroupBox(QStringLiteral("Go to zone"));
    auto goToGrid = new QGridLayout(goTo);
    goToGrid->addWidget(alarm_ui::Label("&Window", m_window), 0, 0);
    goToGrid->addWidget(m_window, 0, 1);
    goToGrid->addWidget(alarm_ui::Label("&Context", m_context), 0, 2);
    goToGrid->addWidget(m_context, 0, 3);
    goToGrid->addWidget(alarm_ui::Label("&Image", m_image), 1, 0);
    goToGrid->addWidget(m_image, 1, 1);
    goToGrid->addWidget(alarm_ui::Label("&Zone", m_zone), 1, 2);
    goToGrid->addWidget(m_zone, 1, 3);
    // Zones depend on the image, so both picking an entry and typing over it refresh the zone
    // list.
    connect(m_image, &QComboBox::currentIndexChanged, this, [this] { FillZones(); });
    connect(m_image, &QComboBox::editTextChanged, this, [this] { FillZones(); });
    return goTo;
}

// The macros run when the alarm starts, is acknowledged and ends.
QGroupBox* CBrxPropPageAlertDefAction::BuildMacros() {
    // Each row ties a check box and a combo to the CAlarmDef field and the action flag they edit.
    // The order start, acknowledge, end must match the automatic table in LoadControls, which is
    // indexed by row. The click handlers hold references to the rows, so these must stay in place
    // while the dialog lives.
    m_rows = {{{alarm_ui::CheckBox("&Started", action_ids::kStarted),
                Combo(action_ids::kStartedMacro, kMacroChars), &CAlarmDef::startMacro,
                alarm_ui::kActionStartMacro},
               {alarm_ui::CheckBox("&Acknowledged", action_ids::kAcknowledged),
                Combo(action_ids::kAcknowledgedMacro, kMacroChars), &CAlarmDef::ackMacro,
                alarm_ui::kActionAckMacro},
               {alarm_ui::CheckBox("&Ended", action_ids::kEnded),
                Combo(action_ids::kEndedMacro, kMacroChars), &CAlarmDef::endMacro,
                alarm_ui::kActionEndMacro}}};
    auto macros = new QGroupBox(QStringLiteral("Macros"));
    auto macroGrid = new QGridLayout(macros);
    int line = 0;
    for (MacroRow& row : m_rows) {
        // This widens the drop-down list alone, so that long macro names can be read without a
        // wider combo.
        row.combo->view()->setMinimumWidth(kMacroDropWidth);
        connect(row.check, &QCheckBox::clicked, this, [this, &row] { OnMacroCheck(row); });
        macroGrid->addWidget(row.check, line, 0);
        macroGrid->addWidget(row.combo, line, 1);
        ++line;
    }
    macroGrid->setColumnStretch(1, 1);
    return macros;
}

// The recipients' groups and the files for printer and voice.
QGroupBox* CBrxPropPageAlertDefAction::BuildAam() {
    QPushButton* createMacro = alarm_ui::Button("Create &macro...", action_ids::kCreateMacro);
    createMacro->setVisible(false);
    createMacro->setEnabled(false);
    auto aam = new QGroupBox(QStringLiteral("AAM configuration"));
    QPushButton* groups = alarm_ui::Button("&Groups...", action_ids::kGroups);
    connect(groups, &QPushButton::clicked, this, [this] { OnGroups(); });
    m_printerFile = alarm_ui::Named(new QLineEdit, action_ids::kPrinterFile);
    m_printerFile->setMaxLength(kFileChars);
    m_voiceFile = alarm_ui::Named(new QLineEdit, action_ids::kVoiceFile);
    m_voiceFile->setMaxLength(kFileChars);
    QPushButton* printerBrowse = alarm_ui::Button("...", action_ids::kPrinterBrowse);
    m_voiceBrowse = alarm_ui::Button("...", action_ids::kVoiceBrowse);
    printerBrowse->setFixedWidth(32);
    m_voiceBrowse->setFixedWidth(32);
    connect(printerBrowse, &QPushButton::clicked, this, [this] { OnPrinterFile(); });
    connect(m_voiceBrowse, &QPushButton::clicked, this, [this] { OnVoiceFile(); });
    m_synthesizedBox = alarm_ui::CheckBox("Sy&nthesized alarm text", action_ids::kSynthesized);
    connect(m_synthesizedBox, &QCheckBox::clicked, this, [this] { OnSynthesized(); });
    setTabOrder(m_printerFile, printerBrowse);
    setTabOrder(printerBrowse, m_voiceFile);
    setTabOrder(m_voiceFile, m_voiceBrowse);
    setTabOrder(m_voiceBrowse, m_synthesizedBox);
    auto files = new QGroupBox(QStringLiteral("File association"));
    auto fileGrid = new QGridLayout(files);
    fileGrid->addWidget(alarm_ui::Label("For &printer/fax/email", m_printerFile), 0, 0);
    fileGrid->addWidget(m_printerFile, 0, 1);
    fileGrid->addWidget(printerBrowse, 0, 2);
    fileGrid->addWidget(alarm_ui::Label("For &voice", m_voiceFile), 1, 0);
    fileGrid->addWidget(m_voiceFile, 1, 1);
    fileGrid->addWidget(m_voiceBrowse, 1, 2);
    fileGrid->addWidget(m_synthesizedBox, 2, 1);
    auto recipients = new QHBoxLayout;
    recipients->addWidget(new QLabel(QStringLiteral("Select recipients")));
    recipients->addWidget(groups);
    recipients->addStretch(1);
    recipients->addWidget(createMacro);
    auto aamLayout = new QVBoxLayout(aam);
    aamLayout->addLayout(recipients);
    aamLayout->addWidget(files);
    return aam;
}

// The record is loaded at the first show only; a later show keeps what the user entered. Without a
// record the controls stay empty and accept just closes. The lists are filled before LoadControls,
// which looks for each macro among the items.
void CBrxPropPageAlertDefAction::showEvent(QShowEvent* event) {
    if (!m_loaded && m_record != nullptr) {
        m_loaded = true;
        m_def.Set(*m_record);
        FillMacroLists();
        FillGoToLists();
        LoadControls();
    }
    QDialog::showEvent(event);
}

void CBrxPropPageAlertDefAction::FillMacroLists() {
    const std::vector<std::string> names = dmq::HostMacroNames();
    for (MacroRow& row : m_rows) {
        // The shown text is put aside because clearing drops it and adding to an empty combo
        // selects the first item. Each item carries the CRC of its name, by which LoadControls
        // finds it.
        QString chosen = row.combo->currentText();
        row.combo->clear();
        for (const std::string& name : names)
            row.combo->addItem(QString::fromStdString(name),
                               QVariant::fromValue(alarm_ui::MacroCrc(name)));
        row.combo->setCurrentIndex(row.combo->findText(chosen, Qt::MatchFixedString));
    }
}

void CBrxPropPageAlertDefAction::FillGoToLists() {
    // The image comes first and its zones next, since the stored zone can be selected only once
    // they are listed.
    Fill(*m_image, alarm_ui::HostImages());
    SelectPrefix(*m_image, m_def.image);
    FillZones();
    SelectPrefix(*m_zone, m_def.zoneName);
    Fill(*m_window, alarm_ui::HostWindows(m_services.hostClient));
    SelectPrefix(*m_window, m_def.window);
    Fill(*m_context, alarm_ui::HostContexts());
    SelectPrefix(*m_context, m_def.context);
}

// A file that cannot be read leaves the zones listed as they were.
void CBrxPropPageAlertDefAction::FillZones() {
    if (m_image->currentIndex() < 0)
        return;
    std::vector<std::string> zones = dmq::HostImageZoneNames(Text(*m_image));
    if (zones.empty())
        return;
    // Refilling wipes the zone text, so it is kept and then sought again, ignoring case. "Tank"
    // stays chosen if the new image has a zone of that name; otherwise nothing is chosen.
    QString typed = m_zone->currentText();
    Fill(*m_zone, zones);
    m_zone->setCurrentIndex(m_zone->findText(typed, Qt::MatchFixedString));
}

void CBrxPropPageAlertDefAction::LoadControls() {
    m_synthesized = m_def.synthesizedText;
    m_synthesizedBox->setChecked(m_synthesized);
    m_voiceFile->setEnabled(!m_synthesized);
    m_voiceBrowse->setEnabled(!m_synthesized);
    // For each row, the attribute that makes its event automatic. The 0 matches no bit, so the
    // start row stays available; an alarm with kAttrAutoEnd set gets its third row unticked and
    // disabled.
    const uint16_t automatic[] = {0, alarm_ui::kAttrAutoAcknowledge, alarm_ui::kAttrAutoEnd};
    for (size_t i = 0; i < m_rows.size(); ++i) {
        MacroRow& row = m_rows[i];
        bool enabled = (m_def.attributes & automatic[i]) == 0;
        row.check->setEnabled(enabled);
        row.check->setChecked(enabled && (m_def.actionFlags & row.flag) != 0);
        row.combo->setEnabled(enabled);
        if (!enabled)
            continue;
        // The field is turned back into a CRC and compared with the items' data, so a CRC equal to
        // that of the third name gives index 2. A field that does not parse, or a macro the host
        // does not list, leaves the combo blank; if the row is ticked, SaveMacros then asks for a
        // listed macro.
        std::optional<uint32_t> crc = alarm_ui::ParseMacroField(m_def.*row.field);
        int index = crc ? row.combo->findData(QVariant::fromValue(*crc)) : -1;
        row.combo->setCurrentIndex(index);
        if (index < 0)
            row.combo->setEditText(QString());
    }
    m_recipients = m_def.recipientsGroup;
    m_printerFile->setText(QString::fromStdString(m_def.printerFile));
    m_voiceFile->setText(m_synthesized ? QString() : QString::fromStdString(m_def.voiceFile));
    // Overrides the enabling done in the loop: a combo ends up enabled only where its box is
    // ticked.
    EnableMacroCombos();
}

void CBrxPropPageAlertDefAction::EnableMacroCombos() {
    for (MacroRow& row : m_rows)
        row.combo->setEnabled(row.check->isChecked());
}

void CBrxPropPageAlertDefAction::OnMacroCheck(MacroRow& row) {
    bool on = row.check->isChecked();
    row.combo->setEnabled(on);
    // Unticking drops the macro, so after ticking again one has to be picked anew before saving.
    if (!on) {
        row.combo->setCurrentIndex(-1);
        row.combo->setEditText(QString());
    }
}

// Checks each ticked row before storing any field, so a refusal at the third row leaves the macro
// fields of m_def untouched. Returns false once the user has been told and the focus is on the
// combo in question.
bool CBrxPropPageAlertDefAction::SaveMacros() {
    for (MacroRow& row : m_rows) {
        if (!row.check->isChecked())
            continue;
        std::string listed = alarm_ui::ListedMatch(Entries(*row.combo), Text(*row.combo));
        if (listed.empty()) {
            m_services.messages->Ask("Existing macro should be specified", kErrorTitle,
                                     plxprompt::Buttons::Ok, plxprompt::Icon::Warning);
            row.combo->setFocus();
            return false;
        }
        // Selecting the listed item replaces the typed text with the host's spelling, from which
        // the CRC is then computed.
        row.combo->setCurrentIndex(
            row.combo->findText(QString::fromStdString(listed), Qt::MatchFixedString));
    }
    // Unticked rows are stored too, from what their combo shows: a macro that was loaded with its
    // flag clear is kept, while one the user unticked is saved from blank text.
    for (MacroRow& row : m_rows)
        m_def.*row.field = alarm_ui::MacroField(alarm_ui::MacroCrc(Text(*row.combo)));
    return true;
}

void CBrxPropPageAlertDefAction::accept() {
    if (m_record == nullptr) {
        QDialog::accept();
        return;
    }
    m_synthesized = m_synthesizedBox->isChecked();
    uint32_t checked = 0;
    for (const MacroRow& row : m_rows)
        checked |= row.check->isChecked() ? row.flag : 0;
    if (!SaveMacros())
        return;
    if (!m_synthesized && m_voiceFile->text().isEmpty()) {
        m_services.messages->Ask("Voice file should be specified", kErrorTitle,
                                 plxprompt::Buttons::Ok, plxprompt::Icon::Warning);
        m_voiceFile->setFocus();
        return;
    }
    // The same word holds the two action boxes of the alarm definition dialog, so the merge gets a
    // mask for the macro flags. Both checks have passed by now and nothing below refuses the
    // input.
    m_def.actionFlags = alarm_ui::MergeBits(m_def.actionFlags, checked, alarm_ui::kActionMacros);
    m_def.image = alarm_ui::ListedMatch(Entries(*m_image), Text(*m_image));
    m_def.zoneName = alarm_ui::ListedMatch(Entries(*m_zone), Text(*m_zone));
    m_def.window = alarm_ui::ListedMatch(Entries(*m_window), Text(*m_window));
    m_def.context = alarm_ui::ListedMatch(Entries(*m_context), Text(*m_context));
    m_def.recipientsGroup = m_recipients;
    m_def.printerFile = m_printerFile->text().toStdString();
    m_def.synthesizedText = m_synthesized;
    m_def.voiceFile = m_synthesized ? std::string() : m_voiceFile->text().toStdString();
    m_def.Get(*m_record);
    EnableMacroCombos();
    QDialog::accept();
}

// The choice waits in m_recipients and reaches m_def in accept, so cancelling the action dialog
// drops it. Opening the groups again starts from the waiting choice.
void CBrxPropPageAlertDefAction::OnGroups() {
    CHostGroupsDlg dialog(CHostGroupsDlg::Kind::OneGroup, alarm_ui::HostAlertGroups(), m_recipients,
                          this);
    if (m_services.runDialog(dialog) == QDialog::Accepted)
        m_recipients = dialog.Value();
}

// The click has already toggled the box; toggling the member, which LoadControls set equal to it,
// keeps the two in step. setChecked raises no clicked signal, so this does not call itself. A
// voice file name stays in the disabled edit and is usable again after unticking; accept saves an
// empty name while the box is ticked.
void CBrxPropPageAlertDefAction::OnSynthesized() {
    m_synthesized = !m_synthesized;
    m_synthesizedBox->setChecked(m_synthesized);
    m_voiceFile->setEnabled(!m_synthesized);
    m_voiceBrowse->setEnabled(!m_synthesized);
}

void CBrxPropPageAlertDefAction::OnPrinterFile() {
    ChooseAlarmFile(m_printerFile, "File for Printer/ Fax/ Email (*.txt)", "TXT",
                    "The copy operation failed. The specified alarm email File\n"
                    "can't be copied to required location.");
}

void CBrxPropPageAlertDefAction::OnVoiceFile() {
    ChooseAlarmFile(m_voiceFile, "Sound files (*.wav)", "WAV",
                    "The copy operation failed. The specified alarm voice File\n"
                    "can't be copied to required location.");
}

// Serves both browse buttons, which differ in filter, extension and failure text. No result leaves
// the edit as it was; a returned name waits there for accept. The files and messages services are
// dereferenced, so both must be set.
void CBrxPropPageAlertDefAction::ChooseAlarmFile(QLineEdit* edit, const char* filter,
                                                 const char* extension, const char* copyFailure) {
    alarm_ui::AlarmFileChoice choice{filter, extension, copyFailure, m_appName,
                                     alarm_ui::HostWorkingFolder()};
    std::optional<std::string> name = alarm_ui::ChooseAlarmFileName(
        choice, edit->text().toStdString(), *m_services.files, *m_services.messages);
    if (name)
        edit->setText(QString::fromStdString(*name));
}
