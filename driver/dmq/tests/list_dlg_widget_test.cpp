// The list dialog's widgets on the offscreen platform: rows, the buttons'
// states and moves, the real element dialogs Add and Edit open, and a
// picture of the dialog in the build folder.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <cstdlib>

#include "InputDialogs.h"
#include "ListDlg.h"
#include "ListEditor.h"
#include "TypeEditors.h"
#include "plx_qt_events.h"
#include "qt_offscreen.h"
#include "scripted_dialogs.h"

namespace {

// Checks that clicking the list dialog's buttons changes the rows held by CListDialogRules and
// that the tree follows. The rules are shared with the dialog by reference: a test reads the
// selection from them after a click, or sets it before one. Where a ScriptedDialogs exists, its
// queued values answer the element dialogs; where none does, the real dialog opens and the handler
// given to answer_modals must fill it in while the click is still running.
constexpr PELORIX_OBJECT_TYPE kSchedule = 17;
constexpr PELORIX_PROPERTY_ID kWeeklySchedule = 123;

TEST(ListDlgWidget, WeeklyScheduleHasSevenRowsAndNoAddOrDelete) {
    ScriptedDialogs dialogs;
    auto editor = CreateValueEditor(kSchedule, kWeeklySchedule);
    auto* list = dynamic_cast<CListEditor*>(editor.get());
    ASSERT_NE(list, nullptr);
    // No elements are passed in, so the seven rows come from the fixed count alone; that fixed
    // size is also why Add and Delete stay disabled.
    CListDialogRules rules(list->ElementEditor(), list->FixedCount(), list->GetName(), {});
    CListDlg dialog(rules);
    EXPECT_EQ(dialog.windowTitle().toStdString(), rules.Caption());
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 7);
    EXPECT_FALSE(dialog.AddButton()->isEnabled());
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
    EXPECT_TRUE(dialog.EditButton()->isEnabled());
    EXPECT_EQ(dialog.List()->headerItem()->text(0), "#");

    dialog.show();
    const char* folder = std::getenv("PLX_BUILD_DIR");
    dialog.grab().save(QString(folder != nullptr ? folder : ".") + "/list_dialog.png");
}

// With no stand-in, Add and Edit open the element's real dialog over the
// list dialog, and the rows take what the user entered.
TEST(ListDlgWidget, AddAndEditOpenTheRealElementDialog) {
    CUnsignedEditor number;
    ElementList elements;
    const uint32_t one = 1;
    elements.push_back(number.CreateContents(0, &one));
    CListDialogRules rules(number, 0, "value", std::move(elements));
    CListDlg dialog(rules);
    dialog.show();
    std::vector<QWidget*> parents;
    // The handler reads next by reference when a dialog opens, so changing it between the two
    // clicks gives each dialog its own answer.
    std::string next = "5";
    const auto answering = plxtest::answer_modals(
        [&](QWidget& modal) {
            auto* input = dynamic_cast<CInputUnsignedDlg*>(&modal);
            ASSERT_NE(input, nullptr) << modal.windowTitle().toStdString();
            parents.push_back(input->parentWidget());
            input->Spin()->SetText(next);
            input->accept();
        },
        std::chrono::seconds(10));
    // The click returns only after the modal dialog has closed, so the new row can be checked at
    // once.
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.List()->topLevelItem(1)->text(0), "5");
    next = "9";
    rules.Select(0);
    QTest::mouseClick(dialog.EditButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.List()->topLevelItem(0)->text(0), "9");
    EXPECT_EQ(parents, (std::vector<QWidget*>{&dialog, &dialog}));
}

TEST(ListDlgWidget, ButtonsAddMoveAndDelete) {
    ScriptedDialogs dialogs;
    CUnsignedEditor number;
    ElementList elements;
    for (uint32_t value : {1u, 2u})
        elements.push_back(number.CreateContents(0, &value));
    CListDialogRules rules(number, 0, "value", std::move(elements));
    CListDlg dialog(rules);
    dialog.show();
    EXPECT_TRUE(dialog.AddButton()->isEnabled());
    EXPECT_TRUE(dialog.DeleteButton()->isEnabled());

    dialogs.values.push_back(ScriptedDialogs::Confirm(uint32_t{3}));
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.List()->topLevelItem(2)->text(0), "3");

    // Add left row 0 selected, so Down turns 1, 2, 3 into 2, 1, 3 and the selection follows the
    // value 1 to row 1. Delete then removes that 1 and leaves 2, 3.
    QTest::mouseClick(dialog.DownButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.List()->topLevelItem(0)->text(0), "2");
    EXPECT_EQ(dialog.List()->topLevelItem(1)->text(0), "1");
    EXPECT_EQ(rules.Selected(), 1);

    QTest::mouseClick(dialog.DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.List()->topLevelItem(1)->text(0), "3");

    // With no row selected, the buttons that act on a row go gray.
    dialog.List()->clearSelection();
    EXPECT_FALSE(dialog.EditButton()->isEnabled());
    EXPECT_FALSE(dialog.UpButton()->isEnabled());
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
}

} // namespace
