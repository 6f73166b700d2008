// The Log file page and its filter dialog on the offscreen platform: the
// enabling rules, the limits as typed, the filter bits and the settings
// handed to the driver log.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "LogFilePageRules.h"
#include "pages_fixture.h"

namespace {

using LogFilePage = PagesFixture;

TEST_F(LogFilePage, WithTheOnlineLogOffItsSizeControlsAreDisabled) {
    allPropPages.log.flags = kLogOnlineBySize | kLogHistorical | kLogHistoricalBySessions;
    Page(DmqConsoleTab::LogFile);
    for (const char* id : {"20004", "20005", "20006", "20009", "20010"})
        EXPECT_FALSE(Child<QWidget>(id)->isEnabled()) << id;
    for (const char* id : {"20008", "20011", "20012", "20013"})
        EXPECT_TRUE(Child<QWidget>(id)->isEnabled()) << id;
    Child<QCheckBox>("20003")->click();
    EXPECT_TRUE(Child<QWidget>("20004")->isEnabled());
    EXPECT_TRUE(Child<QWidget>("20005")->isEnabled());
    Child<QCheckBox>("20007")->click();
    for (const char* id : {"20008", "20011", "20012", "20013"})
        EXPECT_FALSE(Child<QWidget>(id)->isEnabled()) << id;
    Picture(*page_, "log_file_page");
}

TEST_F(LogFilePage, ASizeTypedAsZeroIsStoredAsZero) {
    Page(DmqConsoleTab::LogFile);
    auto edit = Child<QLineEdit>("20005");
    edit->selectAll();
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(edit->text(), "0");
    page_->Gather();
    EXPECT_EQ(allPropPages.log.onlineSizeLimit, 0u);
    // The arrows keep the value inside the range.
    auto spin = Child<QSpinBox>("20006");
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 10);
    EXPECT_EQ(Child<QSpinBox>("20010")->maximum(), 100);
    EXPECT_EQ(Child<QSpinBox>("20013")->maximum(), 1000);
    spin->stepUp();
    EXPECT_EQ(edit->text(), "2");
}

TEST_F(LogFilePage, GatherHandsTheSettingsToTheLogInOrder) {
    allPropPages.log = LogSettings{};
    allPropPages.log.messageFilter = 0x1FFF;
    allPropPages.log.flags =
        kLogOnline | kLogHistorical | kLogHistoricalBySize | kLogHistoricalBySessions;
    Page(DmqConsoleTab::LogFile);
    EXPECT_EQ(allPropPages.log.logFilter, 0x80000FFFu);
    Child<QRadioButton>("20015")->click(); // "&Info" is level 2
    Child<QRadioButton>("20017")->click(); // "&Low info" is level 3
    auto sessions = Child<QLineEdit>("20012");
    sessions->selectAll();
    QTest::keyClicks(sessions, "250");
    layer_->ClearCalls();
    page_->Gather();
    EXPECT_EQ(allPropPages.log.level, 3u);
    EXPECT_EQ(allPropPages.log.sessionLimit, 250u);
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
    EXPECT_EQ(DmqLogFilterOf(0xE000), 0u);
}

uint32_t BitOf(const char* id) {
    for (const LogFilterBox& box : DmqLogFilterBoxes()) {
        if (std::string(box.id) == id)
            return box.bit;
    }
    ADD_FAILURE() << id;
    return 99;
}

TEST_F(LogFilePage, FilterBoxesCarryTheirBits) {
    EXPECT_EQ(BitOf("20020"), 2u); // "Read Value Errors"
    EXPECT_EQ(BitOf("20021"), 1u); // "Write Value Errors"
    EXPECT_EQ(BitOf("20025"), 7u); // "Brelix Operation Failures"
    EXPECT_EQ(BitOf("20026"), 6u); // "Data Exchange Errors" of the second group
    EXPECT_EQ(BitOf("20027"), 12u);
    uint32_t all = 0;
    for (const LogFilterBox& box : DmqLogFilterBoxes())
        all |= 1u << box.bit;
    EXPECT_EQ(all, 0x1FFFu);
}

// Opens the filter dialog; act runs on it while it is open.
template <typename Act> void WithFilterDialog(PagesFixture& test, Act act) {
    bool seen = false;
    test.OnModal([&](QWidget* dialog) {
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), "Filter of Messge Types to Log");
        act(dialog);
    });
    test.Child<QPushButton>("20018")->click();
    EXPECT_TRUE(seen);
}

QCheckBox* Box(QWidget* dialog, const char* id) {
    return dialog->findChild<QCheckBox*>(id);
}

TEST_F(LogFilePage, RecordAllChecksEveryBoxAndOkWritesTheBits) {
    allPropPages.log.messageFilter = 0x0001;
    Page(DmqConsoleTab::LogFile);
    WithFilterDialog(*this, [](QWidget* dialog) {
        EXPECT_TRUE(Box(dialog, "20019")->isChecked());
        EXPECT_FALSE(Box(dialog, "20020")->isChecked());
        Picture(*dialog, "log_filter_dialog");
        Box(dialog, "20027")->click();
        for (const LogFilterBox& box : DmqLogFilterBoxes())
            EXPECT_TRUE(Box(dialog, box.id)->isChecked()) << box.id;
        Box(dialog, "20021")->click();
        EXPECT_TRUE(Box(dialog, "20027")->isChecked());
        dialog->findChild<QPushButton*>("1")->click();
    });
    EXPECT_EQ(allPropPages.log.messageFilter, 0x1FFDu);
}

TEST_F(LogFilePage, CancelLeavesTheFilter) {
    allPropPages.log.messageFilter = 0x0001;
    Page(DmqConsoleTab::LogFile);
    WithFilterDialog(*this, [](QWidget* dialog) {
        Box(dialog, "20027")->click();
        dialog->findChild<QPushButton*>("2")->click();
    });
    EXPECT_EQ(allPropPages.log.messageFilter, 0x0001u);
}

} // namespace
