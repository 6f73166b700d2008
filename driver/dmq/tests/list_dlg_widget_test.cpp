// The list dialog's widgets on the offscreen platform: rows, the buttons'
// states and moves, and a picture of the dialog in the build folder.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>

#include "ListDlg.h"
#include "ListEditor.h"
#include "TypeEditors.h"
#include "qt_offscreen.h"
#include "scripted_dialogs.h"

namespace {

constexpr PELORIX_OBJECT_TYPE kSchedule = 17;
constexpr PELORIX_PROPERTY_ID kWeeklySchedule = 123;

TEST(ListDlgWidget, WeeklyScheduleHasSevenRowsAndNoAddOrDelete) {
    ScriptedDialogs dialogs;
    auto editor = CreateValueEditor(kSchedule, kWeeklySchedule);
    auto* list = dynamic_cast<CListEditor*>(editor.get());
    ASSERT_NE(list, nullptr);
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

    QTest::mouseClick(dialog.DownButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.List()->topLevelItem(0)->text(0), "2");
    EXPECT_EQ(dialog.List()->topLevelItem(1)->text(0), "1");
    EXPECT_EQ(rules.Selected(), 1);

    QTest::mouseClick(dialog.DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.List()->topLevelItem(1)->text(0), "3");

    dialog.List()->clearSelection();
    EXPECT_FALSE(dialog.EditButton()->isEnabled());
    EXPECT_FALSE(dialog.UpButton()->isEnabled());
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
}

} // namespace
