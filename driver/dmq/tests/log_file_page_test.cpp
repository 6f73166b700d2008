// The Log file page and its filter dialog on the offscreen platform: the
// enabling rules, the limits as typed, the filter bits and the settings
// handed to the driver log.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "ConsolePageIds.h"
#include "ControlName.h"
#include "LogFilePageRules.h"
#include "pages_fixture.h"

namespace {

namespace ids = dmqctl::log_file;

using LogFilePage = PagesFixture;

// The flags are set before Page builds the page from them. The online log's own bit is missing, so
// its size controls are disabled even though the by-size bit is set. The historical log is on but
// limited by sessions only, which leaves its size field disabled and its sessions field enabled.
TEST_F(LogFilePage, WithTheOnlineLogOffItsSizeControlsAreDisabled) {
    allPropPages.log.flags = kLogOnlineBySize | kLogHistorical | kLogHistoricalBySessions;
    Page(DmqConsoleTab::LogFile);
    for (int id : {ids::kOnlineBySize, ids::kOnlineSize, ids::kOnlineSizeArrows,
                   ids::kHistoricalSize, ids::kHistoricalSizeArrows})
        EXPECT_FALSE(Child<QWidget>(id)->isEnabled()) << id;
    for (int id : {ids::kHistoricalBySize, ids::kBySessions, ids::kSessions, ids::kSessionsArrows})
        EXPECT_TRUE(Child<QWidget>(id)->isEnabled()) << id;
    // One click is enough to enable the size field too, because by-size was already set and only
    // waited for the log itself.
    Child<QCheckBox>(ids::kOnline)->click();
    EXPECT_TRUE(Child<QWidget>(ids::kOnlineBySize)->isEnabled());
    EXPECT_TRUE(Child<QWidget>(ids::kOnlineSize)->isEnabled());
    // This click switches the historical log off, and its limit controls go gray whatever their
    // own state.
    Child<QCheckBox>(ids::kHistorical)->click();
    for (int id : {ids::kHistoricalBySize, ids::kBySessions, ids::kSessions, ids::kSessionsArrows})
        EXPECT_FALSE(Child<QWidget>(id)->isEnabled()) << id;
    Picture(*page_, "log_file_page");
}

TEST_F(LogFilePage, ASizeTypedAsZeroIsStoredAsZero) {
    Page(DmqConsoleTab::LogFile);
    auto edit = Child<QLineEdit>(ids::kOnlineSize);
    // Selecting the old text first makes the typed digit replace it instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(edit->text(), "0");
    page_->Gather();
    EXPECT_EQ(allPropPages.log.onlineSizeLimit, 0u);
    // The arrows keep the value inside the range.
    auto spin = Child<QSpinBox>(ids::kOnlineSizeArrows);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 10);
    EXPECT_EQ(Child<QSpinBox>(ids::kHistoricalSizeArrows)->maximum(), 100);
    EXPECT_EQ(Child<QSpinBox>(ids::kSessionsArrows)->maximum(), 1000);
    // The step ends at 2, so it started from the minimum 1 and not from the typed 0: the arrows'
    // range does not limit what can be typed and gathered, only where a step can lead.
    spin->stepUp();
    EXPECT_EQ(edit->text(), "2");
}

TEST_F(LogFilePage, GatherHandsTheSettingsToTheLogInOrder) {
    allPropPages.log = LogSettings{};
    allPropPages.log.messageFilter = 0x1FFF;
    allPropPages.log.flags =
        kLogOnline | kLogHistorical | kLogHistoricalBySize | kLogHistoricalBySessions;
    Page(DmqConsoleTab::LogFile);
    // Page has already converted the message filter: 0x1FFF keeps its low twelve bits, 0xFFF, and
    // its bit 12 becomes bit 31.
    EXPECT_EQ(allPropPages.log.logFilter, 0x80000FFFu);
    Child<QRadioButton>(ids::kInfo)->click();    // "&Info" is level 2
    Child<QRadioButton>(ids::kLowInfo)->click(); // "&Low info" is level 3
    auto sessions = Child<QLineEdit>(ids::kSessions);
    sessions->selectAll();
    QTest::keyClicks(sessions, "250");
    // Drops the calls recorded so far, so that the comparison below sees only those made by
    // Gather.
    layer_->ClearCalls();
    page_->Gather();
    EXPECT_EQ(allPropPages.log.level, 3u);
    EXPECT_EQ(allPropPages.log.sessionLimit, 250u);
    // In the limit calls the first number tells whether the limit is in force and the second is
    // the limit itself. The online size limit is off here, yet its value 1 is still passed on. The
    // filter arrives as 4095, which is 0xFFF, without bit 31. Comparing whole vectors also fixes
    // the order of the calls.
    const std::vector<std::string> expected{"EnableLog 1",
                                            "SetLogSizeLimit 0 1",
                                            "EnableHisLog 1",
                                            "SetHisLogSizeLimit 1 10",
                                            "SetHisLogSessionLimit 1 250",
                                            "SetLevel 3",
                                            "SetFilter 4095"};
    EXPECT_EQ(layer_->Calls(), expected);
}

TEST_F(LogFilePage, LogFilterKeepsTheLowBitsAndMovesRecordAll) {
    EXPECT_EQ(DmqLogFilterOf(0x1FFF), 0x80000FFFu);
    EXPECT_EQ(DmqLogFilterOf(0x0005), 0x00000005u);
    EXPECT_EQ(DmqLogFilterOf(0x1000), 0x80000000u);
    // Bits 13 to 15 have no place in the log's filter and are dropped.
    EXPECT_EQ(DmqLogFilterOf(0xE000), 0u);
}

uint32_t BitOf(int id) {
    for (const LogFilterBox& box : DmqLogFilterBoxes()) {
        if (box.id == id)
            return box.bit;
    }
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and 99, which is no valid bit position, makes the caller's comparison fail too.
    ADD_FAILURE() << id;
    return 99;
}

TEST_F(LogFilePage, FilterBoxesCarryTheirBits) {
    EXPECT_EQ(BitOf(ids::kDriverReadValue), 2u);  // "Read Value Errors"
    EXPECT_EQ(BitOf(ids::kDriverWriteValue), 1u); // "Write Value Errors"
    EXPECT_EQ(BitOf(ids::kHostOperation), 7u);    // "Brelix Operation Failures"
    EXPECT_EQ(BitOf(ids::kHostDataExchange), 6u); // "Data Exchange Errors" of the second group
    EXPECT_EQ(BitOf(ids::kAllMessages), 12u);
    // Thirteen bits, 0 to 12, have to be covered by the boxes together: their sum is 0x1FFF, and a
    // bit without a box would leave a gap.
    uint32_t all = 0;
    for (const LogFilterBox& box : DmqLogFilterBoxes())
        all |= 1u << box.bit;
    EXPECT_EQ(all, 0x1FFFu);
}

// Opens the filter dialog; act runs on it while it is open.
template <typename Act> void WithFilterDialog(PagesFixture& test, Act act) {
    bool seen = false;
    // The handler has to be in place before the click, because the click does not return until the
    // dialog is closed. For the same reason act must end by pressing OK or Cancel.
    test.OnModal([&](QWidget* dialog) {
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), "Filter of Messge Types to Log");
        act(dialog);
    });
    test.Child<QPushButton>(ids::kFilter)->click();
    EXPECT_TRUE(seen);
}

QCheckBox* Box(QWidget* dialog, int id) {
    // Gives null when the dialog has no check box of that name; the callers use the result
    // unchecked, so the id must belong to this dialog.
    return dialog->findChild<QCheckBox*>(ControlName(id));
}

TEST_F(LogFilePage, RecordAllChecksEveryBoxAndOkWritesTheBits) {
    allPropPages.log.messageFilter = 0x0001;
    Page(DmqConsoleTab::LogFile);
    WithFilterDialog(*this, [](QWidget* dialog) {
        EXPECT_TRUE(Box(dialog, ids::kDriverCommunication)->isChecked());
        EXPECT_FALSE(Box(dialog, ids::kDriverReadValue)->isChecked());
        Picture(*dialog, "log_filter_dialog");
        Box(dialog, ids::kAllMessages)->click();
        for (const LogFilterBox& box : DmqLogFilterBoxes())
            EXPECT_TRUE(Box(dialog, box.id)->isChecked()) << box.id;
        // Unchecking a single box leaves record-all checked. From 0x1FFF only bit 1, worth 2, goes
        // away, and OK stores 0x1FFD.
        Box(dialog, ids::kDriverWriteValue)->click();
        EXPECT_TRUE(Box(dialog, ids::kAllMessages)->isChecked());
        dialog->findChild<QPushButton*>(ControlName(ids::kFilterOk))->click();
    });
    EXPECT_EQ(allPropPages.log.messageFilter, 0x1FFDu);
}

TEST_F(LogFilePage, CancelLeavesTheFilter) {
    allPropPages.log.messageFilter = 0x0001;
    Page(DmqConsoleTab::LogFile);
    WithFilterDialog(*this, [](QWidget* dialog) {
        // This click checks the boxes in the dialog only; the stored filter would change with OK,
        // so Cancel leaves 0x0001.
        Box(dialog, ids::kAllMessages)->click();
        dialog->findChild<QPushButton*>(ControlName(ids::kFilterCancel))->click();
    });
    EXPECT_EQ(allPropPages.log.messageFilter, 0x0001u);
}

} // namespace
