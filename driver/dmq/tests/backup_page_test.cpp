// The Backup page on the offscreen platform against the host runtime: the
// trigger tag's combo box and registration, the device list's selections
// and the folder chooser.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "ConsolePageIds.h"
#include "ControlName.h"
#include "pages_fixture.h"

namespace {

namespace ids = dmqctl::backup;

using BackupPage = PagesFixture;

// The tests seed allPropPages.backup and the tags or devices first and open the page afterwards,
// because the page fills its controls from them when it opens. They then act on the controls,
// found by their ids, and call Gather, which carries the controls' state back into the settings.
TEST_F(BackupPage, TagComboStartsWithNoneThenTheDigitalTags) {
    AddTag("Analog", BRX_TYPE_FLOAT);
    const uint32_t trigger = AddTag("Trigger", BRX_TYPE_DIGITAL);
    AddTag("Text", BRX_TYPE_TEXT);
    AddTag("Other", BRX_TYPE_DIGITAL);
    allPropPages.backup.controlTag = "Trigger";
    Page(DmqConsoleTab::Backup);
    auto tags = Child<QComboBox>(ids::kTags);
    EXPECT_EQ(Items(tags), (QStringList{"<None>", "Trigger", "Other"}));
    EXPECT_EQ(tags->currentText(), "Trigger");
    EXPECT_EQ(allPropPages.backup.controlTagId, trigger);
    // The subscription delivers the trigger's changes to the host client.
    ASSERT_EQ(BrxPutGateVal(hook_, trigger, 0, 0, 0, 0), BRX_OK);
    // One queued message for one change of the value shows that opening the page registered the
    // tag with the host client.
    uint32_t queued = 0;
    EXPECT_EQ(BrxGetMsgQueueCount(hook_, &queued), BRX_OK);
    EXPECT_EQ(queued, 1u);
    // Index 0 is "<None>". The choice reaches the settings through Gather, which clears both the
    // name and the id.
    tags->setCurrentIndex(0);
    page_->Gather();
    EXPECT_EQ(allPropPages.backup.controlTag, "");
    EXPECT_EQ(allPropPages.backup.controlTagId, BackupSettings::kNoTag);
}

TEST_F(BackupPage, AnUnknownControlTagIsKeptByNameWithoutId) {
    allPropPages.backup.controlTag = "NoSuchTag";
    Page(DmqConsoleTab::Backup);
    // The combo box falls back to "<None>", yet opening the page leaves the stored name alone.
    EXPECT_EQ(allPropPages.backup.controlTag, "NoSuchTag");
    EXPECT_EQ(allPropPages.backup.controlTagId, BackupSettings::kNoTag);
    EXPECT_EQ(Child<QComboBox>(ids::kTags)->currentText(), "<None>");
}

TEST_F(BackupPage, SelectionsSurviveShowingThePageAgain) {
    layer_->devices = {{100, "Boiler"}, {200, "Chiller"}, {300, "Fan"}};
    allPropPages.backup.devices = {100};
    allPropPages.backup.enabled = 1;
    Page(DmqConsoleTab::Backup);
    auto list = Child<QTreeWidget>(ids::kDevices);
    EXPECT_EQ(list->headerItem()->text(0), "Instance");
    EXPECT_EQ(list->headerItem()->text(1), "Name");
    // Each device goes on top, its instance under "Instance".
    EXPECT_EQ(Rows(list), (QStringList{"300", "200", "100"}));
    EXPECT_EQ(Rows(list, 1), (QStringList{"Fan", "Chiller", "Boiler"}));
    // The instance is also kept as a number in the item's data, apart from the text shown.
    EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toUInt(), 300u);
    EXPECT_TRUE(list->topLevelItem(2)->isSelected());
    EXPECT_TRUE(Child<QCheckBox>(ids::kEnabled)->isChecked());
    // Adds device 300 to the selection without dropping 100, which came selected from the
    // settings.
    list->topLevelItem(0)->setSelected(true);
    page_->show();
    page_->hide();
    // Added while the page is hidden, so the next show has to rebuild the list with one more row
    // on top.
    layer_->devices[400] = "Pump";
    page_->show();
    EXPECT_EQ(Rows(list, 1), (QStringList{"Pump", "Fan", "Chiller", "Boiler"}));
    std::vector<bool> selected;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        selected.push_back(list->topLevelItem(i)->isSelected());
    // The selection follows the device and not the row: 300 moves from row 0 to 1, and 100 from
    // row 2 to 3.
    EXPECT_EQ(selected, (std::vector<bool>{false, true, false, true}));
    page_->Gather();
    // Gather stores the devices from the top row down, so 300 comes before 100 although 100 was
    // selected first.
    EXPECT_EQ(allPropPages.backup.devices, (std::vector<uint32_t>{300, 100}));
    Picture(*page_, "backup_page");
}

TEST_F(BackupPage, TheChosenFolderReplacesTheEdit) {
    allPropPages.backup.folder = "/srv/old";
    Page(DmqConsoleTab::Backup);
    auto edit = Child<QLineEdit>(ids::kFolder);
    EXPECT_EQ(edit->text(), "/srv/old");
    Child<QPushButton>(ids::kBrowse)->click();
    EXPECT_EQ(edit->text(), "/srv/old"); // cancelled
    // From here on the chooser answers with this folder; before, it had no answer to give.
    folder_ = "/srv/new";
    Child<QPushButton>(ids::kBrowse)->click();
    EXPECT_EQ(edit->text(), "/srv/new");
    EXPECT_EQ(folderTitles_.back(), "Choose a folder where to store backup files");
    page_->Gather();
    EXPECT_EQ(allPropPages.backup.folder, "/srv/new");
}

} // namespace
