// The alarm rules page on the offscreen platform: the rules of AlarmRules
// over a double of the driver's object tree, the select-object and alarm
// definition dialogs run by the test, and the rules file rewritten beside.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <sys/stat.h>
#include <utime.h>

#include "AlarmDialogIds.h"
#include "AlarmPages.h"
#include "ControlName.h"
#include "SelectObjectDlg.h"
#include "alarm_host_fixture.h"
#include "dialog_picture.h"
#include "fake_browser_client.h"
#include "plxenums.h"

namespace {

// Drives one rules page directly through its buttons, handlers and timer slot, and checks the rows
// against the global AlarmRules. A test usually inserts rules first, and the first call to Page(),
// List() or Column() then builds and shows the page over them. Dialogs take their answers from
// steps_ in order, and titles_ records which ones were opened. Changes from outside are played by
// RewriteFile followed by OnTimer, so no test waits for the poll. The objects are named here in
// key order, by device first, which is the order a refilled list shows.
const CDevObjRef kReturnWater(1001, PLX_OBJ_ANALOG_INPUT, 3);
const CDevObjRef kFirstFloor(1001, PLX_OBJ_BINARY_VALUE, 7);
const CDevObjRef kSupplyFan(5001, PLX_OBJ_ANALOG_OUTPUT, 1);
const CDevObjRef kNameless(5001, PLX_OBJ_ANALOG_VALUE, 12);

CAlarmDef Family(const char* family) {
    CAlarmDef def;
    def.family = family;
    return def;
}

class AlarmRulesPageTest : public AlarmHostFixture {
protected:
    void SetUp() override {
        AlarmHostFixture::SetUp();
        client_->deviceNames = {{1001, "Boiler"}, {5001, "Air handler"}};
        client_->objectNames = {{{1001, PLX_OBJ_ANALOG_INPUT, 3}, "Return water"},
                                {{1001, PLX_OBJ_BINARY_VALUE, 7}, "1st floor"},
                                {{5001, PLX_OBJ_ANALOG_OUTPUT, 1}, "Supply fan"}};
        // Loading a file that does not exist succeeds and leaves no rules, so each test starts
        // empty.
        ASSERT_TRUE(AlarmRules.Load(dir_.file("none.csv").c_str()));
        file_ = dir_.file("AlarmRules.csv");
    }
    void TearDown() override {
        // The page goes first, as it was built with the host client that the base TearDown
        // removes.
        page_.reset();
        AlarmRules.Load(dir_.file("none.csv").c_str());
        AlarmHostFixture::TearDown();
    }

    CAlarmRulesPage& Page() {
        // Built on first use, so rules inserted before that are already there when the page is
        // first shown. The page is given file_, which keeps its poll on the test's own folder.
        if (!page_) {
            page_ = std::make_unique<CAlarmRulesPage>(Services(), client_, nullptr, file_);
            page_->resize(520, 300);
            page_->show();
        }
        return *page_;
    }
    QTreeWidget& List() { return *Page().List(); }

    std::vector<std::string> Column(int column) {
        std::vector<std::string> texts;
        for (int i = 0; i < List().topLevelItemCount(); ++i)
            texts.push_back(List().topLevelItem(i)->text(column).toStdString());
        return texts;
    }
    void Select(int row) { List().setCurrentItem(List().topLevelItem(row)); }

    // The select-object dialog's step choosing a device and an object.
    static DialogStep Choose(const char* device, const char* object) {
        // Fits only as the step for the select-object dialog, because the cast is unchecked. The
        // device is set before the object text is looked up. A text that is not found gives index
        // -1, which clears the box and does not fail here.
        return Accept([device, object](QDialog& dialog) {
            auto& select = static_cast<CSelectObjectDlg&>(dialog);
            select.Devices()->setCurrentIndex(select.Devices()->findText(device));
            select.Objects()->setCurrentIndex(select.Objects()->findText(object));
        });
    }
    static DialogStep SetFamily(const char* family) {
        return Accept([family](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(ControlName(dmqctl::edit_alarm::kFamily))->setText(family);
        });
    }

    // Writes the rules file with a modification time later than the last
    // load, in whole seconds.
    void RewriteFile(const std::map<CDevObjRef, CAlarmDef>& rules) {
        // Filled and saved apart from AlarmRules, so the page's rules stay as they are until
        // OnTimer loads the file.
        CAlarmRules other;
        for (const auto& [key, def] : rules)
            other.Insert(key, def);
        ASSERT_TRUE(other.Save(file_.c_str()));
        struct utimbuf times {};
        // Counted from the recorded file time and not from the clock, so two rewrites within the
        // same second still each look newer.
        times.actime = times.modtime = AlarmRules.fileTime + 2;
        ASSERT_EQ(utime(file_.c_str(), &times), 0);
    }

    std::shared_ptr<FakeBrowserClient> client_ = std::make_shared<FakeBrowserClient>();
    std::string file_;
    std::unique_ptr<CAlarmRulesPage> page_;
};

TEST_F(AlarmRulesPageTest, AddedRuleShowsFirstUntilTheListIsRefilled) {
    AlarmRules.Insert(kReturnWater, Family("WATER"));
    AlarmRules.Insert(kSupplyFan, Family("FAN"));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1001", "5001"}));
    EXPECT_FALSE(Page().EditButton()->isEnabled());
    EXPECT_FALSE(Page().DeleteButton()->isEnabled());
    // One step for each dialog that OnAdd opens, in the order they appear: first the object, then
    // its definition.
    steps_ = {Choose("1001 - Boiler", "1st floor"), SetFamily("FLOOR")};
    Page().OnAdd();
    EXPECT_EQ(titles_, (std::vector<std::string>{"Select an object", "Alarm definition"}));
    // The new row is put on top although its key sorts between the other two; the check after
    // hiding and showing again finds it in second place.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"1st floor", "Return water", "Supply fan"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"FLOOR", "WATER", "FAN"}));
    EXPECT_EQ(List().currentItem(), List().topLevelItem(0));
    EXPECT_TRUE(Page().EditButton()->isEnabled());
    CAlarmDef stored;
    ASSERT_TRUE(AlarmRules.Search(kFirstFloor, stored));
    EXPECT_EQ(stored.family, "FLOOR");
    // The step sets only the family, so this value comes from the defaults of a new definition.
    EXPECT_EQ(stored.accessList, 1u);
    Picture(Page(), "alarm_rules_page");
    Page().hide();
    EXPECT_EQ(List().topLevelItemCount(), 0);
    Page().show();
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Return water", "1st floor", "Supply fan"}));
}

TEST_F(AlarmRulesPageTest, SecondRuleForAnObjectIsRefused) {
    AlarmRules.Insert(kSupplyFan, Family("FAN"));
    Page();
    // The second step must stay unused: the duplicate is refused right after the object is chosen,
    // so titles_ holds only the first dialog. The next assignment to steps_ discards it.
    steps_ = {Choose("5001 - Air handler", "Supply fan"), SetFamily("OTHER")};
    Page().OnAdd();
    ASSERT_EQ(boxes_->asked().size(), 1u);
    EXPECT_EQ(boxes_->asked()[0].text, "An alarm rule is already defined for this object");
    EXPECT_EQ(boxes_->asked()[0].caption, "Error");
    EXPECT_EQ(boxes_->asked()[0].icon, plxprompt::Icon::Stop);
    EXPECT_EQ(titles_, std::vector<std::string>{"Select an object"});
    EXPECT_EQ(Column(2), std::vector<std::string>{"FAN"});
    // A cancelled choice or definition adds nothing.
    steps_ = {Cancel()};
    Page().OnAdd();
    steps_ = {Choose("1001 - Boiler", "Return water"), Cancel()};
    Page().OnAdd();
    EXPECT_EQ(AlarmRules.Snapshot().size(), 1u);
    EXPECT_EQ(List().topLevelItemCount(), 1);
}

TEST_F(AlarmRulesPageTest, ObjectWithoutANameShowsTypeAndInstance) {
    AlarmRules.Insert(kNameless, Family("X"));
    const char* type = CBacGeneral::GetObjTypeString(PLX_OBJ_ANALOG_VALUE);
    // Checked before use, since building a std::string from a null pointer is undefined.
    ASSERT_NE(type, nullptr);
    ASSERT_STRNE(type, "");
    EXPECT_EQ(Column(1), std::vector<std::string>{std::string("(") + type + ",12)"});
    EXPECT_EQ(Column(0), std::vector<std::string>{"5001"});
}

TEST_F(AlarmRulesPageTest, EditByDoubleClickStoresAndRefreshesTheRow) {
    AlarmRules.Insert(kReturnWater, Family("WATER"));
    AlarmRules.Insert(kSupplyFan, Family("FAN"));
    Page();
    Page().OnEdit(); // nothing selected: nothing happens
    EXPECT_TRUE(titles_.empty());
    // Written out instead of using SetFamily, to check first that the dialog opens with the family
    // of the clicked row.
    steps_ = {Accept([](QDialog& dialog) {
        auto* family = dialog.findChild<QLineEdit*>(ControlName(dmqctl::edit_alarm::kFamily));
        EXPECT_EQ(family->text(), "FAN");
        family->setText("FAN_2");
    })};
    QTreeWidgetItem* row = List().topLevelItem(1);
    QRect rect = List().visualItemRect(row);
    // The events go to the viewport because item rectangles are in its coordinates. The single
    // title checked below shows that the click and double click together open just one dialog.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(titles_, std::vector<std::string>{"Alarm definition"});
    EXPECT_EQ(Column(2), (std::vector<std::string>{"WATER", "FAN_2"}));
    CAlarmDef stored;
    ASSERT_TRUE(AlarmRules.Search(kSupplyFan, stored));
    EXPECT_EQ(stored.family, "FAN_2");
    // "Annuler" changes nothing.
    steps_ = {SetFamily("NOT_STORED")};
    steps_.front() = Cancel();
    Page().OnEdit();
    ASSERT_TRUE(AlarmRules.Search(kSupplyFan, stored));
    EXPECT_EQ(stored.family, "FAN_2");
}

TEST_F(AlarmRulesPageTest, DeleteAsksNothingAndSelectsTheRowAtTheSameIndex) {
    AlarmRules.Insert(kReturnWater, Family("A"));
    AlarmRules.Insert(kFirstFloor, Family("B"));
    AlarmRules.Insert(kSupplyFan, Family("C"));
    Select(1);
    EXPECT_TRUE(Page().DeleteButton()->isEnabled());
    Page().DeleteButton()->click();
    EXPECT_TRUE(boxes_->asked().empty());
    EXPECT_EQ(Column(2), (std::vector<std::string>{"A", "C"}));
    // B was deleted at index 1, so C moved up into that place and is now selected.
    EXPECT_EQ(List().currentItem(), List().topLevelItem(1));
    // Search needs an object to write into even when nothing is found; this temporary lives until
    // the end of the statement.
    EXPECT_FALSE(AlarmRules.Search(kFirstFloor, *std::make_unique<CAlarmDef>()));
    // C is removed from index 1 and only row 0 remains, so no row takes over the selection and
    // both buttons go grey.
    Page().OnDelete();
    EXPECT_EQ(Column(2), std::vector<std::string>{"A"});
    EXPECT_TRUE(List().selectedItems().isEmpty());
    EXPECT_FALSE(Page().EditButton()->isEnabled());
    EXPECT_FALSE(Page().DeleteButton()->isEnabled());
}

TEST_F(AlarmRulesPageTest, NewerFileIsLoadedAndShown) {
    AlarmRules.Insert(kReturnWater, Family("OLD"));
    Page();
    Page().OnTimer(); // no file yet: nothing changes
    EXPECT_EQ(Column(2), std::vector<std::string>{"OLD"});
    RewriteFile({{kFirstFloor, Family("NEW1")}, {kSupplyFan, Family("NEW2")}});
    Page().OnTimer();
    EXPECT_EQ(Column(2), (std::vector<std::string>{"NEW1", "NEW2"}));
    // Loaded once: the same file again changes nothing.
    AlarmRules.Insert(kReturnWater, Family("MINE"));
    Page().OnTimer();
    // Two rules from the file plus the inserted one. A second load would have dropped MINE and
    // left two.
    EXPECT_EQ(AlarmRules.Snapshot().size(), 3u);
    // A hidden page is refilled when it is shown again.
    Page().hide();
    RewriteFile({{kNameless, Family("HIDDEN")}});
    // The list of a hidden page stays empty even though the poll runs; the rule appears only once
    // the page is shown.
    Page().OnTimer();
    EXPECT_EQ(List().topLevelItemCount(), 0);
    Page().show();
    EXPECT_EQ(Column(2), std::vector<std::string>{"HIDDEN"});
    EXPECT_EQ(Page().Timer()->interval(), 5000);
    EXPECT_TRUE(Page().Timer()->isActive());
}

// The poll may reload the rules while the definition dialog is open: the row
// it started from is gone then, and the edit still goes to its rule.
TEST_F(AlarmRulesPageTest, ReloadWhileEditingEditsTheRightRule) {
    AlarmRules.Insert(kReturnWater, Family("A"));
    AlarmRules.Insert(kSupplyFan, Family("B"));
    Select(1);
    // The edit starts at row 1, the supply fan. The reload inside the step puts the first floor at
    // row 1 and moves the fan to row 2, so an edit stored by row index would change F instead of
    // the fan's rule.
    steps_ = {Accept([this](QDialog& dialog) {
        RewriteFile(
            {{kReturnWater, Family("A2")}, {kFirstFloor, Family("F")}, {kSupplyFan, Family("B2")}});
        Page().OnTimer();
        EXPECT_EQ(List().topLevelItemCount(), 3);
        dialog.findChild<QLineEdit*>(ControlName(dmqctl::edit_alarm::kFamily))->setText("EDITED");
    })};
    Page().OnEdit();
    // The fan's rule ends as EDITED and not B2, because the dialog is accepted after the reload;
    // the other two keep the values from the file.
    EXPECT_EQ(Column(2), (std::vector<std::string>{"A2", "F", "EDITED"}));
    CAlarmDef stored;
    ASSERT_TRUE(AlarmRules.Search(kSupplyFan, stored));
    EXPECT_EQ(stored.family, "EDITED");
    // A row selected after the reload edits its own rule.
    Select(1);
    steps_ = {SetFamily("F2")};
    Page().OnEdit();
    ASSERT_TRUE(AlarmRules.Search(kFirstFloor, stored));
    EXPECT_EQ(stored.family, "F2");
    // A rule gone from the reloaded file is not edited back into it.
    Select(0);
    steps_ = {Accept([this](QDialog&) {
        RewriteFile({{kSupplyFan, Family("ONLY")}});
        Page().OnTimer();
    })};
    Page().OnEdit();
    EXPECT_EQ(Column(2), (std::vector<std::string>{"A2", "ONLY"}));
}

} // namespace
