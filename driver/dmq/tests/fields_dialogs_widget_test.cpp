// The dialogs built from field rows, on the offscreen platform: rows that
// refresh after their field dialog, the real dialogs a row and a button open,
// the refusals without a message, the time-value's copy, the bit-string list,
// and a picture of each dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>

#include "FieldsDlg.h"
#include "ListDlg.h"
#include "dialog_picture.h"
#include "plx_packed.h"
#include "plx_prompt_doubles.h"
#include "plx_qt_events.h"
#include "qt_offscreen.h"
#include "scripted_dialogs.h"

namespace {

// Drives the field dialogs through their widgets and checks what reaches the caller's record. Each
// test builds a dialog over a record, clicks or sets its controls, and reads the record before or
// after accept. A dialog opened from a row or button is answered either by ScriptedDialogs, which
// takes queued answers in its place, or by answer_modals, which works the real window. Both must
// be set up before the click, because the click does not return until the nested dialog is done.
// Where accept is refused, the tests check that the dialog stays open and no message was asked.
constexpr PELORIX_PROPERTY_ID kEventEnable = 35;

TEST(FieldsDialogsWidget, RowRefreshesAfterItsDialog) {
    plxprompt::ScriptedMessageBox errors;
    ScriptedDialogs dialogs;
    PELORIX_DESTINATION destination{};
    destination.ProcessID = 7;
    CInputDestinationDlg dialog("recipient-list", destination, errors, nullptr);
    Picture(dialog, "input_destination");
    EXPECT_EQ(dialog.windowTitle(), "Input destination");
    // The ampersand is Qt's mark for the shortcut letter and is part of the text returned.
    EXPECT_EQ(dialog.Row(4)->Caption()->text(), "&Process ID");
    EXPECT_EQ(dialog.Row(4)->Text()->text(), "7");
    EXPECT_TRUE(dialog.Row(4)->Text()->isReadOnly());
    dialogs.values.push_back(ScriptedDialogs::Confirm(DWORD{42}));
    dialog.Row(4)->Button()->click();
    EXPECT_EQ(dialog.Row(4)->Text()->text(), "42");
    // The row already shows 42 while the caller's record still holds 7; accept below carries the
    // new value over. copy() passes the field by value, as EXPECT_EQ takes references and a packed
    // field cannot be bound to one.
    EXPECT_EQ(plxtest::copy(destination.ProcessID), 7u);
    dialog.accept();
    EXPECT_EQ(plxtest::copy(destination.ProcessID), 42u);
}

// With no stand-in, the "..." of a row opens the real input dialog over the
// fields dialog; what the user enters there shows in the row and reaches
// the caller's value on OK.
TEST(FieldsDialogsWidget, ARowOpensTheRealDialogAndKeepsTheAnswer) {
    plxprompt::ScriptedMessageBox errors;
    PELORIX_DESTINATION destination{};
    destination.ProcessID = 7;
    CInputDestinationDlg dialog("recipient-list", destination, errors, nullptr);
    dialog.show();
    QWidget* openedOver = nullptr;
    // Kept in a named variable so that it lives through the click below.
    const auto answering = plxtest::answer_modals(
        [&](QWidget& modal) {
            auto* number = dynamic_cast<CInputUnsignedDlg*>(&modal);
            // Inside the lambda this assertion leaves only the lambda. The test goes on, and the
            // checks after the click fail in turn.
            ASSERT_NE(number, nullptr) << modal.windowTitle().toStdString();
            // Noted while the dialog is open, since it may no longer exist once the click returns.
            openedOver = number->parentWidget();
            number->Spin()->SetText("77");
            number->accept();
        },
        std::chrono::seconds(10));
    dialog.Row(4)->Button()->click();
    EXPECT_EQ(openedOver, &dialog);
    EXPECT_EQ(dialog.Row(4)->Text()->text(), "77");
    dialog.accept();
    EXPECT_EQ(plxtest::copy(destination.ProcessID), 77u);
}

// With no stand-in, a button of the dialog opens the real list dialog, whose
// Add opens the element's real dialog in turn; the list the user confirms
// becomes the caller's on OK.
TEST(FieldsDialogsWidget, AButtonOpensTheRealListDialogAndKeepsTheList) {
    plxprompt::ScriptedMessageBox errors;
    PELORIX_SPECIAL_EVENT event{};
    // Without a priority the dialog would refuse OK, as
    // SpecialEventWithoutPriorityStaysOpenSilently shows.
    event.Priority = 3;
    // Receives the storage behind event.Entries on OK, so it must live as long as the event's list
    // is used.
    dmq::input::Parts parts;
    CInputSpecialEventDlg dialog("exception-schedule", event, parts, errors);
    dialog.show();
    std::vector<std::string> opened;
    // The answerer can meet the list dialog more than once. The first time it presses Add and sets
    // this flag; later it confirms, but only when the new element is in the list.
    bool added = false;
    const auto answering = plxtest::answer_modals(
        [&](QWidget& modal) {
            if (auto* list = dynamic_cast<CListDlg*>(&modal)) {
                if (!added) {
                    added = true;
                    opened.push_back("list");
                    // Queued: the element's dialog opens from the list dialog's
                    // own loop, where this answerer reaches it.
                    QMetaObject::invokeMethod(list->AddButton(), &QPushButton::click,
                                              Qt::QueuedConnection);
                } else if (list->List()->topLevelItemCount() == 1) {
                    list->accept();
                }
            } else if (auto* entry = dynamic_cast<CInputTimeValueDlg*>(&modal)) {
                opened.push_back("time-value");
                entry->accept();
            }
        },
        std::chrono::seconds(10));
    dialog.Action(0)->click();
    // The order shows that the element's dialog was opened from the list dialog, and the single
    // entry that it was answered once.
    EXPECT_EQ(opened, (std::vector<std::string>{"list", "time-value"}));
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(plxtest::copy(event.Count), 1);
    EXPECT_NE(plxtest::copy(event.Entries), nullptr);
    EXPECT_FALSE(parts.empty()) << "the list is kept for the caller";
}

TEST(FieldsDialogsWidget, SetpointReferenceButtonFollowsPresent) {
    plxprompt::ScriptedMessageBox errors;
    PELORIX_SETPOINT_REF reference{};
    reference.Property = {{2, 5}, 85, -1};
    CInputSetpointRefDlg dialog("setpoint-reference", reference, errors, nullptr);
    Picture(dialog, "input_setpoint_reference");
    EXPECT_FALSE(dialog.Check(0)->isChecked());
    // The reference is shown even while Present is 0; only its button is disabled.
    EXPECT_FALSE(dialog.Row(0)->Text()->text().isEmpty());
    EXPECT_FALSE(dialog.Row(0)->Button()->isEnabled());
    dialog.Check(0)->setChecked(true);
    EXPECT_TRUE(dialog.Row(0)->Button()->isEnabled());
    dialog.accept();
    EXPECT_EQ(plxtest::copy(reference.Present), 1);
}

TEST(FieldsDialogsWidget, SpecialEventWithoutPriorityStaysOpenSilently) {
    plxprompt::ScriptedMessageBox errors;
    PELORIX_SPECIAL_EVENT event{};
    event.CalEntry.Date = {0xFFFF, 0, 0xFF, 0};
    dmq::input::Parts parts;
    CInputSpecialEventDlg dialog("exception-schedule", event, parts, errors);
    // Nothing else in this test shows the dialog, so the isVisible check below relies on this call
    // having done so.
    Picture(dialog, "input_special_event");
    // The choice's index is the priority minus one: 0 gives -1, no selection, and index 9 further
    // down gives priority 10.
    EXPECT_EQ(dialog.Choice(1)->currentIndex(), -1);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(errors.asked().empty());
    // With no message shown, the focus on the missing choice is the user's only hint.
    EXPECT_EQ(dialog.focusWidget(), dialog.Choice(1));
    EXPECT_EQ(dialog.Action(0)->text(), "Edit time-value list...");
    dialog.Choice(1)->setCurrentIndex(9);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
    // the test emits it itself.
    emit dialog.Choice(1)->activated(9);
    dialog.accept();
    EXPECT_EQ(plxtest::copy(event.Priority), 10);
}

TEST(FieldsDialogsWidget, PrescaleEmptyFieldStaysOpenSilently) {
    plxprompt::ScriptedMessageBox errors;
    PELORIX_PRESCALE prescale{2, 3};
    CInputPrescaleDlg dialog("prescale", prescale, errors);
    Picture(dialog, "input_prescale");
    dialog.Multiplier()->SetText("");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    dialog.ModuloDivide()->SetText("");
    dialog.Multiplier()->SetText("5");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(errors.asked().empty());
    // The multiplier field held a valid 5 at the second attempt, yet the record still has 2: a
    // refused OK stores neither field.
    EXPECT_EQ(plxtest::copy(prescale.Multiplier), 2u);
    dialog.ModuloDivide()->SetText("9");
    dialog.accept();
    EXPECT_EQ(plxtest::copy(prescale.Multiplier), 5u);
    EXPECT_EQ(plxtest::copy(prescale.ModuloDivide), 9u);
}

TEST(FieldsDialogsWidget, TimeValueChangesTheCallersValueOnlyOnOk) {
    plxprompt::ScriptedMessageBox errors;
    ScriptedDialogs dialogs;
    CPropertyContents original;
    original.Type = PELORIX_DT_UNSIGNED;
    original.ElementsNum = 1;
    const DWORD five = 5;
    original.Assign(sizeof five, &five);
    // Copies the buffer pointer, not the bytes, so value and original share one buffer. The dialog
    // must therefore edit a copy of its own, or the 9 written below would show up in original.
    PELORIX_TIME_VALUE value{{8, 0, 0, 0}, original};
    // Writes into the existing buffer in place, which would expose a buffer shared with the
    // caller. It assumes room for a DWORD.
    const auto answer = [](ValueDialogRequest& request) {
        auto& contents = *static_cast<CPropertyContents*>(request.value);
        const DWORD nine = 9;
        std::memcpy(contents.Buffer, &nine, sizeof nine);
        return true;
    };
    dmq::input::Parts parts;
    {
        CInputTimeValueDlg dialog("time-value", value, parts, errors);
        dialogs.values.push_back(answer);
        dialog.Row(1)->Button()->click();
        EXPECT_EQ(dialog.Row(1)->Text()->text(), "9");
        // The row showed 9, but after a reject the caller keeps the same buffer with 5 in it, and
        // parts stays empty.
        dialog.reject();
    }
    EXPECT_EQ(plxtest::copy(value.Value.Buffer), plxtest::copy(original.Buffer));
    EXPECT_EQ(*static_cast<DWORD*>(original.Buffer), 5u);
    EXPECT_TRUE(parts.empty());

    CInputTimeValueDlg dialog("time-value", value, parts, errors);
    Picture(dialog, "input_time_value");
    EXPECT_EQ(dialog.focusWidget(), dialog.Row(0)->Button());
    // Left over from the click in the first dialog; the second has not opened anything yet.
    EXPECT_EQ(dialogs.labels.back(), "value");
    // Queued again, because the first dialog's click used up the earlier answer.
    dialogs.values.push_back(answer);
    dialog.Row(1)->Button()->click();
    dialog.accept();
    // OK gives the value a new buffer holding 9, and original keeps 5 in the old one. The single
    // entry in parts keeps the new buffer alive, so parts must outlive the use of value.
    EXPECT_NE(plxtest::copy(value.Value.Buffer), plxtest::copy(original.Buffer));
    EXPECT_EQ(*static_cast<DWORD*>(value.Value.Buffer), 9u);
    EXPECT_EQ(*static_cast<DWORD*>(original.Buffer), 5u);
    EXPECT_EQ(parts.size(), 1u);
}

TEST(FieldsDialogsWidget, BitStringListAndLength) {
    plxprompt::ScriptedMessageBox errors;
    PELORIX_BIT_STRING bits{};
    CInputBitStringDlg named("event-enable", bits, kEventEnable, errors);
    Picture(named, "input_bit_string");
    // A property with named bits fixes the length: three names, three rows, and the length choice
    // is disabled.
    EXPECT_EQ(named.List()->topLevelItemCount(), 3);
    EXPECT_FALSE(named.Length()->isEnabled());
    EXPECT_EQ(named.List()->headerItem()->text(0), "Name");

    CInputBitStringDlg free("value", bits, CValueEditor::kNoProperty, errors);
    EXPECT_TRUE(free.Length()->isEnabled());
    // The index is the bit count minus one, so 11 gives 12 rows and, after OK, a BitCount of 12.
    free.Length()->setCurrentIndex(11);
    emit free.Length()->activated(11);
    ASSERT_EQ(free.List()->topLevelItemCount(), 12);
    free.List()->topLevelItem(2)->setCheckState(0, Qt::Checked);
    free.accept();
    EXPECT_EQ(plxtest::copy(bits.BitCount), 12u);
    // Bits are stored from the top of the byte down: row 2 is 0x80 >> 2, which is 0x20.
    EXPECT_EQ(bits.Bits[0], 0x20);
}

// None of these dialogs is confirmed, so the records keep their starting values and can be shared,
// as parameters is by the first two. Each picture needs a name of its own.
TEST(FieldsDialogsWidget, PicturesOfTheChoiceDialogs) {
    plxprompt::ScriptedMessageBox errors;
    dmq::input::Parts parts;
    PELORIX_EVENT_PARAMETER2 parameters{};
    parameters.Tag = PELORIX_EVENT_FLOATING_LIMIT;
    parameters.FloatingLimit.Setpoint.Index = -1;
    CInputEventParameterDlg event("event-parameters", parameters, parts, errors);
    EXPECT_EQ(event.Choice(0)->currentText(), "floating-limit");
    Picture(event, "input_event_parameter");
    CInputEpFloatingLimitDlg floating("parameter", parameters, parts, errors);
    EXPECT_EQ(floating.windowTitle(), "Input ep-floating-limit");
    Picture(floating, "input_ep_floating_limit");
    PELORIX_EVENT_PARAMETER2 cov{};
    cov.Tag = PELORIX_EVENT_CHANGE_OF_VALUE;
    CInputEpChangeOfValueDlg change("parameter", cov, parts, errors);
    Picture(change, "input_ep_change_of_value");

    PELORIX_CALENDAR_ENTRY entry{};
    entry.Date = {2024, 5, 1, 0};
    CInputCalendarEntryDlg calendar("date-list", entry, errors, nullptr);
    Picture(calendar, "input_calendar_entry");
    PELORIX_WEEK_N_DAY week{0, 0xFFFFFFFF, 0};
    CInputWeekNDayDlg weekDialog("week-n-day", week, errors, nullptr);
    Picture(weekDialog, "input_week_n_day");
    PELORIX_DATE_RANGE range{{2024, 1, 1, 0}, {2024, 12, 31, 0}};
    CInputDateRangeDlg rangeDialog("effective-period", range, errors, nullptr);
    Picture(rangeDialog, "input_date_range");
    // The tag selects the choice shown: 10 is "units" here.
    PELORIX_PROP_STATES state{10, {}};
    CInputPropertyStateDlg stateDialog("value", state, errors, nullptr);
    EXPECT_EQ(stateDialog.Choice(0)->currentText(), "units");
    Picture(stateDialog, "input_property_state");
    CPropertyContents any;
    any.Type = PELORIX_DT_BOOLEAN;
    any.ElementsNum = 1;
    any.Assign(1, nullptr);
    CInputAnyPrimitiveDlg anyDialog("value", any, errors);
    Picture(anyDialog, "input_any_primitive");
    PELORIX_RECIPIENT recipient{};
    recipient.Device = {8, 12};
    CInputRecipientDlg recipientDialog("recipient", recipient, errors, nullptr);
    Picture(recipientDialog, "input_recipient");
    PELORIX_SCALE scale{};
    scale.Type = PELORIX_SCALE_FLOAT;
    scale.FloatScale = 0.5;
    CInputScaleDlg scaleDialog("scale", scale, errors, nullptr);
    Picture(scaleDialog, "input_scale");
}

} // namespace
