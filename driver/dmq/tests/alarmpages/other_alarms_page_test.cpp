// The other alarms page on the offscreen platform: the ranges it writes into
// allPropPages. The routing of events by these ranges is shown by the
// plug-in's tests, which drive this page.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <cstring>

#include "AlarmDialogIds.h"
#include "AlarmPages.h"
#include "ControlName.h"
#include "alarm_host_fixture.h"
#include "dialog_picture.h"

namespace {

// Drives the page through its edits, list and handlers, then checks what arrived in
// allPropPages.otherAlarms.entries, the global vector that the page writes and the fixture resets
// around each test. Add fills the three edits and calls OnAdd, and the new row becomes the
// selected one, which OnEdit, OnRemove and OnMove then act on. Edits of the selected row reach its
// entry on Gather or when the page is destroyed. A removed entry stays in the vector without a
// row, so row and entry numbers can differ after a removal.
template <typename T> T Word(const BRX_ALERT_DEF_EXP& record, size_t offset) {
    T value;
    std::memcpy(&value, record.bytes + offset, sizeof value);
    return value;
}

class OtherAlarmsPageTest : public AlarmHostFixture {
protected:
    void SetUp() override {
        AlarmHostFixture::SetUp();
        allPropPages.otherAlarms = OtherAlarmSettings{};
    }
    void TearDown() override {
        // The page stores its edits when it is destroyed, so it goes while the entries behind its
        // rows still exist. Clearing the settings first would leave that last store without its
        // entry.
        page_.reset();
        allPropPages.otherAlarms = OtherAlarmSettings{};
        AlarmHostFixture::TearDown();
    }

    // Builds the page on first use, and again after page_.reset(), over whatever entries exist
    // then. List() comes through here too, so a test never touches a list without a page.
    COtherAlarmsPage& Page() {
        if (!page_) {
            page_ = std::make_unique<COtherAlarmsPage>(Services());
            page_->resize(520, 320);
            page_->show();
        }
        return *page_;
    }
    QTreeWidget& List() { return *Page().List(); }
    std::vector<OtherAlarmEntry>& Entries() { return allPropPages.otherAlarms.entries; }

    // Leaves the range selected before as it was, although the edits it overwrites were showing
    // that range: after "0", "255" and then "100", "200" the first row still reads 0.
    void Add(const char* from, const char* to, const char* mask = "*") {
        Page().FromEdit()->setText(from);
        Page().ToEdit()->setText(to);
        Page().MaskEdit()->setText(mask);
        Page().OnAdd();
    }
    std::vector<std::string> Column(int column) {
        std::vector<std::string> texts;
        for (int i = 0; i < List().topLevelItemCount(); ++i)
            texts.push_back(List().topLevelItem(i)->text(column).toStdString());
        return texts;
    }
    // Gives -1 when nothing is selected, so a lost selection fails the comparison instead of
    // reading an empty list.
    int SelectedRow() {
        auto selected = List().selectedItems();
        return selected.isEmpty() ? -1 : List().indexOfTopLevelItem(selected.front());
    }

    std::unique_ptr<COtherAlarmsPage> page_;
};

TEST_F(OtherAlarmsPageTest, RangesAddedWithTheStartingEdits) {
    EXPECT_EQ(Page().FromEdit()->text(), "0");
    EXPECT_EQ(Page().ToEdit()->text(), "255");
    EXPECT_EQ(Page().MaskEdit()->text(), "*");
    Add("0", "255");
    Add("100", "200");
    // A range of one priority is valid, and two ranges may start at the same number.
    Add("100", "100", "AHU*");
    ASSERT_EQ(Entries().size(), 3u);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"0", "100", "100"}));
    Picture(Page(), "other_alarms_page");
}

TEST_F(OtherAlarmsPageTest, NewRangeHasTheDefaultDefinition) {
    Add("7", "9", "Zone?");
    ASSERT_EQ(Entries().size(), 1u);
    const OtherAlarmEntry& entry = Entries()[0];
    EXPECT_EQ(entry.priorityFrom, 7u);
    EXPECT_EQ(entry.priorityTo, 9u);
    EXPECT_EQ(entry.nameMask, "Zone?");
    EXPECT_EQ(entry.removed, 0u);
    // Starts from all zero bytes and sets just the fields a new range fills, so the byte loop
    // below also catches a stray value in a field not named here.
    BRX_ALERT_DEF_EXP expected{};
    // Copies the seven characters without a terminator; the zeroed record supplies it.
    std::memcpy(expected.bytes + BRX_ADE_FAMILY, "BACNET_", 7);
    // The width of each constant decides how many bytes are copied: two for the attributes, four
    // for the access list and the targets.
    const uint16_t discard = 1;
    const uint32_t accessList = 1;
    const uint32_t eventSummary = 0x40000000;
    std::memcpy(expected.bytes + BRX_ADE_ATTRIBUTES, &discard, sizeof discard);
    std::memcpy(expected.bytes + BRX_ADE_ACCESS_LIST, &accessList, sizeof accessList);
    std::memcpy(expected.bytes + BRX_ADE_TARGETS, &eventSummary, sizeof eventSummary);
    expected.bytes[BRX_ADE_SYNTHESIZED] = 1;
    // Everything else is zero, the macro fields included.
    for (size_t i = 0; i < sizeof expected.bytes; ++i)
        ASSERT_EQ(entry.definition.bytes[i], expected.bytes[i]) << "byte " << i;
    EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(OtherAlarmsPageTest, RowsSortByTheTextOfTheirFirstColumn) {
    Add("20", "30");
    Add("100", "110");
    Add("3", "4");
    // Text order compares character by character, so "100" comes before "20" and "20" before "3",
    // where number order would be 3, 20, 100.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"100", "20", "3"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"110", "30", "4"}));
    // Each row still stands for its own entry.
    List().setCurrentItem(List().topLevelItem(1));
    EXPECT_EQ(Page().FromEdit()->text(), "20");
    EXPECT_EQ(Page().ToEdit()->text(), "30");
}

TEST_F(OtherAlarmsPageTest, RefusedInputsAddNothing) {
    // From above to is refused; equal bounds, as in the 5 to 5 added next, are accepted.
    Add("5", "1");
    EXPECT_EQ(std::vector<std::string>{BoxTexts()},
              std::vector<std::string>{"\"From\" must be smaller then \"To\""});
    EXPECT_TRUE(Entries().empty());
    Add("5", "5");
    EXPECT_EQ(Entries().size(), 1u);
    // An empty number is refused with a message; it and the edits after it
    // keep their values.
    Add("", "9", "changed");
    EXPECT_EQ(Entries().size(), 1u);
    ASSERT_EQ(boxes_->asked().size(), 2u);
    EXPECT_EQ(boxes_->asked()[1].text, "Enter a whole number from 0 to 4294967295.");
    // The row of 5 to 5 is still selected while the edits hold an empty from, 9 and "changed".
    // Gather stores none of the three, since the first of them cannot be read.
    Page().Gather();
    EXPECT_EQ(Entries()[0].priorityFrom, 5u);
    EXPECT_EQ(Entries()[0].priorityTo, 5u);
    EXPECT_EQ(Entries()[0].nameMask, "*");
    // This is one more than 32 bits hold. Cut to 32 bits it would become 0, and 0 to 1 is a valid
    // range, so a missing overflow check would add an entry here.
    Add("4294967296", "1");
    EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(OtherAlarmsPageTest, EditNeedsASelectionAndKeepsTheRecordsOtherBytes) {
    Add("1", "2");
    // Adding selected the new row, so the selection has to be cleared to reach the message.
    List().clearSelection();
    Page().OnEdit();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please select item in the list"});
    EXPECT_TRUE(titles_.empty());
    // A marker in a field that the dialog steps leave alone. It survives only if the edit changes
    // the existing record instead of building a new one.
    const uint32_t reserved = 0xA5A5A5A5;
    std::memcpy(Entries()[0].definition.bytes + BRX_ADE_VALUE_392, &reserved, sizeof reserved);
    List().setCurrentItem(List().topLevelItem(0));
    steps_ = {Accept([](QDialog& dialog) {
        auto* family = dialog.findChild<QLineEdit*>(ControlName(dmqctl::edit_alarm::kFamily));
        EXPECT_EQ(family->text(), "BACNET_");
        family->setText("PLANT_");
        dialog.findChild<QLineEdit*>(ControlName(dmqctl::edit_alarm::kSeverity))->setText("300");
    })};
    Page().OnEdit();
    EXPECT_EQ(titles_, std::vector<std::string>{"Alarm definition"});
    CAlarmDef def;
    def.Set(Entries()[0].definition);
    EXPECT_EQ(def.family, "PLANT_");
    EXPECT_EQ(def.severity, 300);
    EXPECT_EQ(Word<uint32_t>(Entries()[0].definition, BRX_ADE_VALUE_392), reserved);
    // A cancelled dialog must leave the record as the accepted one left it.
    steps_ = {Cancel()};
    Page().OnEdit();
    def.Set(Entries()[0].definition);
    EXPECT_EQ(def.family, "PLANT_");
}

TEST_F(OtherAlarmsPageTest, RemoveSetsTheFlagAndDropsTheRow) {
    Add("0", "255");
    Add("100", "200");
    List().setCurrentItem(List().topLevelItem(1));
    Page().OnRemove();
    // Removal flags the entry and keeps it in the vector, so two entries remain while one row is
    // shown and Gather counts one live entry.
    EXPECT_EQ(Entries().size(), 2u);
    EXPECT_EQ(Entries()[1].removed, 1u);
    EXPECT_EQ(Column(0), std::vector<std::string>{"0"});
    Page().Gather();
    EXPECT_EQ(allPropPages.otherAlarms.liveCount, 1u);
    // Applying shows the entries not removed, the first selected.
    Page().Apply();
    EXPECT_EQ(Column(0), std::vector<std::string>{"0"});
    EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(OtherAlarmsPageTest, MoveExchangesTheCompleteEntries) {
    Add("0", "255");
    Add("100", "200", "AHU*");
    CAlarmDef def;
    // Gives the second entry a definition of its own. With two default definitions, a move that
    // exchanged only the range and the mask would go unnoticed.
    def.Set(Entries()[1].definition);
    def.family = "SECOND_";
    def.Get(Entries()[1].definition);
    ASSERT_EQ(SelectedRow(), 1);
    Page().OnMove(false); // the last row stays
    EXPECT_EQ(SelectedRow(), 1);
    Page().OnMove(true);
    EXPECT_EQ(SelectedRow(), 0);
    // The rows now stand against text order, so the move is not undone by the sorting that adding
    // does.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"100", "0"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"AHU*", "*"}));
    EXPECT_EQ(Entries()[0].priorityFrom, 100u);
    EXPECT_EQ(Entries()[0].nameMask, "AHU*");
    def.Set(Entries()[0].definition);
    EXPECT_EQ(def.family, "SECOND_");
    EXPECT_EQ(Entries()[1].priorityTo, 255u);
    Page().OnMove(true); // the first row stays
    EXPECT_EQ(SelectedRow(), 0);
    Page().OnMove(false);
    EXPECT_EQ(Entries()[1].nameMask, "AHU*");
    EXPECT_EQ(Entries()[1].priorityFrom, 100u);
}

TEST_F(OtherAlarmsPageTest, EditsStoredOnGatherAndWhenThePageGoes) {
    Add("1", "2");
    Add("3", "4");
    // The second range was selected by its Add; choosing the first row loads that row's values
    // into the edits.
    List().setCurrentItem(List().topLevelItem(0));
    EXPECT_EQ(Page().FromEdit()->text(), "1");
    Page().ToEdit()->setText("50");
    Page().MaskEdit()->setText("Boiler*");
    Page().Gather();
    EXPECT_EQ(Entries()[0].priorityTo, 50u);
    EXPECT_EQ(Entries()[0].nameMask, "Boiler*");
    EXPECT_EQ(Column(1), (std::vector<std::string>{"50", "4"}));
    List().setCurrentItem(List().topLevelItem(1));
    // The empty from blocks the whole store, so the valid mask "Gone*" is dropped with it and the
    // entry keeps 3 and "*".
    Page().FromEdit()->setText("");
    Page().MaskEdit()->setText("Gone*");
    page_.reset(); // an empty edit asks nothing here: the values kept are stored
    EXPECT_TRUE(boxes_->asked().empty());
    EXPECT_EQ(Entries()[1].priorityFrom, 3u);
    EXPECT_EQ(Entries()[1].nameMask, "*");
    // Builds a new page over the same entries. This time all three edits are valid, so destroying
    // the page stores the mask.
    Page();
    List().setCurrentItem(List().topLevelItem(1));
    Page().MaskEdit()->setText("Kept*");
    page_.reset();
    EXPECT_EQ(Entries()[1].nameMask, "Kept*");
}

} // namespace
