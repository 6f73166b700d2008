// The alarm pages inside the configuration console: the console builds them
// in place of its stand-ins, the rules page follows the rules file while the
// console runs, and "Save now" writes what the other alarms page left.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTreeWidget>
#include <utime.h>

#include "AlarmPages.h"
#include "AllPropPages.h"
#include "console_fixture.h"
#include "dialog_picture.h"
#include "fake_browser_client.h"
#include "plxenums.h"

namespace {

// Runs the alarm pages inside a console and checks that it builds them, that a rewritten rules
// file reaches the list through the running event loop, and that a removed range is missing from
// the saved settings. AlarmRules and allPropPages outlive a test, so the fixture resets both
// before and after each one. Tests that need doubles set the page factories before their first use
// of Console(), then read results from the list or from the stored file.
class AlarmPagesInConsole : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        AlarmRules.Load("missing.csv");
        allPropPages.otherAlarms = OtherAlarmSettings{};
    }
    void TearDown() override {
        ConsoleFixture::TearDown();
        // The factories set by UseScriptedPages capture this fixture, so they must be replaced
        // before it is destroyed.
        DmqInstallAlarmPages();
        AlarmRules.Load("missing.csv");
        allPropPages.otherAlarms = OtherAlarmSettings{};
    }
    void UseScriptedPages() {
        DmqSetConsolePageFactory(DmqConsoleTab::AlarmRules, [this](QWidget* parent) {
            return std::make_unique<CAlarmRulesPage>(PageServices(), client_, parent);
        });
        DmqSetConsolePageFactory(DmqConsoleTab::OtherAlarms, [this](QWidget* parent) {
            return std::make_unique<COtherAlarmsPage>(PageServices(), parent);
        });
    }
    AlarmDialogServices PageServices() {
        AlarmDialogServices services;
        services.messages = boxes_;
        services.files = std::make_shared<plxprompt::ScriptedFileChooser>();
        // Answers as cancelled without showing the dialog, so an unexpected modal dialog cannot
        // block the test.
        services.runDialog = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
        return services;
    }
    template <typename Page> Page& PageOf(DmqConsoleTab tab) {
        auto* page = dynamic_cast<Page*>(Console().Page(tab));
        EXPECT_NE(page, nullptr);
        return *page;
    }

    std::shared_ptr<FakeBrowserClient> client_ = std::make_shared<FakeBrowserClient>();
};

OtherAlarmEntry Range(uint32_t from, uint32_t to) {
    OtherAlarmEntry entry;
    entry.priorityFrom = from;
    entry.priorityTo = to;
    entry.nameMask = "*";
    return entry;
}

TEST_F(AlarmPagesInConsole, ConsoleBuildsBothPages) {
    EXPECT_NE(dynamic_cast<CAlarmRulesPage*>(Console().Page(DmqConsoleTab::AlarmRules)), nullptr);
    EXPECT_NE(dynamic_cast<COtherAlarmsPage*>(Console().Page(DmqConsoleTab::OtherAlarms)), nullptr);
}

TEST_F(AlarmPagesInConsole, RewrittenRulesFileShowsWithinFiveSeconds) {
    UseScriptedPages();
    client_->objectNames = {{{1001, PLX_OBJ_ANALOG_INPUT, 3}, "Return water"}};
    Console().show();
    Console().SelectPage(static_cast<int>(DmqConsoleTab::AlarmRules));
    auto& page = PageOf<CAlarmRulesPage>(DmqConsoleTab::AlarmRules);
    ASSERT_TRUE(page.isVisible());
    ASSERT_EQ(page.List()->topLevelItemCount(), 0);

    // A separate rule set, so the global AlarmRules can learn of these two rules only by loading
    // the file.
    CAlarmRules written;
    CAlarmDef def;
    def.family = "WATER";
    written.Insert(CDevObjRef(1001, PLX_OBJ_ANALOG_INPUT, 3), def);
    def.family = "FAN";
    written.Insert(CDevObjRef(5001, PLX_OBJ_ANALOG_OUTPUT, 1), def);
    ASSERT_TRUE(written.Save(CAlarmRules::DefaultFileName));
    struct utimbuf times {};
    // One second ahead of the clock, so the file counts as newer even if it is saved within the
    // second of an earlier load.
    times.actime = times.modtime = time(nullptr) + 1;
    ASSERT_EQ(utime(CAlarmRules::DefaultFileName, &times), 0);
    QElapsedTimer clock;
    clock.start();
    // Nothing calls the page directly here; spinning the event loop lets its own timer fire.
    ASSERT_TRUE(SpinUntil([&] { return page.List()->topLevelItemCount() == 2; }));
    // The poll's period, with room for a loaded machine.
    EXPECT_LE(clock.elapsed(), 5000 + 1500);
    EXPECT_EQ(page.List()->topLevelItem(0)->text(1), "Return water");
    EXPECT_EQ(page.List()->topLevelItem(1)->text(2), "FAN");
    Picture(Console(), "console_alarm_rules");
}

TEST_F(AlarmPagesInConsole, RemovedRangeIsLeftOutOfDmqIni) {
    allPropPages.otherAlarms.entries = {Range(0, 255), Range(100, 200), Range(7, 9)};
    UseScriptedPages();
    auto& page = PageOf<COtherAlarmsPage>(DmqConsoleTab::OtherAlarms);
    ASSERT_EQ(page.List()->topLevelItemCount(), 3);
    Console().show();
    Console().SelectPage(static_cast<int>(DmqConsoleTab::OtherAlarms));
    Picture(Console(), "console_other_alarms");
    // Removing the middle range, 100 to 200, must leave 0 to 255 and 7 to 9 in that order, which
    // the checks on the stored entries rely on.
    page.List()->setCurrentItem(page.List()->topLevelItem(1)); // "100"
    page.OnRemove();
    Console().OnSaveNow();
    // Starts from a fresh object, so the entries compared below come from the file and not from
    // allPropPages.
    AllPropPages stored;
    ASSERT_TRUE(loadAllProps(DmqIniPath().c_str(), stored));
    ASSERT_EQ(stored.otherAlarms.entries.size(), 2u);
    EXPECT_EQ(stored.otherAlarms.entries[0].priorityTo, 255u);
    EXPECT_EQ(stored.otherAlarms.entries[1].priorityFrom, 7u);
}

} // namespace
