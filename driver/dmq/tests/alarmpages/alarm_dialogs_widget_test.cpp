// The alarm definition, user fields and action dialogs on the offscreen
// platform, over the host runtime set up as brxhost's configuration sets it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "AlarmDialogIds.h"
#include "AlarmDialogRules.h"
#include "ControlName.h"
#include "alarm_host_fixture.h"
#include "dialog_picture.h"

namespace {

using namespace dmq::alarms;
using namespace dmqctl;

// Looks the control up by the name made from its id. If there is none, the failure message shows
// the id and the result is null.
template <typename Widget> Widget* Control(QWidget& dialog, int id) {
    auto* widget = dialog.findChild<Widget*>(ControlName(id));
    EXPECT_NE(widget, nullptr) << id;
    return widget;
}

std::vector<std::string> Items(const QComboBox& combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo.count(); ++i)
        items.push_back(combo.itemText(i).toStdString());
    return items;
}

BRX_ALERT_DEF_EXP RecordOf(const CAlarmDef& def) {
    BRX_ALERT_DEF_EXP record{};
    def.Get(record);
    return record;
}

// The form in which a definition holds a macro: the checksum of its name in lower-case hex, with
// no leading zeros.
std::string CrcText(const char* name) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", GetCRC32(name, std::strlen(name)));
    return text;
}

// The tests set m_def between the constructor and show(), because the controls are filled from it
// when the dialog opens. A function put in steps_ acts on the next dialog opened from inside, so
// it must be queued before the call that opens that dialog.
class EditAlarm : public AlarmHostFixture {};

TEST_F(EditAlarm, OpensFromTheBitsAndSavesThemBack) {
    CEditAlarmDlg dialog(Services());
    // Bits 3 and 7 both lie in the class range, and the lower one wins: bit 3 shows as "Class 4".
    // Bit 20 has no control here.
    dialog.m_def.targets = (1u << 3) | (1u << 7) | (1u << 20) | kTargetPopup;
    dialog.m_def.attributes = (1u << 3) | kAttrAutoEnd;
    dialog.m_def.actionFlags = kActionStartMacro | kActionAutoPrintHelp;
    dialog.m_def.family = "BOILER";
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Alarm definition");
    EXPECT_TRUE(Control<QCheckBox>(dialog, edit_alarm::kUserClass)->isChecked());
    EXPECT_EQ(Control<QComboBox>(dialog, edit_alarm::kClassList)->currentText(), "Class 4");
    EXPECT_TRUE(Control<QCheckBox>(dialog, edit_alarm::kPopup)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(dialog, edit_alarm::kAutoEnd)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(dialog, edit_alarm::kAutoPrintHelp)->isChecked());
    // Five digits fit the edit but not 16 bits, so 70000 is saved as 70000 - 65536 = 4464.
    Control<QLineEdit>(dialog, edit_alarm::kSeverity)->setText("70000");
    Control<QLineEdit>(dialog, edit_alarm::kZone)->setText("12");
    Control<QCheckBox>(dialog, edit_alarm::kDiscard)->setChecked(true);
    Control<QCheckBox>(dialog, edit_alarm::kAutoEnd)->setChecked(false);
    Control<QCheckBox>(dialog, edit_alarm::kAutoPrintHelp)->setChecked(false);
    Picture(dialog, "alarm_definition");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Unknown target bits and the second class go; unknown attribute and
    // action bits stay.
    EXPECT_EQ(dialog.m_def.targets, (1u << 3) | kTargetPopup);
    EXPECT_EQ(dialog.m_def.attributes, (1u << 3) | kAttrDiscard);
    // The start macro bit has no control in this dialog and is carried through, while the print
    // bit follows its box.
    EXPECT_EQ(dialog.m_def.actionFlags, kActionStartMacro);
    EXPECT_EQ(dialog.m_def.severity, 4464);
    EXPECT_EQ(dialog.m_def.zone, 12);
    EXPECT_EQ(dialog.m_def.family, "BOILER");
}

// The box and the list move together: unchecked means a disabled list with index -1, and checking
// the box chooses the first class.
TEST_F(EditAlarm, UserClassBoxDrivesTheClassList) {
    CEditAlarmDlg dialog(Services());
    dialog.m_def.targets = 0;
    dialog.show();
    auto* box = Control<QCheckBox>(dialog, edit_alarm::kUserClass);
    auto* list = Control<QComboBox>(dialog, edit_alarm::kClassList);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->currentIndex(), -1);
    ASSERT_EQ(list->count(), 16);
    EXPECT_EQ(list->itemText(15), "Class 16");
    box->click();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->currentText(), "Class 1");
    list->setCurrentIndex(15);
    dialog.accept();
    // Index 15, "Class 16", becomes bit 15. The targets started at 0, so no other bit may appear.
    EXPECT_EQ(dialog.m_def.targets, 1u << 15);
    // accept() has hidden the dialog, but its controls still react, so the way back to unchecked
    // can be tested here.
    box->click();
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->currentIndex(), -1);
}

TEST_F(EditAlarm, FamilyTypesInUpperCaseAndEditsHaveTheirLimits) {
    CEditAlarmDlg dialog(Services());
    dialog.show();
    auto* family = Control<QLineEdit>(dialog, edit_alarm::kFamily);
    family->setFocus();
    // Typed key by key, since the change to upper case is expected while typing.
    QTest::keyClicks(family, "boiler_");
    EXPECT_EQ(family->text(), "BOILER_");
    // The limits of 64 here and 253 below are the lengths at which the host's record cuts these
    // texts.
    EXPECT_EQ(family->maxLength(), 64);
    EXPECT_EQ(Control<QLineEdit>(dialog, edit_alarm::kText)->maxLength(), 253);
    EXPECT_EQ(Control<QLineEdit>(dialog, edit_alarm::kHelpFile)->maxLength(), 8);
    EXPECT_EQ(Control<QLineEdit>(dialog, edit_alarm::kSeverity)->maxLength(), 5);
}

TEST_F(EditAlarm, UserFieldsKeptOnAnnulerAndTakenOnOk) {
    CEditAlarmDlg dialog(Services());
    dialog.m_def.userFields[0] = "first";
    dialog.m_def.userFields[4] = "last";
    dialog.show();
    // First round: a change is typed and then cancelled, so the fields dialog must work on a copy
    // of the definition.
    steps_.push_back([](QDialog& fields) {
        Control<QLineEdit>(fields, user_fields::Field(0))->setText("changed");
        Picture(fields, "alarm_user_fields");
        auto* annuler = Control<QPushButton>(fields, alarm_dialog::kCancel);
        EXPECT_EQ(annuler->text(), "Annuler");
        annuler->click();
        return fields.result();
    });
    dialog.OnEditUserFields();
    EXPECT_EQ(dialog.m_def.userFields[0], "first");
    // Second round: "last" shows that the fields were filled from the definition again, and after
    // "OK" just the edited field differs.
    steps_.push_back(Accept([](QDialog& fields) {
        EXPECT_EQ(Control<QLineEdit>(fields, user_fields::Field(4))->text(), "last");
        Control<QLineEdit>(fields, user_fields::Field(1))->setText("second");
    }));
    dialog.OnEditUserFields();
    EXPECT_EQ(dialog.m_def.userFields[0], "first");
    EXPECT_EQ(dialog.m_def.userFields[1], "second");
    EXPECT_EQ(titles_,
              (std::vector<std::string>{"Set alarm user fields", "Set alarm user fields"}));
}

TEST_F(EditAlarm, HelpFileKeepsTheNameOnly) {
    const std::string file = dir_.file("Boiler guide.AHP");
    std::ofstream(file) << "help";
    // Two answers for two calls: a file that exists and one that was never created.
    files_->Script({file, dir_.file("missing.AHP")});
    CEditAlarmDlg dialog(Services());
    dialog.m_def.helpFile = "OLD";
    dialog.show();
    dialog.OnBrowseHelp();
    ASSERT_EQ(files_->asked().size(), 1u);
    EXPECT_EQ(files_->asked()[0].start, "OLD");
    EXPECT_EQ(files_->asked()[0].filter, "Alarm Help files (*.AHP);;HTML files (*.html)");
    // The edit holds what the host's record holds.
    EXPECT_EQ(Control<QLineEdit>(dialog, edit_alarm::kHelpFile)->text(), "Boiler g");
    // The second answer names a missing file, which leaves the edit as it was.
    dialog.OnBrowseHelp();
    EXPECT_EQ(Control<QLineEdit>(dialog, edit_alarm::kHelpFile)->text(), "Boiler g");
}

TEST_F(EditAlarm, GroupsChosenFromTheHostsAccessGroups) {
    CEditAlarmDlg dialog(Services());
    // Bit 0 belongs to the second group in the list, and bit 12 to no group.
    dialog.m_def.accessList = 1u << 0 | 1u << 12;
    dialog.show();
    steps_.push_back(Accept([](QDialog& groups) {
        auto* list = groups.findChild<QListWidget*>();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), "Operators");
        EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
        list->item(0)->setCheckState(Qt::Checked);
        list->item(1)->setCheckState(Qt::Unchecked);
        Picture(groups, "alarm_access_groups");
    }));
    dialog.OnEditGroups();
    // A bit without a group of the host stays as it was.
    EXPECT_EQ(dialog.m_def.accessList, 1u << 3 | 1u << 12);
}

TEST_F(EditAlarm, ActionDialogWorksOnTheRecordOfTheControls) {
    // A header line, then three lines for each macro, the first holding the name in angle
    // brackets.
    WriteWorkFile("brxmacro", "header\n<M1>\nx\nx\n<M2>\nx\nx\n");
    CEditAlarmDlg dialog(Services());
    dialog.m_def.endMacro = CrcText("M2");
    dialog.m_def.actionFlags = kActionEndMacro;
    dialog.show();
    Control<QLineEdit>(dialog, edit_alarm::kText)->setText("typed before");
    // Even a cancelled action dialog leaves "typed before" in m_def, because OnAction reads the
    // controls into the definition before it opens the dialog.
    steps_.push_back(Cancel());
    dialog.OnAction();
    EXPECT_EQ(dialog.m_def.text, "typed before");
    EXPECT_EQ(dialog.m_def.endMacro, CrcText("M2"));
    steps_.push_back(Accept([](QDialog& action) {
        EXPECT_EQ(Control<QComboBox>(action, alarm_action::kEndedMacro)->currentText(), "M2");
        Control<QCheckBox>(action, alarm_action::kStarted)->click();
        // Typed in lower case but saved as the checksum of "M1", so the name is matched regardless
        // of case and the listed spelling is used.
        Control<QComboBox>(action, alarm_action::kStartedMacro)->setEditText("m1");
    }));
    dialog.OnAction();
    EXPECT_EQ(dialog.m_def.startMacro, CrcText("M1"));
    EXPECT_EQ(dialog.m_def.actionFlags, kActionStartMacro | kActionEndMacro);
    EXPECT_EQ(titles_.back(), "Action on alarm");
}

// Works on the host's record rather than on a CAlarmDef: Open() encodes the definition into
// record_, the dialog edits those bytes, and Saved() decodes them. Open() has to come first, since
// the other helpers use dialog_.
class ActionOnAlarm : public AlarmHostFixture {
protected:
    void Open(CAlarmDef def) {
        record_ = RecordOf(def);
        dialog_ = std::make_unique<CBrxPropPageAlertDefAction>(Services());
        // The record is attached before show(), as the controls are filled from it when the dialog
        // opens.
        dialog_->m_record = &record_;
        dialog_->show();
    }
    // "OK": true when it closed the dialog.
    bool Ok() {
        dialog_->accept();
        // A refused "OK" leaves the dialog visible, so both the result and the visibility are
        // checked.
        return dialog_->result() == QDialog::Accepted && !dialog_->isVisible();
    }
    CAlarmDef Saved() const {
        CAlarmDef def;
        def.Set(record_);
        return def;
    }
    template <typename Widget> Widget* Get(int id) { return Control<Widget>(*dialog_, id); }

    // Declared before dialog_, which holds a pointer to it, so the dialog is destroyed first.
    BRX_ALERT_DEF_EXP record_{};
    std::unique_ptr<CBrxPropPageAlertDefAction> dialog_;
};

TEST_F(ActionOnAlarm, AutoAcknowledgeDisablesItsRowAndClearsItsBit) {
    WriteWorkFile("brxmacro", "h\n<M1>\n\n\n");
    CAlarmDef def;
    def.attributes = kAttrAutoAcknowledge;
    // Three flags with three fates: the acknowledge bit goes because its row is disabled, the end
    // bit stays with its checked row, and bit 9, which has no control, is kept.
    def.actionFlags = kActionAckMacro | kActionEndMacro | (1u << 9);
    def.ackMacro = CrcText("M1");
    def.endMacro = CrcText("M1");
    Open(def);
    EXPECT_FALSE(Get<QCheckBox>(alarm_action::kAcknowledged)->isEnabled());
    EXPECT_FALSE(Get<QCheckBox>(alarm_action::kAcknowledged)->isChecked());
    EXPECT_FALSE(Get<QComboBox>(alarm_action::kAcknowledgedMacro)->isEnabled());
    EXPECT_TRUE(Get<QCheckBox>(alarm_action::kEnded)->isChecked());
    EXPECT_EQ(Get<QComboBox>(alarm_action::kEndedMacro)->currentText(), "M1");
    EXPECT_TRUE(Get<QCheckBox>(alarm_action::kStarted)->isEnabled());
    EXPECT_FALSE(Get<QCheckBox>(alarm_action::kStarted)->isChecked());
    Picture(*dialog_, "action_on_alarm");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Saved().actionFlags, kActionEndMacro | (1u << 9));
}

TEST_F(ActionOnAlarm, UnknownMacroBlocksOkOnlyWhenItsRowIsChecked) {
    // The line "body <no>" has brackets but is not a name line, so the list must hold just "M1"
    // and "Fan stop".
    WriteWorkFile("brxmacro", "h\n<M1>\nbody <no>\nbody\n<Fan stop>\nb\nb\n");
    Open(CAlarmDef{});
    EXPECT_EQ(Items(*Get<QComboBox>(alarm_action::kStartedMacro)),
              (std::vector<std::string>{"M1", "Fan stop"}));
    Get<QCheckBox>(alarm_action::kEnded)->click();
    // One letter short of "Fan stop": for a macro, the start of a name is not enough.
    Get<QComboBox>(alarm_action::kEndedMacro)->setEditText("Fan sto");
    EXPECT_FALSE(Ok());
    ASSERT_EQ(boxes_->asked().size(), 1u);
    EXPECT_EQ(boxes_->asked()[0].text, "Existing macro should be specified");
    EXPECT_EQ(boxes_->asked()[0].caption, "ERROR: Alarm Definition");
    EXPECT_EQ(boxes_->asked()[0].icon, plxprompt::Icon::Warning);
    // Unchecked, the row clears its text and blocks nothing.
    Get<QCheckBox>(alarm_action::kEnded)->click();
    EXPECT_EQ(Get<QComboBox>(alarm_action::kEndedMacro)->currentText(), "");
    Get<QCheckBox>(alarm_action::kStarted)->click();
    Get<QComboBox>(alarm_action::kStartedMacro)->setEditText("M1");
    ASSERT_TRUE(Ok());
    CAlarmDef saved = Saved();
    const std::string m1 = CrcText("M1");
    EXPECT_EQ(saved.startMacro, m1);
    // MacroField must give the same text as "%x" does: lower-case hex digits with no leading zero.
    EXPECT_EQ(saved.startMacro, MacroField(GetCRC32("M1", 2)));
    EXPECT_NE(saved.startMacro.front(), '0');
    for (char c : saved.startMacro)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << c;
    EXPECT_EQ(saved.actionFlags, kActionStartMacro);
}

TEST_F(ActionOnAlarm, GoToZoneListsComeFromTheHost) {
    CAlarmDef def;
    // The names differ from the host's on purpose: "pl" is the start of "plan", and "plant" is
    // "PLANT" in another case. Both must still find their entry.
    def.image = "pl";
    def.zoneName = "Pumps";
    def.window = "plant";
    def.context = "L2";
    Open(def);
    EXPECT_EQ(Items(*Get<QComboBox>(alarm_action::kImage)),
              (std::vector<std::string>{"plan", "hall"}));
    EXPECT_EQ(Get<QComboBox>(alarm_action::kImage)->currentText(), "plan");
    EXPECT_EQ(Items(*Get<QComboBox>(alarm_action::kZone)),
              (std::vector<std::string>{"Boiler", "Pumps", "Roof"}));
    EXPECT_EQ(Get<QComboBox>(alarm_action::kZone)->currentText(), "Pumps");
    EXPECT_EQ(Items(*Get<QComboBox>(alarm_action::kWindow)),
              (std::vector<std::string>{"PLANT", "OVERVIEW"}));
    EXPECT_EQ(Get<QComboBox>(alarm_action::kWindow)->currentText(), "PLANT");
    EXPECT_EQ(Get<QComboBox>(alarm_action::kContext)->currentText(), "L2");
    // Choosing another image refills the zones with those of that image, so the zone is typed
    // after this step.
    Get<QComboBox>(alarm_action::kImage)->setCurrentIndex(1);
    EXPECT_EQ(Items(*Get<QComboBox>(alarm_action::kZone)),
              (std::vector<std::string>{"North", "South"}));
    Get<QComboBox>(alarm_action::kZone)->setEditText("south");
    Get<QComboBox>(alarm_action::kWindow)->setEditText("Somewhere");
    Get<QComboBox>(alarm_action::kContext)->setEditText("l1");
    ASSERT_TRUE(Ok());
    // A name typed in another case is saved in the host's spelling, "South" and "L1". A window
    // that the host does not know is saved as empty and does not stop "OK", unlike an unknown
    // macro.
    CAlarmDef saved = Saved();
    EXPECT_EQ(saved.image, "hall");
    EXPECT_EQ(saved.zoneName, "South");
    EXPECT_EQ(saved.window, "");
    EXPECT_EQ(saved.context, "L1");
}

TEST_F(ActionOnAlarm, EmptyNamesChooseNothingAndStayEmpty) {
    Open(CAlarmDef{});
    EXPECT_EQ(Get<QComboBox>(alarm_action::kImage)->currentText(), "");
    // With no image chosen there are no zones to match, so the typed zone is dropped on "OK"
    // without a message.
    Get<QComboBox>(alarm_action::kZone)->setEditText("Typed zone");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Saved().image, "");
    EXPECT_EQ(Saved().zoneName, "");
}

TEST_F(ActionOnAlarm, VoiceFileNeededWithoutSynthesizedText) {
    CAlarmDef def;
    def.synthesizedText = true;
    def.voiceFile = "kept.wav";
    Open(def);
    EXPECT_FALSE(Get<QLineEdit>(alarm_action::kVoiceFile)->isEnabled());
    // The edit is shown empty although the record names a file, because synthesized text replaces
    // the voice file.
    EXPECT_EQ(Get<QLineEdit>(alarm_action::kVoiceFile)->text(), "");
    // Called directly, without a click on the box, so the handler itself must turn the box off and
    // enable the edit.
    dialog_->OnSynthesized();
    EXPECT_TRUE(Get<QLineEdit>(alarm_action::kVoiceFile)->isEnabled());
    EXPECT_FALSE(Get<QCheckBox>(alarm_action::kSynthesized)->isChecked());
    // The old name "kept.wav" does not come back with the edit, so the empty field makes "OK"
    // refuse.
    EXPECT_FALSE(Ok());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Voice file should be specified"});
    EXPECT_EQ(boxes_->asked()[0].caption, "ERROR: Alarm Definition");
    Get<QLineEdit>(alarm_action::kVoiceFile)->setText("alarm.wav");
    ASSERT_TRUE(Ok());
    EXPECT_FALSE(Saved().synthesizedText);
    EXPECT_EQ(Saved().voiceFile, "alarm.wav");
    EXPECT_EQ(record_.bytes[BRX_ADE_SYNTHESIZED], 0);
}

TEST_F(ActionOnAlarm, RecipientsGroupChosenFromTheHostsAlertGroups) {
    CAlarmDef def;
    def.recipientsGroup = 7;
    Open(def);
    steps_.push_back(Accept([](QDialog& groups) {
        auto* list = groups.findChild<QListWidget*>();
        ASSERT_EQ(list->count(), 2);
        // Group 7 is the first row and is chosen on opening. Moving to the second row must save
        // that group's own number, 9, and not its row.
        EXPECT_EQ(list->currentRow(), 0);
        list->setCurrentRow(1);
    }));
    dialog_->OnGroups();
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Saved().recipientsGroup, 9u);
}

TEST_F(ActionOnAlarm, PrinterFileChecksItsExtensionAndIsCopiedIn) {
    Open(CAlarmDef{});
    // Both files lie in the test's own folder, outside the working folder, so choosing one calls
    // for a copy.
    std::ofstream(dir_.file("a.doc")) << "doc";
    std::ofstream(dir_.file("note.txt")) << "note";
    // An illegal extension asked about: "Cancel" keeps the edit.
    files_->Script({dir_.file("a.doc")});
    dialog_->OnPrinterFile();
    ASSERT_EQ(boxes_->asked().size(), 1u);
    EXPECT_EQ(boxes_->asked()[0].text,
              "File with illegal extension was selected.\nDo you want to correct you choice?");
    EXPECT_EQ(boxes_->asked()[0].caption, "Brelix");
    EXPECT_EQ(boxes_->asked()[0].buttons, plxprompt::Buttons::OkCancel);
    EXPECT_EQ(Get<QLineEdit>(alarm_action::kPrinterFile)->text(), "");
    // "OK" offers the files again; a file from elsewhere is copied in.
    boxes_->Script({plxprompt::Answer::Ok});
    // The wrong file comes first again: "OK" in the message box leads to a second file dialog,
    // which takes the next answer, note.txt.
    files_->Script({dir_.file("a.doc"), dir_.file("note.txt")});
    dialog_->OnPrinterFile();
    EXPECT_EQ(files_->asked().back().filter, "File for Printer/ Fax/ Email (*.txt)");
    EXPECT_EQ(Get<QLineEdit>(alarm_action::kPrinterFile)->text(), "note.txt");
    // Reads the copy in the working folder, to show that the file was copied and not just named in
    // the edit.
    std::ifstream copied(WorkFile("note.txt"));
    std::string text;
    copied >> text;
    EXPECT_EQ(text, "note");
    // An existing file is never replaced: the copy fails and the files are
    // offered again.
    std::ofstream(dir_.file("note.txt")) << "other";
    files_->Script({dir_.file("note.txt")});
    boxes_->Script({});
    // Counted just before the call, so the check covers the one box that this call shows.
    size_t before = boxes_->asked().size();
    dialog_->OnPrinterFile();
    ASSERT_EQ(boxes_->asked().size(), before + 1);
    EXPECT_EQ(boxes_->asked().back().text,
              "The copy operation failed. The specified alarm email File\n"
              "can't be copied to required location.");
    // A file already in the working folder (named through a link) is taken.
    std::filesystem::create_directory_symlink(s_work, dir_.file("link"));
    // The upper-case extension checks that .TXT is accepted like .txt.
    std::ofstream(WorkFile("Here.TXT")) << "here";
    files_->Script({dir_.file("link/Here.TXT")});
    dialog_->OnPrinterFile();
    EXPECT_EQ(Get<QLineEdit>(alarm_action::kPrinterFile)->text(), "Here.TXT");
    // Removed by hand, since a note.txt left in the working folder would make the copy fail when
    // this test runs there again.
    std::filesystem::remove(WorkFile("note.txt"));
    std::filesystem::remove(WorkFile("Here.TXT"));
}

TEST_F(ActionOnAlarm, VoiceFileWantsWav) {
    CAlarmDef def;
    // Without synthesized text the voice file edit is enabled and can take a name.
    def.synthesizedText = false;
    Open(def);
    // The file already lies in the working folder, so its name is taken with no copy and no
    // message, and the upper-case extension passes.
    std::ofstream(WorkFile("bell.WAV")) << "wav";
    files_->Script({WorkFile("bell.WAV")});
    dialog_->OnVoiceFile();
    EXPECT_EQ(files_->asked().back().filter, "Sound files (*.wav)");
    EXPECT_EQ(Get<QLineEdit>(alarm_action::kVoiceFile)->text(), "bell.WAV");
    EXPECT_TRUE(boxes_->asked().empty());
    std::filesystem::remove(WorkFile("bell.WAV"));
}

} // namespace
