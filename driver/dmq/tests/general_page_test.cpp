// The General page on the offscreen platform against the host runtime: the
// start-up flags, the network control tags and their registration, the two
// combo boxes and the settings text file's import question.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ConsolePageIds.h"
#include "ControlName.h"
#include "GeneralPageRules.h"
#include "pages_fixture.h"

namespace {

namespace ids = dmqctl::general;

using GeneralPage = PagesFixture;

// The id expected in a settings entry whose tag name the host does not know.
constexpr uint32_t kNoTag = 0xFFFFFFFF;

// The networks combo box opened and closed, as the user does to choose.
void OpenAndChoose(QComboBox* combo, int index) {
    // The popup comes first, so that a list the page fills on opening is there before an index is
    // set. Qt takes an index past the last row as no choice at all.
    combo->showPopup();
    combo->hidePopup();
    combo->setCurrentIndex(index);
}

// EXPECT is used because ASSERT returns without a value and cannot stand in a function that has a
// result. A failed call is recorded and the test goes on.
uint32_t QueuedMessages(uint8_t hook) {
    uint32_t count = 0;
    EXPECT_EQ(BrxGetMsgQueueCount(hook, &count), BRX_OK);
    return count;
}

TEST_F(GeneralPage, UncheckingRefreshAlarmsClearsOnlyItsBit) {
    // The flags hold the bits 0x100, 0x4, 0x2 and 0x1, and they are set before Page because the
    // boxes are compared with them straight after it.
    allPropPages.general.startupFlags = 0x107;
    Page(DmqConsoleTab::General);
    EXPECT_TRUE(Child<QCheckBox>(ids::kSyncTimeAtStartup)->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(ids::kTransferHistoryAtStartup)->isChecked());
    ASSERT_TRUE(Child<QCheckBox>(ids::kRefreshAlarmsAtStartup)->isChecked());
    Child<QCheckBox>(ids::kRefreshAlarmsAtStartup)->click();
    page_->Gather();
    // Only 0x4 goes, so 0x107 becomes 0x103. The bit 0x100 must come through Gather although no
    // box checked here stands for it.
    EXPECT_EQ(allPropPages.general.startupFlags, 0x103u);
}

TEST_F(GeneralPage, ApplyRegistersTheControlTagsAndListsThemInReverse) {
    // The last argument is the tag's starting value, 0 here and 1 for the next tag, and it decides
    // which network is switched off when the page comes up.
    const uint32_t off = AddTag("NetOff", BRX_TYPE_DIGITAL, 0);
    const uint32_t on = AddTag("NetOn", BRX_TYPE_DIGITAL, 1);
    // The ids start at 0, so the ids compared below can only have been filled in by looking up the
    // names. No tag called Missing is added to the host.
    allPropPages.general.networkTags = {{"NetOff", 5, 0}, {"NetOn", 6, 0}, {"Missing", 7, 0}};
    Page(DmqConsoleTab::General);
    // Only the network whose tag reads 0 goes off, at once.
    EXPECT_EQ(layer_->Calls(), std::vector<std::string>{"DisableNetwork 5"});
    const auto& tags = allPropPages.general.networkTags;
    EXPECT_EQ(tags[0].hostTagId, off);
    EXPECT_EQ(tags[1].hostTagId, on);
    // An unknown name gets the no-tag id but keeps its entry and its row. Network 7 is not
    // switched off either, as the single layer call above shows.
    EXPECT_EQ(tags[2].hostTagId, kNoTag);
    auto list = Child<QTreeWidget>(ids::kControlTags);
    // The settings run 5, 6, 7 and the rows 7, 6, 5, so a row's index must not be used as an index
    // into the settings.
    EXPECT_EQ(Rows(list), (QStringList{"Network 7", "Network 6", "Network 5"}));
    EXPECT_EQ(Rows(list, 1), (QStringList{"Missing", "NetOn", "NetOff"}));
    // The row carries its network number as data, so code can read it without taking the label
    // apart.
    EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toUInt(), 7u);
    // The working folder is the host's.
    EXPECT_EQ(Child<QLineEdit>(ids::kWorkingDirectory)->text().toStdString(),
              dir_.file("work") + "/");
    EXPECT_TRUE(Child<QLineEdit>(ids::kWorkingDirectory)->isReadOnly());
    Picture(*page_, "general_page");
}

TEST_F(GeneralPage, DeletingARowAndSavingUnsubscribesItsTag) {
    const uint32_t id = AddTag("NetTag", BRX_TYPE_DIGITAL, 1);
    allPropPages.general.networkTags = {{"NetTag", 5, 0}};
    Page(DmqConsoleTab::General);
    // This write shows that the tag is subscribed before the deletion. Without it, the empty queue
    // at the end would prove nothing.
    ASSERT_EQ(BrxPutGateVal(hook_, id, 0, 2, 0, 0), BRX_OK);
    ASSERT_EQ(QueuedMessages(hook_), 1u);
    // The queue is emptied so that the last count covers only the write made after the deletion.
    ASSERT_EQ(BrxClearMsgQueue(hook_), BRX_OK);
    auto list = Child<QTreeWidget>(ids::kControlTags);
    list->topLevelItem(0)->setSelected(true);
    Child<QPushButton>(ids::kDelete)->click();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // The row is already gone from the list, and Gather carries that into the settings. The
    // subscription is tested only after this step.
    page_->Gather();
    EXPECT_TRUE(allPropPages.general.networkTags.empty());
    // The value goes from 1 to 2 and now to 3, so both writes are real changes, and the missing
    // message cannot come from an unchanged value.
    ASSERT_EQ(BrxPutGateVal(hook_, id, 0, 3, 0, 0), BRX_OK);
    EXPECT_EQ(QueuedMessages(hook_), 0u);
}

TEST_F(GeneralPage, AddNeedsBothChoicesAndRefusesANetworkTwice) {
    AddTag("Analog", BRX_TYPE_FLOAT);
    AddTag("Switch", BRX_TYPE_DIGITAL);
    layer_->networks = {5, 9};
    Page(DmqConsoleTab::General).show();
    auto tags = Child<QComboBox>(ids::kTags);
    // The float tag is left out, since the combo box offers only digital tags for network control.
    EXPECT_EQ(Items(tags), QStringList{"Switch"});
    auto add = Child<QPushButton>(ids::kAdd);
    // A tag but no network: nothing.
    add->click();
    auto list = Child<QTreeWidget>(ids::kControlTags);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    auto networks = Child<QComboBox>(ids::kNetworks);
    // Nothing has been chosen yet, and the button stays disabled until a network is.
    EXPECT_FALSE(Child<QPushButton>(ids::kConnect)->isEnabled());
    // Index 1 is network 9. Taking the second row shows that the chosen network is stored and not
    // just the first.
    OpenAndChoose(networks, 1);
    EXPECT_EQ(Items(networks), (QStringList{"Network 5", "Network 9"}));
    EXPECT_TRUE(Child<QPushButton>(ids::kConnect)->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(ids::kDisconnect)->isEnabled());
    add->click();
    EXPECT_EQ(Rows(list), QStringList{"Network 9"});
    EXPECT_EQ(Rows(list, 1), QStringList{"Switch"});
    // This covers both clicks so far, so the add without a network was refused without a message.
    EXPECT_TRUE(BoxTexts().empty());
    // The same network again brings one message and leaves the list at one row.
    add->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Network already exists in list"});
    EXPECT_EQ(list->topLevelItemCount(), 1);
    page_->Gather();
    ASSERT_EQ(allPropPages.general.networkTags.size(), 1u);
    EXPECT_EQ(allPropPages.general.networkTags[0].network, 9u);
    EXPECT_EQ(allPropPages.general.networkTags[0].tagName, "Switch");
}

TEST_F(GeneralPage, WithNoNetworkKnownTheNetworksComboStaysEmpty) {
    Page(DmqConsoleTab::General).show();
    auto networks = Child<QComboBox>(ids::kNetworks);
    // The layer is given no networks, so opening the list has nothing to add and both buttons stay
    // disabled.
    networks->showPopup();
    networks->hidePopup();
    EXPECT_EQ(networks->count(), 0);
    EXPECT_FALSE(Child<QPushButton>(ids::kConnect)->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(ids::kDisconnect)->isEnabled());
}

TEST_F(GeneralPage, WithoutAHostClientThePageSaysSoAndListsNoTag) {
    AddTag("Switch", BRX_TYPE_DIGITAL);
    // The client is taken away before the page is made, while the tag stays in the host. The empty
    // combo box therefore comes from the missing client and not from an empty host.
    hook_ = BRX_NO_CLIENT;
    Page(DmqConsoleTab::General).show();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Brxpro is not Active"});
    EXPECT_EQ(Child<QComboBox>(ids::kTags)->count(), 0);
}

// Tag ids that only fail (deleted tags) neither hang the walk nor hide the
// tags behind them.
TEST_F(GeneralPage, TheTagWalkEndsOnAHostThatKeepsFailing) {
    // Three failing ids in a row stand before the good one. A walk that repeats a failed id would
    // never end, and one that stops at the first failure would miss the last tag.
    for (const char* name : {"Gone1", "Gone2", "Gone3"})
        AddTag(name, BRX_TYPE_DIGITAL, 1, true);
    AddTag("Behind", BRX_TYPE_DIGITAL);
    Page(DmqConsoleTab::General).show();
    EXPECT_EQ(Items(Child<QComboBox>(ids::kTags)), QStringList{"Behind"});
}

TEST_F(GeneralPage, ConnectDiscoversOffTheConsoleThread) {
    layer_->networks = {4};
    // Discovery is held before the click, otherwise it could finish before the test sees the page
    // disabled.
    layer_->HoldDiscovery(true);
    Page(DmqConsoleTab::General).show();
    OpenAndChoose(Child<QComboBox>(ids::kNetworks), 0);
    Child<QPushButton>(ids::kConnect)->click();
    // The discovery runs; the page waits under the please-wait dialog.
    ASSERT_TRUE(SpinUntil([&] { return !layer_->Calls().empty(); }));
    EXPECT_FALSE(page_->isEnabled());
    bool ticked = false;
    // The timer can fire only if this thread still runs its event loop. Discovery is held all the
    // while, so a tick shows that it does not block the console.
    QTimer::singleShot(10, [&] { ticked = true; });
    EXPECT_TRUE(SpinUntil([&] { return ticked; }));
    // Once released, discovery ends and the page is enabled again, which is awaited because it
    // happens some time after this call.
    layer_->HoldDiscovery(false);
    EXPECT_TRUE(SpinUntil([&] { return page_->isEnabled(); }));
    EXPECT_EQ(layer_->Calls(), std::vector<std::string>{"EnableNetwork 4"});
    Child<QPushButton>(ids::kDisconnect)->click();
    // There is no waiting here, so the disconnect must reach the layer before the click returns.
    EXPECT_EQ(layer_->Calls().back(), "DisableNetwork 4");
}

TEST_F(GeneralPage, ImportAsksFirstAndNoReadsNoFile) {
    Page(DmqConsoleTab::General);
    // The answer is set before the click because the question is asked and answered inside it.
    boxes_->Script({plxprompt::Answer::No});
    Child<QPushButton>(ids::kImportFile)->click();
    ASSERT_EQ(boxes_->asked().size(), 1u);
    const auto& asked = boxes_->asked()[0];
    EXPECT_EQ(asked.text,
              "This will override current settings.\nDo you confirm loading of new configuration?");
    EXPECT_EQ(asked.caption, "Import");
    EXPECT_EQ(asked.buttons, plxprompt::Buttons::YesNoCancel);
    EXPECT_EQ(asked.icon, plxprompt::Icon::Question);
    // No file dialog was opened, so the refusal stops the import before a file is even chosen.
    EXPECT_TRUE(files_->asked().empty());
}

TEST_F(GeneralPage, ExportWritesTheChosenTextFile) {
    allPropPages.general.startupFlags = kStartupRefreshAlarms;
    Page(DmqConsoleTab::General);
    // The name is given without an extension, and the file expected below is settings.txt, so the
    // export adds it.
    files_->Script({dir_.file("settings")});
    Child<QPushButton>(ids::kExportFile)->click();
    ASSERT_EQ(files_->asked().size(), 1u);
    EXPECT_TRUE(files_->asked()[0].save);
    EXPECT_EQ(files_->asked()[0].filter, "Text files (*.txt)");
    EXPECT_TRUE(std::filesystem::exists(dir_.file("settings.txt")));
}

} // namespace
