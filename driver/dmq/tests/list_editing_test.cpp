// Editing list and array properties through the list dialog's rules, with
// the input dialogs scripted.
#include <gtest/gtest.h>

#include "ListDialogRules.h"
#include "ListEditor.h"
#include "TypeEditors.h"
#include "plx_packed.h"
#include "scripted_dialogs.h"

namespace {

// Runs the list rules without any widgets. An editor's Edit calls the dialogs.list callback with
// the rules it built, and the callback plays the user: it adds, moves or deletes rows and returns
// true for OK or false for Cancel. Element dialogs opened by Add and EditSelected take their
// answers from dialogs.values, first in, first out, and count as cancelled once that queue is
// empty. After OK the rows come back as one array in the contents.
constexpr PELORIX_OBJECT_TYPE kSchedule = 17;
constexpr PELORIX_OBJECT_TYPE kNotificationClass = 15;
constexpr PELORIX_PROPERTY_ID kWeeklySchedule = 123;
constexpr PELORIX_PROPERTY_ID kRecipientList = 102;
constexpr PELORIX_OBJECT_TYPE kMultiStateInput = 13;
constexpr PELORIX_PROPERTY_ID kStateText = 110;

PELORIX_DESTINATION Destination(DWORD process) {
    // The process number also serves as the second part of the device reference, so two
    // destinations made here differ in both places; the other fields stay zero.
    PELORIX_DESTINATION destination{};
    destination.ProcessID = process;
    destination.Recipient.Device = {8, process};
    return destination;
}

TEST(ListDialogRules, WeeklyScheduleShowsSevenFixedRows) {
    ScriptedDialogs dialogs;
    auto editor = CreateValueEditor(kSchedule, kWeeklySchedule);
    ASSERT_TRUE(editor);
    CPropertyContents contents;
    // The expectations on the rules run inside the callback. If Edit never called it they would be
    // skipped silently, which this flag rules out.
    bool sawRules = false;
    dialogs.list = [&](CListDialogRules& rules) {
        sawRules = true;
        EXPECT_EQ(rules.RowCount(), 7u);
        EXPECT_FALSE(rules.CanAdd());
        EXPECT_FALSE(rules.CanDelete());
        EXPECT_TRUE(rules.CanEdit());
        EXPECT_EQ(rules.Selected(), 0);
        EXPECT_FALSE(rules.DeleteSelected());
        EXPECT_FALSE(rules.Add(dialogs));
        EXPECT_FALSE(rules.MoveUp());
        return true;
    };
    // The property starts without a value, yet the fixed count still yields seven rows, and
    // confirming them untouched produces seven records in one buffer.
    contents.Type = PELORIX_DT_NULL;
    ASSERT_TRUE(editor->Edit(dialogs, contents));
    EXPECT_TRUE(sawRules);
    EXPECT_EQ(dialogs.captions.at(0), "Input list of " + editor->GetDataTypeName());
    EXPECT_EQ(dialogs.labels.at(0), "value");
    EXPECT_EQ(contents.Type, PELORIX_DT_DAILY_SCHEDULE);
    EXPECT_EQ(contents.ElementsNum, 7);
    EXPECT_EQ(contents.BufferSize, 7 * sizeof(PELORIX_DAILY_SCHEDULE));
}

TEST(ListDialogRules, EmptyListOfATypeOpensWithoutRows) {
    ScriptedDialogs dialogs;
    auto editor = CreateValueEditor(kMultiStateInput, kStateText);
    CPropertyContents contents;
    // Unlike a null type, this is a list that exists but holds nothing: no row, selection -1, and
    // Edit unavailable while Add works.
    contents.Type = PELORIX_DT_STRING;
    contents.ElementsNum = 0;
    dialogs.list = [](CListDialogRules& rules) {
        EXPECT_EQ(rules.RowCount(), 0u);
        EXPECT_EQ(rules.Selected(), -1);
        EXPECT_FALSE(rules.CanEdit());
        EXPECT_TRUE(rules.CanAdd());
        return false;
    };
    // The callback returned false, so Edit reports a cancel and the contents keep their type.
    EXPECT_FALSE(editor->Edit(dialogs, contents));
    EXPECT_EQ(contents.Type, PELORIX_DT_STRING);
}

TEST(ListDialogRules, RecipientListAddMoveAndConfirm) {
    ScriptedDialogs dialogs;
    auto editor = CreateValueEditor(kNotificationClass, kRecipientList);
    ASSERT_TRUE(editor);
    dialogs.values.push_back(ScriptedDialogs::Confirm(Destination(1)));
    dialogs.values.push_back(ScriptedDialogs::Confirm(Destination(2)));
    dialogs.list = [&dialogs](CListDialogRules& rules) {
        EXPECT_TRUE(rules.Add(dialogs));
        EXPECT_TRUE(rules.Add(dialogs));
        EXPECT_FALSE(rules.Add(dialogs)); // the dialog is cancelled: nothing added
        EXPECT_EQ(rules.RowCount(), 2u);
        // The rows are 1, 2 at this point. Moving row 1 up gives 2, 1 with the selection on row 0,
        // where a further MoveUp has nowhere to go; the buffer checked below has the same order.
        rules.Select(1);
        EXPECT_TRUE(rules.MoveUp());
        EXPECT_EQ(rules.Selected(), 0);
        EXPECT_FALSE(rules.MoveUp());
        return true;
    };
    CPropertyContents contents;
    contents.Type = PELORIX_DT_NULL;
    ASSERT_TRUE(editor->Edit(dialogs, contents));
    EXPECT_EQ(contents.Type, PELORIX_DT_DESTINATION);
    ASSERT_EQ(contents.ElementsNum, 2);
    ASSERT_EQ(contents.BufferSize, 2 * sizeof(PELORIX_DESTINATION));
    const auto* values = static_cast<const PELORIX_DESTINATION*>(contents.Buffer);
    EXPECT_EQ(values[0].ProcessID, 2u);
    EXPECT_EQ(plxtest::copy(values[1].ProcessID), 1u);
    // Three dialogs were opened although two values were added: the cancelled one is recorded as
    // well.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(dialogs.dialogs.at(i), ValueDialog::Destination);
    EXPECT_EQ(dialogs.labels.at(1), "value");
}

TEST(ListDialogRules, DeleteSelectsTheRowNowAtThatIndex) {
    ScriptedDialogs dialogs;
    CUnsignedEditor number;
    ElementList elements;
    for (uint32_t value : {5u, 6u, 7u})
        elements.push_back(number.CreateContents(0, &value));
    CListDialogRules rules(number, 0, "value", std::move(elements));
    // Deleting 6 from 5, 6, 7 leaves 7 at index 1, still selected. Deleting 7 leaves index 1 past
    // the end, and the selection becomes -1 instead of falling back to row 0, so the third delete
    // is refused with 5 still in the list.
    rules.Select(1);
    EXPECT_TRUE(rules.DeleteSelected());
    EXPECT_EQ(rules.Selected(), 1);
    EXPECT_EQ(rules.RowText(1), "7");
    EXPECT_TRUE(rules.DeleteSelected());
    EXPECT_EQ(rules.Selected(), -1);
    EXPECT_FALSE(rules.DeleteSelected());
    EXPECT_EQ(rules.TakeElements().size(), 1u);
}

TEST(ListDialogRules, EditReplacesTheSelectedValue) {
    ScriptedDialogs dialogs;
    CUnsignedEditor number;
    ElementList elements;
    const uint32_t five = 5;
    elements.push_back(number.CreateContents(0, &five));
    CListDialogRules rules(number, 0, "value", std::move(elements));
    dialogs.values.push_back(ScriptedDialogs::Confirm(uint32_t{42}));
    EXPECT_TRUE(rules.EditSelected(dialogs));
    EXPECT_EQ(rules.RowText(0), "42");
}

TEST(NestedLists, TimeValueListIsOwnedByItsStorage) {
    ScriptedDialogs dialogs;
    PELORIX_TIME_VALUE entry{};
    uint32_t value = 7;
    entry.Time = {6, 30, 0, 0};
    entry.Value = {PELORIX_DT_UNSIGNED, &value, sizeof value, 1};
    PELORIX_TIME_VALUE added{};
    added.Time = {18, 0, 0, 0};
    uint32_t other = 9;
    added.Value = {PELORIX_DT_UNSIGNED, &other, sizeof other, 1};
    dialogs.values.push_back(ScriptedDialogs::Confirm(added));
    dialogs.list = [&dialogs](CListDialogRules& rules) { return rules.Add(dialogs); };

    // Both entries and count go in and come out: they describe the caller's single entry before
    // the call and the array inside storage after it, so storage has to live as long as entries is
    // used.
    PELORIX_TIME_VALUE* entries = &entry;
    WORD count = 1;
    CPropertyContents storage;
    ASSERT_TRUE(EditTimeValueList(dialogs, entries, count, storage));
    // Clearing the locals that the two values pointed to shows that the result has its own copies:
    // 7 and 9 are still read back below.
    value = other = 0;
    ASSERT_EQ(count, 2);
    EXPECT_EQ(entries, plxtest::copy(storage.Buffer));
    EXPECT_EQ(entries[0].Time.Hour, 6);
    EXPECT_EQ(*static_cast<const uint32_t*>(entries[0].Value.Buffer), 7u);
    EXPECT_EQ(*static_cast<const uint32_t*>(entries[1].Value.Buffer), 9u);
}

} // namespace
