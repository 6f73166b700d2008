// The Time synchronization page and its device selection dialog on the
// offscreen platform, with a scripted device behind the synchronisation and
// a clock of the test's: no test sets the computer's clock.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <cstdlib>

#include "ConsolePageIds.h"
#include "ControlName.h"
#include "GeneralPageRules.h"
#include "TimeSyncPageRules.h"
#include "pages_fixture.h"

namespace {

namespace ids = dmqctl::time_sync;

using TimeSyncPage = PagesFixture;

// A master device that does not answer for a while, then gives up.
class SilentMaster : public CScriptedProtocol {
public:
    // Sleeps until Release() or for at most 20 seconds and returns false either way, so the
    // synchronisation gets no master time from it. The wait gives lock_ back while it sleeps,
    // which is what lets Asked() and Release() in from the test's thread.
    bool ReadDeviceTime(uint32_t, PELORIX_DATE_TIME&) override {
        std::unique_lock<std::mutex> hold(lock_);
        // Set under the lock before the wait begins, so once Asked() returns true the request is
        // known to be under way.
        asked_ = true;
        // The predicate covers a Release() that came before the wait as well as spurious wake-ups.
        released_.wait_for(hold, std::chrono::seconds(20), [this] { return released; });
        return false;
    }
    void Release() {
        std::lock_guard<std::mutex> hold(lock_);
        released = true;
        released_.notify_all();
    }
    bool Asked() {
        std::lock_guard<std::mutex> hold(lock_);
        return asked_;
    }

private:
    std::mutex lock_;
    std::condition_variable released_;
    // Guarded by lock_ like asked_. It stays true once set, so a later read returns at once.
    bool released = false;
    bool asked_ = false;
};

// Selecting everything first makes the typed keys replace the old text; otherwise the new digits
// would mix with those already in the field.
void TypeInto(QLineEdit* edit, const char* text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST_F(TimeSyncPage, APeriodOfZeroBecomesOneAndTheMaximumCanBeTyped) {
    // The flag has to be set before the page is built: without it the period field is disabled and
    // takes no keys.
    allPropPages.timeSync.flags = kTimeSyncCyclic;
    Page(DmqConsoleTab::TimeSynchronization);
    auto period = Child<QLineEdit>(ids::kPeriod);
    TypeInto(period, "0");
    page_->Gather();
    // The corrected value must reach both the settings and the field, so that the user sees what
    // was stored.
    EXPECT_EQ(allPropPages.timeSync.period, 1u);
    EXPECT_EQ(period->text(), "1");
    TypeInto(period, "10000");
    // Checked before Gather(), which shows that the field itself accepts all five digits.
    EXPECT_EQ(period->text(), "10000");
    page_->Gather();
    EXPECT_EQ(allPropPages.timeSync.period, 10000u);
    EXPECT_EQ(Child<QSpinBox>(ids::kPeriodArrows)->maximum(), 10000);
}

TEST_F(TimeSyncPage, FlagsAndTheMastersEnabling) {
    layer_->devices = {{12, "A"}, {34, "B"}};
    allPropPages.timeSync.flags = 0;
    Page(DmqConsoleTab::TimeSynchronization);
    auto master = Child<QComboBox>(ids::kMaster);
    EXPECT_EQ(Items(master), (QStringList{"12", "34"}));
    EXPECT_FALSE(master->isEnabled());
    EXPECT_FALSE(Child<QLabel>(ids::kMasterLabel)->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(ids::kPeriod)->isEnabled());
    Child<QCheckBox>(ids::kUtc)->click();
    Child<QRadioButton>(ids::kDeviceMaster)->click();
    EXPECT_TRUE(master->isEnabled());
    EXPECT_TRUE(Child<QLabel>(ids::kMasterLabel)->isEnabled());
    // Index 1 is "34", so the stored master differs from the first entry and cannot be right by
    // chance.
    master->setCurrentIndex(1);
    Child<QCheckBox>(ids::kCyclic)->click();
    EXPECT_TRUE(Child<QLineEdit>(ids::kPeriod)->isEnabled());
    page_->Gather();
    EXPECT_EQ(allPropPages.timeSync.flags, kTimeSyncCyclic | kTimeSyncDeviceMaster | kTimeSyncUtc);
    EXPECT_EQ(allPropPages.timeSync.masterDevice, "34");
    // Going back to the local master must disable the list again, although an entry has been
    // chosen in it.
    Child<QRadioButton>(ids::kLocalMaster)->click();
    EXPECT_FALSE(master->isEnabled());
    Picture(*page_, "time_sync_page");
}

// Runs the device dialog; act runs while it is open.
template <typename Act> void WithDeviceDialog(PagesFixture& test, Act act) {
    // Without this flag a dialog that does not open would skip every check in act and the test
    // would still pass.
    bool seen = false;
    // Registered before the click, because the dialog opens and closes inside click(). The handler
    // holds references to locals of this function, so it must have run by the time click()
    // returns.
    test.OnModal([&](QWidget* dialog) {
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), "Select devices to synchronize");
        // act has to close the dialog itself, by OK or by Cancel.
        act(dialog, dialog->findChild<QTreeWidget*>(ControlName(ids::kDevices)),
            dialog->findChild<QCheckBox*>(ControlName(ids::kAll)));
    });
    test.Child<QPushButton>(ids::kSelectDevice)->click();
    EXPECT_TRUE(seen);
}

// One entry per row in list order. Looking at the top-level items is enough because the device
// list is flat.
std::vector<bool> Selected(QTreeWidget* list) {
    std::vector<bool> selected;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        selected.push_back(list->topLevelItem(i)->isSelected());
    return selected;
}

TEST_F(TimeSyncPage, DeviceDialogSelectsAllAndOkStoresInListOrder) {
    layer_->devices = {{5, "A"}, {7, "B"}, {9, "C"}};
    // The stored "9" is the third row, so the dialog must open with {false, false, true}.
    allPropPages.timeSync.devices = {"9"};
    Page(DmqConsoleTab::TimeSynchronization);
    WithDeviceDialog(*this, [](QWidget* dialog, QTreeWidget* list, QCheckBox* all) {
        EXPECT_EQ(Rows(list), (QStringList{"5", "7", "9"}));
        EXPECT_EQ(Selected(list), (std::vector<bool>{false, false, true}));
        all->click();
        EXPECT_EQ(Selected(list), (std::vector<bool>{true, true, true}));
        Picture(*dialog, "time_sync_devices_dialog");
        // The user deselects the middle row: "all" goes off.
        QRect row = list->visualItemRect(list->topLevelItem(1));
        // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not
        // to the list. A plain click without Ctrl must toggle this row alone: {true, true, true}
        // becomes {true, false, true}.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_FALSE(all->isChecked());
        EXPECT_EQ(Selected(list), (std::vector<bool>{true, false, true}));
        dialog->findChild<QPushButton*>(ControlName(ids::kOk))->click();
    });
    EXPECT_EQ(allPropPages.timeSync.devices, (std::vector<std::string>{"5", "9"}));
}

TEST_F(TimeSyncPage, DeviceDialogCtrlASelectsAllAndCancelChangesNothing) {
    layer_->devices = {{5, "A"}, {7, "B"}};
    allPropPages.timeSync.devices = {"7"};
    Page(DmqConsoleTab::TimeSynchronization);
    WithDeviceDialog(*this, [](QWidget* dialog, QTreeWidget* list, QCheckBox*) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(Selected(list), (std::vector<bool>{true, true}));
        dialog->findChild<QPushButton*>(ControlName(ids::kCancel))->click();
    });
    // Both rows were selected when Cancel was pressed, yet the settings still hold the one device
    // from before.
    EXPECT_EQ(allPropPages.timeSync.devices, std::vector<std::string>{"7"});
}

TEST_F(TimeSyncPage, ZoneTextOfBerlinInWinter) {
    const char* before = std::getenv("TZ");
    // Copied into a string because setenv() may invalidate the pointer that getenv() returned.
    const std::string saved = before != nullptr ? before : "";
    setenv("TZ", "Europe/Berlin", 1);
    // No tzset() stands between setenv() and this call, so ZoneText() itself has to pick up the
    // changed TZ.
    EXPECT_EQ(CTimeSyncPageRules::ZoneText(), "(GMT+01:00) CET");
    setenv("TZ", "America/New_York", 1);
    EXPECT_EQ(CTimeSyncPageRules::ZoneText(), "(GMT-05:00) EST");
    if (before != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // Brings the C library's cached zone back in line with the restored TZ for the tests that
    // follow in this process.
    tzset();
}

TEST_F(TimeSyncPage, TheTimerSynchronisesWhenDueWithTheFakeClock) {
    allPropPages.timeSync.flags = kTimeSyncCyclic;
    allPropPages.timeSync.period = 24;
    allPropPages.timeSync.devices = {"5"};
    auto& page = static_cast<CDmqConsolePage&>(Page(DmqConsoleTab::TimeSynchronization));
    page.show();
    // No TimeSync.bin: the first tick synchronises.
    ASSERT_TRUE(SpinUntil([&] { return std::filesystem::exists(TimeSyncFile()); }));
    // An assertion that stops the test, since the next line indexes the first entry.
    ASSERT_EQ(protocol_->Syncs().size(), 1u);
    EXPECT_EQ(protocol_->Syncs()[0].devices, std::vector<uint32_t>{5});
    // The file can appear before the page has finished with the run, so the button's return is
    // waited for.
    EXPECT_TRUE(SpinUntil([&] { return Child<QPushButton>(ids::kNow)->isEnabled(); }));
    EXPECT_FALSE(Child<QLabel>(ids::kLast)->text().isEmpty());
    // 23:59 later nothing is due; an hour on it is. The page shows the
    // clock after each tick's check, so the shown time says a tick has seen
    // the new clock.
    clock_->now_ = kWinterNoon + 23 * 3600 + 59 * 60;
    // The clock is now 86340 seconds past kWinterNoon, 60 short of the 24 hour period.
    const QString later = QString::fromStdString(CTimeSyncPageRules::TimeText(clock_->now_));
    ASSERT_TRUE(SpinUntil([&] { return Child<QLabel>(ids::kTime)->text() == later; }));
    EXPECT_TRUE(Child<QPushButton>(ids::kNow)->isEnabled());
    EXPECT_EQ(protocol_->Syncs().size(), 1u);
    // Exactly 86400 seconds: the end of the period itself counts as due.
    clock_->now_ = kWinterNoon + 24 * 3600;
    EXPECT_TRUE(SpinUntil([&] { return protocol_->Syncs().size() == 2; }));
    // With no device as master, the computer's clock must be left alone.
    EXPECT_EQ(clock_->sets, 0);
}

TEST_F(TimeSyncPage, SynchronizeNowWithASilentMasterKeepsTheWindowResponsive) {
    auto silent = std::make_shared<SilentMaster>();
    // Replaced before Page(), so that the page works with the silent device. The typed pointer
    // stays in the test for Asked() and Release().
    protocol_ = silent;
    layer_->devices = {{77, "Master"}};
    allPropPages.timeSync.flags = kTimeSyncDeviceMaster;
    allPropPages.timeSync.masterDevice = "77";
    allPropPages.timeSync.devices = {"77"};
    Page(DmqConsoleTab::TimeSynchronization).show();
    auto now = Child<QPushButton>(ids::kNow);
    now->click();
    ASSERT_TRUE(SpinUntil([&] { return silent->Asked(); }));
    EXPECT_FALSE(now->isEnabled());
    // A single-shot timer fires only when the event loop runs. Its tick while the request is still
    // held shows that the window's thread is not the one waiting for the master.
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    EXPECT_TRUE(SpinUntil([&] { return ticked; }));
    // Ends the wait now; otherwise the button would come back only after the 20 seconds.
    silent->Release();
    EXPECT_TRUE(SpinUntil([&] { return now->isEnabled(); }));
    // A failed read of the master must record no synchronisation and send no time, although device
    // 77 is in the list.
    EXPECT_FALSE(std::filesystem::exists(TimeSyncFile()));
    EXPECT_TRUE(silent->Syncs().empty());
}

TEST_F(TimeSyncPage, StartupSynchronisationWhenTheGeneralFlagIsSet) {
    allPropPages.general.startupFlags = kStartupSyncTime;
    // The page is neither shown nor clicked: building it with the startup flag set has to be
    // enough.
    Page(DmqConsoleTab::TimeSynchronization);
    EXPECT_TRUE(SpinUntil([&] { return std::filesystem::exists(TimeSyncFile()); }));
}

} // namespace
