// The input dialogs' widgets on the offscreen platform: presets, refusals
// with the error box and the focus, values written only on OK, the dialogs
// a window hands the editors, and a picture of each in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "ControlName.h"
#include "InputDialogIds.h"
#include "InputDialogs.h"
#include "TypeEditors.h"
#include "WindowValueDialogs.h"
#include "dialog_picture.h"
#include "plx_packed.h"
#include "plx_prompt_doubles.h"
#include "qt_offscreen.h"

namespace {

// The tests play the user: they set texts or choices in the widgets, call accept or reject, and
// then look at the variable the dialog was constructed on. Most dialogs also get a
// ScriptedMessageBox, which records error boxes instead of waiting for an answer, and
// ExpectRefused reads its last entry. A dialog has to be shown first, by show or by Picture, for
// the check that it stayed open to mean anything. Tests that go through an editor meet a modal
// dialog, so they queue their answer with WhenOpen before calling Edit.
constexpr PELORIX_PROPERTY_ID kEventState = 36;

// Asserts that the last OK was refused with text in an error box, the focus
// on field and the dialog still open.
void ExpectRefused(QDialog& dialog, const plxprompt::ScriptedMessageBox& errors,
                   const std::string& text, QWidget* field) {
    // Stops before back() is called on an empty list. The ASSERT leaves only this helper, and the
    // calling test goes on.
    ASSERT_FALSE(errors.asked().empty());
    EXPECT_EQ(errors.asked().back().text, text);
    EXPECT_EQ(errors.asked().back().caption, "Error");
    EXPECT_EQ(errors.asked().back().icon, plxprompt::Icon::Stop);
    // QWidget::focusWidget gives the child that last took the focus within the dialog, so the
    // check does not depend on the window being active.
    EXPECT_EQ(dialog.focusWidget(), field);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST(InputDialogsWidget, RealRefusesTextsAndSurvivesAnUnchangedOk) {
    plxprompt::ScriptedMessageBox errors;
    // Seven digits are chosen on purpose: a format with six significant digits would show
    // 1.23457e+06, and an unchanged OK would then write 1234570.
    double value = 1234567.0;
    CInputRealDlg dialog("present-value", value, errors);
    EXPECT_EQ(dialog.windowTitle(), "Input real");
    EXPECT_EQ(dialog.findChild<QLabel*>(ControlName(dmqctl::input::kLabel))->text(),
              "present-value");
    Picture(dialog, "input_real");
    // The same dialog serves both texts, because a refusal leaves it open for another try. Empty
    // text is refused here, unlike in the client increment dialog, where it has a meaning.
    for (const char* refused : {"abc", ""}) {
        dialog.Edit()->setText(refused);
        dialog.accept();
        ExpectRefused(dialog, errors, "Invalid real value", dialog.Edit());
    }
    EXPECT_EQ(value, 1234567.0);
    dialog.Edit()->setText("1234567");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(value, 1234567.0);

    double small = 21.5;
    CInputRealDlg shown("value", small, errors);
    EXPECT_EQ(shown.Edit()->text(), "21.5");

    // An exact text longer than the edit takes is shown whole and reads back.
    double tiny = -1.0 / 3.0 * 1e-300;
    CInputRealDlg exact("value", tiny, errors);
    // The dialog writes into tiny itself, so the comparison needs a copy taken before OK.
    const double before = tiny;
    exact.accept();
    EXPECT_EQ(tiny, before);
}

TEST(InputDialogsWidget, UnsignedAndSignedTakeTheWholeRange) {
    plxprompt::ScriptedMessageBox errors;
    DWORD value = 7;
    CInputUnsignedDlg dialog("value", value, errors);
    Picture(dialog, "input_unsigned");
    // The number lies above 2147483647, so it would be lost if the field held its value in a
    // signed 32-bit integer.
    dialog.Spin()->SetText("4000000000");
    dialog.accept();
    EXPECT_EQ(value, 4000000000u);

    DWORD other = 7;
    CInputUnsignedDlg refusing("value", other, errors);
    // This dialog has no picture taken, so it is shown by hand for the visibility check in
    // ExpectRefused.
    refusing.show();
    refusing.Spin()->SetText("12x");
    refusing.accept();
    ExpectRefused(refusing, errors, dmq::input::kUnsignedRefused, refusing.Spin());
    EXPECT_EQ(other, 7u);

    int32_t signedValue = -2147483647;
    CInputSignedDlg down("value", signedValue, errors);
    // Only one step is left above the lowest value, so five steps down must stop at -2147483648
    // and not wrap round to a positive number.
    down.Spin()->stepBy(-5);
    EXPECT_EQ(down.Spin()->Text(), "-2147483648");
    down.accept();
    EXPECT_EQ(signedValue, INT32_MIN);
}

TEST(InputDialogsWidget, CancelLeavesTheValue) {
    plxprompt::ScriptedMessageBox errors;
    PELORIX_CLIENT_COV cov{PELORIX_DT_REAL, 2.0};
    CInputClientCovDlg dialog("cov", cov, errors);
    EXPECT_EQ(dialog.Edit()->text(), "2");
    dialog.show();
    dialog.Edit()->setText("x");
    dialog.accept();
    ExpectRefused(dialog, errors, "Invalid real value", dialog.Edit());
    // Empty text would be accepted on OK and would set the type and the increment to 0. Cancelling
    // with it in place therefore shows that reject writes nothing, even when the text is valid.
    dialog.Edit()->setText("");
    dialog.reject();
    EXPECT_EQ(plxtest::copy(cov.Type), PELORIX_DT_REAL);
    EXPECT_EQ(plxtest::copy(cov.IncValue), 2.0);
    Picture(dialog, "input_client_cov");

    BYTE flag = 1;
    CInputBooleanDlg boolean("out-of-service", flag, errors);
    EXPECT_EQ(boolean.Choice()->currentText(), "true");
    // The choice is moved away from "true" first, so that a value written on cancel would show as
    // a changed flag.
    boolean.Choice()->setCurrentIndex(0);
    boolean.reject();
    EXPECT_EQ(flag, 1);
    Picture(boolean, "input_boolean");
}

TEST(InputDialogsWidget, EnumeratedShowsAndTakesProprietaryNumbers) {
    plxprompt::ScriptedMessageBox errors;
    // 400 has no name in the list of event states, so the edit shows the plain number.
    DWORD value = 400;
    CInputEnumeratedDlg dialog("event-state", value, kEventState, errors);
    EXPECT_EQ(dialog.Choice()->currentText(), "400");
    Picture(dialog, "input_enumerated");
    // One above the highest number taken; 32768 below is accepted.
    dialog.Choice()->setEditText("32769");
    dialog.accept();
    ExpectRefused(dialog, errors, "Invalid value", dialog.Choice());
    dialog.Choice()->setEditText("32768");
    dialog.accept();
    EXPECT_EQ(value, 32768u);

    DWORD named = 0;
    CInputEnumeratedDlg choosing("event-state", named, kEventState, errors);
    // The position in the list is the value itself, so the third entry gives 2.
    choosing.Choice()->setCurrentIndex(2);
    choosing.accept();
    EXPECT_EQ(named, 2u);
}

TEST(InputDialogsWidget, DateTimeFieldsFollowTheFlags) {
    plxprompt::ScriptedMessageBox errors;
    // The preset mixes special and plain values: year 0xFFFF shows as empty text, day 32 as the
    // last day of the month and minute 255 as a star, while month 3 and hundredths 50 show as
    // themselves.
    PELORIX_DATE date{0xFFFF, 3, 32, 0};
    PELORIX_TIME time{8, 255, 0, 50};
    CInputDateTimeDlg dialog("start-date", date, time, true, true, errors);
    Picture(dialog, "input_date_time");
    EXPECT_EQ(dialog.Year()->text(), "");
    EXPECT_EQ(dialog.Day()->currentText(), "*Last*");
    EXPECT_EQ(dialog.Month()->currentText(), "March");
    EXPECT_EQ(dialog.Minute()->currentText(), "*");
    EXPECT_EQ(dialog.Hundredths()->currentText(), "50");
    dialog.Year()->setText("20x4");
    dialog.accept();
    ExpectRefused(dialog, errors, "Invalid year", dialog.Year());
    dialog.Year()->setText("");
    // The first entry means unspecified in both lists but is stored differently: the day becomes
    // 255 and the month 0.
    dialog.Day()->setCurrentIndex(0);
    dialog.Month()->setCurrentIndex(0);
    dialog.accept();
    EXPECT_EQ(plxtest::copy(date.Year), 0xFFFF);
    EXPECT_EQ(plxtest::copy(date.DayOfMonth), 255);
    EXPECT_EQ(plxtest::copy(date.Month), 0u);

    PELORIX_DATE onlyDate{};
    PELORIX_TIME unused{};
    // The constructor takes both structs whatever the flags say. With the time flag off, the hour
    // field is disabled.
    CInputDateTimeDlg dateOnly("date", onlyDate, unused, true, false, errors);
    EXPECT_TRUE(dateOnly.Year()->isEnabled());
    EXPECT_FALSE(dateOnly.Hour()->isEnabled());
}

TEST(InputDialogsWidget, AddressStopsAtTheFirstEmptyMacEdit) {
    plxprompt::ScriptedMessageBox errors;
    PELORIX_ADDRESS address{};
    address.Remote = 1;
    address.NetworkNumber = 12;
    address.MACLength = 3;
    address.MAC[0] = 10;
    address.MAC[1] = 20;
    address.MAC[2] = 30;
    CInputAddressDlg dialog("address", address, errors);
    Picture(dialog, "input_address");
    EXPECT_TRUE(dialog.Remote()->isChecked());
    EXPECT_EQ(dialog.Network()->Text(), "12");
    EXPECT_EQ(dialog.Mac(2)->text(), "30");
    EXPECT_EQ(dialog.Mac(3)->text(), "");
    // Mac counts from 0, so this empties the third edit. The bytes 10 and 20 before it remain, and
    // the 99 in the fifth edit is dropped because reading ends at the gap. The length becomes 2
    // and no error box appears.
    dialog.Mac(2)->clear();
    dialog.Mac(4)->setText("99");
    dialog.accept();
    EXPECT_EQ(plxtest::copy(address.MACLength), 2u);
    EXPECT_TRUE(errors.asked().empty());
}

TEST(InputDialogsWidget, RangeDialogStaysOpenOutsideWithoutAMessage) {
    int32_t period = 10;
    // This dialog takes no message box: a number outside 5 to 3600 just keeps it open and leaves
    // the variable alone.
    CInputDlg dialog(period, 5, 3600, "Refresh period", "s");
    Picture(dialog, "input_range");
    EXPECT_EQ(dialog.findChild<QLabel*>(ControlName(dmqctl::input::kNumberCaption))->text(),
              "Refresh period");
    EXPECT_EQ(dialog.findChild<QLabel*>(ControlName(dmqctl::input::kNumberUnit))->text(), "s");
    dialog.Spin()->SetText("4");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(period, 10);
    dialog.Spin()->SetText("60");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(period, 60);
}

TEST(InputDialogsWidget, PriorityPresetAndChoice) {
    int priority = 16;
    CInputPriorityDlg dialog(priority);
    Picture(dialog, "input_priority");
    EXPECT_EQ(dialog.windowTitle(), "Input priority for writing");
    EXPECT_EQ(dialog.Choice()->currentText(), "16: Available");
    EXPECT_EQ(dialog.Choice()->count(), 16);
    // Priorities count from 1 and list positions from 0, so position 7 gives priority 8.
    dialog.Choice()->setCurrentIndex(7);
    dialog.accept();
    EXPECT_EQ(priority, 8);
}

// Answers the modal dialog that opens next with act, within a bound.
void WhenOpen(std::function<void(QDialog&)> act) {
    // The timer fires once an event loop runs, which here is the loop of the modal dialog that
    // Edit opens. WhenOpen must therefore be called before Edit, and act has to accept or reject,
    // or Edit does not return. The lambda holds its own copy of act because WhenOpen has returned
    // by then.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

TEST(InputDialogsWidget, EditorsOpenTheWindowsDialogs) {
    CWindowValueDialogs dialogs(nullptr);
    CRealEditor editor;
    auto contents = editor.CreateContents(0, nullptr);
    WhenOpen([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Input real");
        // The cast is unchecked and relies on the editor opening this very class; the title above
        // is the only hint if it opens another.
        static_cast<CInputRealDlg&>(dialog).Edit()->setText("0.25");
        dialog.accept();
    });
    ASSERT_TRUE(editor.Edit(dialogs, *contents));
    EXPECT_EQ(*static_cast<double*>(contents->Buffer), 0.25);

    CTimeEditor times;
    auto time = times.CreateContents(0, nullptr);
    WhenOpen([](QDialog& dialog) {
        auto& dateTime = static_cast<CInputDateTimeDlg&>(dialog);
        EXPECT_FALSE(dateTime.Year()->isEnabled());
        // The hour is changed and then cancelled, so Edit must return false and the buffer must
        // still hold 255, the unspecified hour.
        dateTime.Hour()->setCurrentIndex(13);
        dialog.reject();
    });
    EXPECT_FALSE(times.Edit(dialogs, *time));
    EXPECT_EQ(static_cast<PELORIX_TIME*>(time->Buffer)->Hour, 255);
}

} // namespace

namespace {

TEST(InputDialogsWidget, ObjectReferenceRefusesAndRefillsProperties) {
    plxprompt::ScriptedMessageBox errors;
    PELORIX_DEV_OBJ_PROP_REFERENCE value{};
    value.ObjID = {2, 3};
    value.PropID = 85;
    // An index of -1 stands for no array index and shows as an empty edit.
    value.Index = -1;
    CInputObjectRefDlg dialog("setpoint-reference", value, true, true, errors);
    Picture(dialog, "input_object_reference");
    EXPECT_EQ(dialog.Type()->currentText(), "analog-value");
    EXPECT_EQ(dialog.Property()->currentText(), "present-value");
    // Instance numbers have 22 bits, so 4194303 is the highest and this is one too many.
    dialog.Device()->setText("4194304");
    dialog.accept();
    ExpectRefused(dialog, errors, "Invalid instance number", dialog.Device());
    // The device is checked before the type, so it has to be valid again before the refusal of the
    // type can be reached.
    dialog.Device()->clear();
    // Object types have 10 bits, which makes 1023 the highest.
    dialog.Type()->setEditText("1024");
    dialog.accept();
    ExpectRefused(dialog, errors, "Invalid object type", dialog.Type());
    // Entry 8 is the device type, which has no present-value. The property is kept by showing its
    // number, 85, in place of the name.
    dialog.Type()->setCurrentIndex(8);
    EXPECT_EQ(dialog.Property()->currentText(), "85");
    dialog.Type()->setEditText("130");
    dialog.Index()->setText("x");
    dialog.accept();
    ExpectRefused(dialog, errors, "Invalid array index", dialog.Index());
    // Three refusals have passed by now, and the type is still the preset 2, so no field was
    // written ahead of the others.
    EXPECT_EQ(plxtest::copy(value.ObjID.Type), 2u);
    dialog.Index()->clear();
    dialog.accept();
    EXPECT_EQ(plxtest::copy(value.ObjID.Type), 130u);
    EXPECT_EQ(plxtest::copy(value.PropID), 85u);

    PELORIX_DEV_OBJ_PROP_REFERENCE bare{};
    // With both flags off the dialog asks only for type and instance, and the other three fields
    // are disabled.
    CInputObjectRefDlg identifier("object-identifier", bare, false, false, errors);
    EXPECT_FALSE(identifier.Device()->isEnabled());
    EXPECT_FALSE(identifier.Property()->isEnabled());
    EXPECT_FALSE(identifier.Index()->isEnabled());
}

TEST(InputDialogsWidget, ObjectIdentifierEditorWritesOnlyTheIdentifier) {
    CWindowValueDialogs dialogs(nullptr);
    CObjectIdEditor editor;
    PELORIX_OBJECT_ID id{0, 1};
    auto contents = editor.CreateContents(0, &id);
    WhenOpen([](QDialog& dialog) {
        auto& reference = static_cast<CInputObjectRefDlg&>(dialog);
        reference.Type()->setEditText("130");
        reference.Instance()->setText("77");
        dialog.accept();
    });
    ASSERT_TRUE(editor.Edit(dialogs, *contents));
    // The dialog works on a whole reference, but the editor's buffer must keep the size of a bare
    // identifier. A wrong size ends the test before the buffer is read.
    ASSERT_EQ(plxtest::copy(contents->BufferSize), sizeof(PELORIX_OBJECT_ID));
    EXPECT_EQ(static_cast<PELORIX_OBJECT_ID*>(contents->Buffer)->Type, 130u);
    EXPECT_EQ(static_cast<PELORIX_OBJECT_ID*>(contents->Buffer)->InstNum, 77u);
}

} // namespace

namespace {

// The widgets that take the focus by tab, in the dialog's order from first
// round the whole cycle.
std::vector<QWidget*> TabCycle(QWidget* first) {
    // The first widget goes in without a check. The focus chain is a ring, so the walk ends when
    // it comes back to it.
    std::vector<QWidget*> cycle{first};
    for (QWidget* next = first->nextInFocusChain(); next != first; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) != 0 && next->isVisible())
            cycle.push_back(next);
    return cycle;
}

TEST(InputDialogsWidget, TabGoesThroughTheFieldsThenOkAndCancel) {
    plxprompt::ScriptedMessageBox errors;
    PELORIX_DEV_OBJ_PROP_REFERENCE value{};
    CInputObjectRefDlg dialog("value", value, true, true, errors);
    // TabCycle skips widgets that are not visible, so the dialog must be shown before the chain is
    // taken.
    dialog.show();
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    const std::vector<QWidget*> chain = TabCycle(dialog.Device());
    auto at = [&chain](QWidget* widget) {
        // A widget missing from the chain gets chain.size() as its place. It then fails as the
        // left side of the next comparison, or, for Cancel, in the check for the last place.
        return std::find(chain.begin(), chain.end(), widget) - chain.begin();
    };
    QWidget* const ordered[] = {dialog.Device(),
                                dialog.Type(),
                                dialog.Instance(),
                                dialog.Property(),
                                dialog.Index(),
                                box->button(QDialogButtonBox::Ok),
                                box->button(QDialogButtonBox::Cancel)};
    // Only the order is compared, so other widgets may stand between two fields.
    for (size_t step = 1; step < std::size(ordered); ++step)
        EXPECT_LT(at(ordered[step - 1]), at(ordered[step])) << step;
    // Cancel closes the cycle, so one more Tab leads back to the device field.
    EXPECT_EQ(at(box->button(QDialogButtonBox::Cancel)), static_cast<long>(chain.size()) - 1);
    // The dialog opens on its first field, not on OK.
    EXPECT_EQ(dialog.focusWidget(), dialog.Device());
}

} // namespace
