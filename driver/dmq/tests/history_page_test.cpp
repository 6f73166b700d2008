// The console's History page on the offscreen platform, over scripted
// trend-log devices and the landed host runtime, working with a history
// manager of its own or, on a console, with the driver's one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "ControlName.h"
#include "DmqConsoleJobs.h"
#include "DmqManager.h"
#include "DriverJobs.h"
#include "GeneralPageRules.h"
#include "HistoryJob.h"
#include "HistoryPage.h"
#include "HistoryPageIds.h"
#include "PleaseWaitDlg.h"
#include "brx_sim.h"
#include "console_fixture.h"
#include "dialog_picture.h"
#include "history_folder.h"
#include "plx_prompt_doubles.h"
#include "plx_threads.h"
#include "plxenums.h"
#include "qt_offscreen.h"
#include "scripted_trend_devices.h"
#include "spin_until.h"

namespace {

using namespace dmq::history;
namespace ids = dmqctl::history;
using namespace std::chrono_literals;

// Scripted devices are keyed by this number, but entries and settings name a device by its decimal
// text. The literal "1200" in the tests therefore has to change together with it.
constexpr uint32_t kDevice = 1200;
const PELORIX_OBJECT_ID kAV1{PLX_OBJ_ANALOG_VALUE, 1};

// The runtime, with the subscriptions recorded on the way.
class RecordingHost : public IHistoryPageHost {
public:
    // The defaulted comparison lets a test compare the whole list of requests at once, order
    // included. In the expectations below, mode 1 subscribes a tag and mode 2 cancels it.
    struct Request {
        uint32_t tagId;
        uint32_t mode;
        bool operator==(const Request&) const = default;
    };
    uint16_t GetGateCount(uint8_t client, uint32_t* idCount, uint32_t* liveCount) override {
        return runtime_.GetGateCount(client, idCount, liveCount);
    }
    // A read is counted before the failure switch is looked at, so failed reads count too. With
    // the switch on, the runtime is not asked at all and each tag looks deleted.
    uint16_t GetTagDef(uint8_t client, uint32_t tagId, BRX_TAG_DEF* def) override {
        ++tagReads;
        return failEveryTag ? BRX_ERR_DELETED : runtime_.GetTagDef(client, tagId, def);
    }
    uint16_t GetGateId(uint8_t client, const char* name, uint32_t* tagId) override {
        return runtime_.GetGateId(client, name, tagId);
    }
    // The request is recorded before it is passed on, so it is in the list whatever the runtime
    // answers.
    uint16_t RqGateMsg(uint8_t client, uint32_t tagId, uint32_t mode) override {
        requests.push_back({tagId, mode});
        return runtime_.RqGateMsg(client, tagId, mode);
    }

    std::vector<Request> requests;
    bool failEveryTag = false;
    int tagReads = 0;

private:
    IHistoryPageHost& runtime_ = HostRuntimeHistoryPageHost();
};

// A message box that lets a test look at the screen when a box opens.
class WatchedMessageBox : public plxprompt::ScriptedMessageBox {
public:
    // The hook runs before the scripted answer is taken, while the page is still waiting inside
    // Ask. What it sees is the screen behind the open box.
    plxprompt::Answer Ask(const std::string& text, const std::string& caption,
                          plxprompt::Buttons buttons, plxprompt::Icon icon) override {
        if (onAsk)
            onAsk(text);
        return ScriptedMessageBox::Ask(text, caption, buttons, icon);
    }
    std::function<void(const std::string&)> onAsk;
};

// Qt lists hidden top-level widgets too, so nullptr means that no such dialog exists, not just
// that none is visible. The pointer is borrowed and should be fetched again for each use, because
// the page ends the dialog itself.
CPleaseWaitDlg* OpenProgress() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto dialog = dynamic_cast<CPleaseWaitDlg*>(widget))
            return dialog;
    }
    return nullptr;
}

// Record i is stamped i minutes after 10:00 on 1 June 2024 and holds 1.0 + i: record 75 is 11:15
// with the value 76.0. The hour is not carried into the next day, so count has to stay at or below
// 840, where the last record is 23:59.
std::vector<PELORIX_LOG_RECORD> Minutes(int count) {
    std::vector<PELORIX_LOG_RECORD> records;
    for (int i = 0; i < count; ++i)
        records.push_back(
            ScriptedRealRecord(ScriptedStamp(2024, 6, 1, static_cast<uint8_t>(10 + i / 60),
                                             static_cast<uint8_t>(i % 60), 0, 0),
                               1.0 + i));
    return records;
}

// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value. When
// adding fails the test is marked failed and the caller gets id 0.
uint32_t AddHostTag(const char* name, uint32_t type) {
    BRX_SIM_TAG t{};
    t.name = name;
    t.address = "";
    t.type = type;
    uint32_t id = 0;
    EXPECT_EQ(BrxSimAddTag(&t, &id), BRX_OK);
    return id;
}

// A trend log of the device that logs AV1's present-value, with a record a
// minute.
void AddTrend(CScriptedTrendDevices& protocol, uint32_t device, uint32_t instance,
              const std::string& name, int records) {
    // Indexing creates the device and the trend when they are absent. A second call for the same
    // instance replaces name and records, which is how tests lengthen TL1 from 5 records to 40 or
    // 200.
    ScriptedTrend& trend = protocol.devices[device].trends[instance];
    trend.name = name;
    trend.logged.ObjID = kAV1;
    trend.logged.PropID = PLX_PROP_PRESENT_VALUE;
    trend.logged.Index = -1;
    trend.records = Minutes(records);
}

class HistoryPageTest : public InHistoryFolder {
protected:
    // The working directory is taken before the base set-up runs, so that TearDown can return to
    // where the test started.
    void SetUp() override {
        home_ = std::filesystem::current_path();
        InHistoryFolder::SetUp();
        ASSERT_EQ(BrxSimSetWorkDir(dir_.path().c_str()), BRX_OK);
        ASSERT_EQ(BrxMkClient("console", 1, 0, &client_), BRX_OK);
        // The property pages are global to the process. A start-up flag left set here would make
        // the page of the next test begin a transfer by itself.
        allPropPages.general.startupFlags = 0;
        // This tag ties AV1 of the device, the value the trends log, to a host tag. It is a float,
        // so it must not turn up among the digital tags offered as control tag.
        hostTag_ = AddHostTag("AV1_PV", BRX_TYPE_FLOAT);
        ASSERT_GE(
            tags_.AddTag("AV1.PV", kDevice, kAV1, PLX_PROP_PRESENT_VALUE, nullptr, 0, hostTag_), 0);
        ScriptedTrendDevice& device = protocol_->devices[kDevice];
        // The objects are out of name order, and the data object list is expected as AV1, BI2,
        // MO4. That checks the sorting, and also that the loop object is left out.
        device.dataObjects = {{kAV1, "AV1"},
                              {{PLX_OBJ_MULTISTATE_OUTPUT, 4}, "MO4"},
                              {{PLX_OBJ_LOOP, 1}, "LOOP1"},
                              {{PLX_OBJ_BINARY_INPUT, 2}, "BI2"}};
        AddTrend(kDevice, 1, "TL1", 5);
        // A transfer window from long ago up to now.
        settings_.start.relative = 1;
        // 20000 days are about 54 years, so the records of June 2024 lie inside the window. The
        // end is relative with no offset, which is the moment of the transfer.
        settings_.start.relativeDay = 20000;
        settings_.end.relative = 1;
    }
    // The page goes first, since it holds pointers to the fixture's host and boxes and asks for
    // the manager. The manager goes next, while the protocol and tag list it was built on still
    // exist, and the host client only after both.
    void TearDown() override {
        page_.reset();
        manager_.reset();
        BrxRmClient(client_);
        std::filesystem::current_path(home_);
    }

    // This member hides the free function of the same name inside the fixture, so the call has to
    // be qualified with "::".
    void AddTrend(uint32_t device, uint32_t instance, const std::string& name, int records) {
        ::AddTrend(*protocol_, device, instance, name, records);
    }
    // The result refers to the element inside settings_.devices. Finish with it before adding
    // another entry, which may move the elements.
    HistoryDeviceItem& AddEntry(const std::string& name, std::vector<std::string> objects) {
        HistoryDeviceItem& entry = settings_.devices.emplace_back();
        entry.deviceName = name;
        entry.objectNames = std::move(objects);
        return entry;
    }

    // Builds a page and loads the settings into it without showing it. The manager is handed over
    // as a function that reads manager_ at each call, so a test can reset manager_ and the page
    // then finds none. A page from an earlier call is replaced.
    CHistoryPage& Page(uint8_t client) {
        HistoryPageEnv env;
        env.protocol = protocol_;
        env.manager = [this] { return manager_; };
        env.hostClient = client;
        env.host = &host_;
        env.messages = &boxes_;
        page_ = std::make_unique<CHistoryPage>(env, settings_);
        page_->Apply();
        return *page_;
    }
    // Showing is a step of its own: it is then that the page looks at the discovered devices and
    // drops entries of unknown ones. Tests that need the state before that use Page alone.
    CHistoryPage& Shown() {
        CHistoryPage& page = Page(client_);
        page.show();
        return page;
    }

    // Gives nullptr when the control is of another widget class than T. The tests use the result
    // directly, so id and type have to match.
    template <typename T> T* Find(int id) { return qobject_cast<T*>(page_->Control(id)); }
    QListWidget* Objects() { return Find<QListWidget>(ids::kObjects); }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int row = 0; row < Objects()->count(); ++row)
            rows.push_back(Objects()->item(row)->text().toStdString());
        return rows;
    }
    // Walks the rows from top to bottom, so the result is in display order and does not depend on
    // the order in which rows were selected.
    std::vector<std::string> SelectedRows() {
        std::vector<std::string> rows;
        for (int row = 0; row < Objects()->count(); ++row) {
            if (Objects()->item(row)->isSelected())
                rows.push_back(Objects()->item(row)->text().toStdString());
        }
        return rows;
    }
    // Reads the stored settings, not the controls, and so shows what the page has added or dropped
    // there.
    std::vector<std::string> Entries() {
        std::vector<std::string> names;
        for (const HistoryDeviceItem& entry : settings_.devices)
            names.push_back(entry.deviceName);
        return names;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& asked : boxes_.asked())
            texts.push_back(asked.text);
        return texts;
    }
    // Presses Cancel on the progress dialog of a slow manual transfer and
    // answers the question.
    void RunCancelled(plxprompt::Answer answer) {
        // Forty records and a delayed range read keep the transfer going long enough for the
        // progress dialog to be cancelled.
        AddTrend(kDevice, 1, "TL1", 40);
        AddEntry("1200", {"TL1"});
        settings_.selectedDevice = "1200";
        protocol_->rangeDelay = 150ms;
        Shown();
        boxes_.Script({answer});
        // The cancel has to be armed before the click, because the click returns only when the
        // handler has finished, with the question answered and the end report shown. Calling
        // reject() is what Qt does for Escape in a dialog.
        auto cancel = plxtest::act_when([] { return OpenProgress() != nullptr; },
                                        [] { OpenProgress()->reject(); },
                                        std::chrono::milliseconds(kSpinBoundMs));
        QTest::mouseClick(Find<QPushButton>(ids::kGetHistory), Qt::LeftButton);
        ASSERT_FALSE(boxes_.asked().empty());
        EXPECT_EQ(boxes_.asked()[0].text, "Do you want to abort history transfer?");
        EXPECT_EQ(boxes_.asked()[0].caption, "Confirmation");
        EXPECT_EQ(boxes_.asked()[0].buttons, plxprompt::Buttons::YesNoCancel);
    }
    // False means that the transfer was still running when the spin limit ran out. The fixture's
    // manager must exist.
    bool WaitIdle() {
        return SpinUntil([&] { return !manager_->IsRunning(); });
    }

    std::shared_ptr<CScriptedTrendDevices> protocol_ = std::make_shared<CScriptedTrendDevices>();
    CTagList tags_;
    HistorySettings settings_;
    // Built from the settings, protocol and tag list above, so it has to be declared after them.
    // Entries that a test adds later still reach the transfer, because the manager works on the
    // fixture's settings and not on a copy.
    std::shared_ptr<CHistoryManager> manager_ =
        std::make_shared<CHistoryManager>(settings_, *protocol_, &tags_, 10);
    RecordingHost host_;
    WatchedMessageBox boxes_;
    uint8_t client_ = 0;
    uint32_t hostTag_ = 0;
    std::filesystem::path home_;
    // Declared last, so that it is destroyed before the host, boxes and settings it points to,
    // even when TearDown did not get to reset it.
    std::unique_ptr<CHistoryPage> page_;
};

TEST(HistoryPageRules, TextsAndNumbers) {
    // Digits are read up to the first other character, so "12x" gives 12, while " 5" gives 0
    // because leading blanks are not skipped. A number too large for 32 bits stops at the maximum
    // instead of wrapping round.
    const struct {
        const char* text;
        uint32_t limit;
    } limits[] = {{"0042", 42},
                  {"100000", 100000},
                  {"", 0},
                  {"abc", 0},
                  {"12x", 12},
                  {" 5", 0},
                  {"99999999999999999999999", 0xFFFFFFFF}};
    for (const auto& c : limits)
        EXPECT_EQ(ParseLimitText(c.text), c.limit) << c.text;
    EXPECT_EQ(LimitUnitText(kByRecordCount), "records");
    EXPECT_EQ(LimitUnitText(kByTransferTime), "seconds");
    EXPECT_EQ(LimitUnitText(-1), "");
    HistorySystemTime time;
    time.year = 2024;
    time.month = 6;
    time.day = 3;
    time.hour = 7;
    time.minute = 8;
    time.second = 9;
    // The day comes first and each part is padded to two digits, so 3 June reads 03/06 and not
    // 06/03.
    EXPECT_EQ(LastTransferText(time), "03/06/2024 07:08:09");
    // Never transferred: nothing to show, not a time of zeros.
    EXPECT_EQ(LastTransferText(HistorySystemTime{}), "");

    HistoryProgress progress;
    // With no objects to transfer yet the view must give 0 and not divide by the total.
    EXPECT_EQ(ProgressViewOf(progress).percent, 0);
    progress.totalObjects = 3;
    progress.objectsDone = 2;
    progress.currentDevice = "1200";
    progress.currentObject = "TL1";
    EXPECT_EQ(ProgressViewOf(progress).text, "Device 1200\nObject TL1");
    // Two of three objects are 66.67 percent, and the fraction is cut off, not rounded up to 67.
    EXPECT_EQ(ProgressViewOf(progress).percent, 66);
    EXPECT_EQ(EndOfTransferText(progress), "No error");
    progress.errorCount = 2;
    progress.lastError = "second";
    EXPECT_EQ(EndOfTransferText(progress),
              "2 error(s) occured\n(see log file for details)\n\nLast error:\nsecond");

    uint32_t instance = 0;
    EXPECT_TRUE(DeviceInstanceOf("4194303", instance));
    EXPECT_EQ(instance, 4194303u);
    // Unlike the limit text, an instance must be a number as a whole: "12a" is refused, not read
    // as 12. 4294967296 is 2^32, one more than a uint32_t holds, and must not wrap to device 0.
    for (const char* bad : {"", "12a", "-1", "4294967296", "99999999999"})
        EXPECT_FALSE(DeviceInstanceOf(bad, instance)) << bad;
}

TEST(HistoryPageRules, UnknownDevicesLoseTheirEntriesCaseIgnored) {
    HistorySettings settings;
    for (const char* name : {"12", "AbC", "120", "7"})
        settings.devices.emplace_back().deviceName = name;
    // Names are compared as a whole: "12" goes although "120" is known, and "AbC" stays because of
    // "abc". The entries that remain keep their order and their own spelling, and the result is
    // the number dropped, here "12" and "7".
    EXPECT_EQ(DropUnknownEntries(settings, {"120", "abc"}), 2u);
    ASSERT_EQ(settings.devices.size(), 2u);
    EXPECT_EQ(settings.devices[0].deviceName, "AbC");
    EXPECT_EQ(settings.devices[1].deviceName, "120");
    EXPECT_EQ(FindEntry(settings, "12"), nullptr);
    // FindEntry only looks, whereas this call appends an entry when there is none. The new entry
    // starts with a limit of 100.
    EXPECT_EQ(FindOrAddEntry(settings, "12").limit, 100u);
    EXPECT_EQ(settings.devices.size(), 3u);
}

// The library puts the page on the console's History tab when it loads,
// working with the transfer of the console's history job.
TEST(HistoryPagePlugIn, TheConsolesHistoryTabIsThePageOfTheDriversTransfer) {
    // The page is made before any job is set. It must look the manager up at each call: one
    // remembered from its creation would still be null once the job is there.
    std::unique_ptr<CDmqConsolePage> made = DmqCreateConsolePage(DmqConsoleTab::History, nullptr);
    auto page = dynamic_cast<CHistoryPage*>(made.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Manager(), nullptr);
    HistorySettings settings;
    auto job = std::make_shared<CHistoryJob>(std::make_shared<CScriptedTrendDevices>(), settings,
                                             nullptr, 10);
    DmqSetConsoleJobs(nullptr, job);
    // The addresses are compared, so the page has to work with the job's own manager and not with
    // a second one on the same settings.
    EXPECT_EQ(page->Manager().get(), &job->Manager());
    EXPECT_EQ(DmqHistoryManager(), page->Manager());
    // Taking the job away again makes the page lose its manager, and leaves no job behind in the
    // driver for the tests that follow.
    DmqSetConsoleJobs(nullptr, nullptr);
    EXPECT_EQ(page->Manager(), nullptr);
}

TEST_F(HistoryPageTest, EntryControlsStoreWhatTheyShow) {
    AddEntry("1200", {"tl1"});
    AddTrend(kDevice, 2, "TL2", 1);
    settings_.selectedDevice = "1200";
    CHistoryPage& page = Shown();
    EXPECT_EQ(page.CurrentDevice(), "1200");
    // The list shows the device's own spelling, and the stored "tl1" still selects the row "TL1".
    EXPECT_EQ(Rows(), (std::vector<std::string>{"TL1", "TL2"}));
    EXPECT_EQ(SelectedRows(), std::vector<std::string>{"TL1"});

    // A stored name differing only in case selects the same row.
    settings_.devices[0].objectNames = {"TL1", "tl1"};
    page.Apply();
    EXPECT_EQ(SelectedRows(), std::vector<std::string>{"TL1"});

    auto limit = Find<QSpinBox>(ids::kLimit);
    EXPECT_FALSE(limit->isEnabled());
    QTest::mouseClick(Find<QCheckBox>(ids::kLimitSession), Qt::LeftButton);
    ASSERT_TRUE(limit->isEnabled());
    limit->clear();
    QTest::keyClicks(limit, "0042");
    // Gather takes over the typed text: "0042" is stored as 42, and the box then shows the number
    // without its leading zeros.
    page.Gather();
    EXPECT_EQ(settings_.devices[0].limit, 42u);
    EXPECT_EQ(limit->text(), "42");

    QTest::mouseClick(Find<QRadioButton>(ids::kByTransferTime), Qt::LeftButton);
    // The unit follows the click at once, without a Gather. The stored kind changes only when the
    // page is gathered below.
    EXPECT_EQ(Find<QLabel>(ids::kLimitUnit)->text(), "seconds");
    QTest::mouseClick(Find<QRadioButton>(ids::kByRecordCount), Qt::LeftButton);
    EXPECT_EQ(Find<QLabel>(ids::kLimitUnit)->text(), "records");
    page.Gather();
    EXPECT_EQ(settings_.devices[0].limitSession, 1u);
    EXPECT_EQ(settings_.devices[0].limitKind, 0u);

    // Switching the definition mode lists the data objects and drops the
    // device's selection.
    QTest::mouseClick(Find<QRadioButton>(ids::kDataObjects), Qt::LeftButton);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"AV1", "BI2", "MO4"}));
    page.Gather();
    EXPECT_EQ(settings_.devices[0].definitionMode, 1u);
    // The names kept so far were trends. Left in place, they would be looked for among the data
    // objects now that the mode has changed.
    EXPECT_TRUE(settings_.devices[0].objectNames.empty());

    // "Select all", Ctrl+A and "Unselect all".
    QTest::mouseClick(Find<QPushButton>(ids::kSelectAll), Qt::LeftButton);
    EXPECT_EQ(SelectedRows().size(), 3u);
    QTest::mouseClick(Find<QPushButton>(ids::kUnselectAll), Qt::LeftButton);
    EXPECT_TRUE(SelectedRows().empty());
    QTest::keyClick(Objects(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows().size(), 3u);
    EXPECT_FALSE(Find<QPushButton>(ids::kTest)->isVisible());
    Picture(page, "history_page");
}

TEST_F(HistoryPageTest, DevicesNoLongerDiscoveredLoseTheirEntries) {
    // Indexing alone creates a device without trends or objects, which is enough for it to count
    // as discovered.
    protocol_->devices[7];
    AddEntry("1200", {"TL1"});
    AddEntry("55", {"TL9"});
    AddEntry("7", {});
    settings_.selectedDevice = "55";
    CHistoryPage& page = Shown();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"1200", "7"}));
    // The selected device 55 is not on the network, so no device is chosen and the controls that
    // describe one are disabled.
    EXPECT_EQ(page.CurrentDevice(), "");
    EXPECT_FALSE(Find<QRadioButton>(ids::kTrendObjects)->isEnabled());

    auto devices = Find<QComboBox>(ids::kDevices);
    devices->setCurrentText("1200");
    EXPECT_EQ(SelectedRows(), std::vector<std::string>{"TL1"});
    // Going to device 7 and back stores the controls of 1200 and loads them again. The selection
    // has to survive that, and must not be mixed up with the empty one of device 7.
    devices->setCurrentText("7");
    devices->setCurrentText("1200");
    EXPECT_EQ(page.CurrentDevice(), "1200");
    EXPECT_EQ(SelectedRows(), std::vector<std::string>{"TL1"});

    // The device shown before leaves the network: showing the page again
    // drops its entry, and the next switch gathers into nothing.
    protocol_->devices.erase(kDevice);
    page.hide();
    page.show();
    EXPECT_EQ(Entries(), std::vector<std::string>{"7"});
    devices->setCurrentText("7");
    EXPECT_EQ(page.CurrentDevice(), "7");
    page.Gather();
    EXPECT_EQ(Entries(), std::vector<std::string>{"7"});
    EXPECT_EQ(settings_.selectedDevice, "7");
}

TEST_F(HistoryPageTest, AStoredDeviceIsFoundByItsWholeName) {
    protocol_->devices[120];
    AddEntry("120", {});
    settings_.selectedDevice = "12";
    // "12" is the beginning of "120", so a search by prefix would open the wrong device here and
    // later store its controls under that name. Index -1 is Qt's value for no choice.
    CHistoryPage& page = Shown();
    EXPECT_EQ(page.CurrentDevice(), "");
    EXPECT_EQ(Find<QComboBox>(ids::kDevices)->currentIndex(), -1);
    EXPECT_EQ(Entries(), std::vector<std::string>{"120"});

    page_.reset();
    protocol_->devices[12];
    CHistoryPage& again = Shown();
    EXPECT_EQ(again.CurrentDevice(), "12");
    EXPECT_EQ(Find<QComboBox>(ids::kDevices)->currentText(), "12");
    // Choosing a discovered device that has no entry adds one at the end, and the existing entry
    // stays as it was.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"120", "12"}));
}

TEST_F(HistoryPageTest, GatherBeforeTheFirstShowKeepsDeviceAndControlTag) {
    AddEntry("1200", {"TL1"});
    settings_.selectedDevice = "1200";
    settings_.controlTag = "TRIGGER";
    CHistoryPage& page = Page(client_);
    // The page was never shown, so its lists are not filled yet. Storing their blanks would wipe
    // the device, its objects and the control tag.
    page.Gather();
    EXPECT_EQ(settings_.selectedDevice, "1200");
    EXPECT_EQ(settings_.controlTag, "TRIGGER");
    EXPECT_EQ(settings_.devices[0].objectNames, std::vector<std::string>{"TL1"});
}

TEST_F(HistoryPageTest, GetHistoryShowsProgressAndTheEndReport) {
    AddEntry("1200", {"TL1"});
    settings_.selectedDevice = "1200";
    Shown();
    EXPECT_EQ(Find<QLineEdit>(ids::kLastTransfer)->text(), "");
    std::string progressText;
    int progressValue = -1;
    // The end report opens while the progress dialog is still there, so this is the moment to read
    // its final state. The starting value -1 tells a dialog that was not found from one standing
    // at 0 percent.
    boxes_.onAsk = [&](const std::string&) {
        if (CPleaseWaitDlg* dialog = OpenProgress()) {
            progressText = dialog->findChild<QLabel*>(ControlName(CPleaseWaitDlg::kProgressText))
                               ->text()
                               .toStdString();
            progressValue =
                dialog->findChild<QProgressBar*>(ControlName(CPleaseWaitDlg::kProgressBar))
                    ->value();
        }
    };
    QTest::mouseClick(Find<QPushButton>(ids::kGetHistory), Qt::LeftButton);
    EXPECT_EQ(progressText, "Device 1200\nObject TL1");
    EXPECT_EQ(progressValue, 100);
    ASSERT_EQ(boxes_.asked().size(), 1u);
    EXPECT_EQ(boxes_.asked()[0].text, "No error");
    EXPECT_EQ(boxes_.asked()[0].caption, "End of transfer");
    // The handler has returned by now, and the dialog must be gone with it.
    EXPECT_EQ(OpenProgress(), nullptr);
    EXPECT_FALSE(protocol_->Ranges().empty());
    const std::string shown = Find<QLineEdit>(ids::kLastTransfer)->text().toStdString();
    EXPECT_EQ(shown, LastTransferText(manager_->GetLastTransferTime()));
    // In a text such as "03/06/2024 07:08:09", the four characters from position 6 are the year. A
    // time that was never set would have 0000 there.
    EXPECT_NE(shown.substr(6, 4), "0000");
}

TEST_F(HistoryPageTest, GetHistoryReportsTheErrorCountAndTheLastError) {
    AddTrend(kDevice, 2, "TL2", 5);
    AddEntry("1200", {"TL1", "TL2"});
    settings_.selectedDevice = "1200";
    protocol_->rangeStatus = PELORIX_STATUS_TIMEOUT;
    Shown();
    QTest::mouseClick(Find<QPushButton>(ids::kGetHistory), Qt::LeftButton);
    ASSERT_EQ(boxes_.asked().size(), 1u);
    const std::string text = boxes_.asked()[0].text;
    const std::string head = "2 error(s) occured\n(see log file for details)\n\nLast error:\n";
    // An ASSERT, because the next substr would throw on a text shorter than the head.
    ASSERT_EQ(text.substr(0, head.size()), head);
    // Each of the two trends fails once, and the later one, TL2, must be the one reported. The 25
    // characters end just before the status text, which is left unchecked.
    EXPECT_EQ(text.substr(head.size(), 25), "Error reading trend TL2: ");
}

TEST_F(HistoryPageTest, CancelAnsweredNoLetsTheTransferFinish) {
    RunCancelled(plxprompt::Answer::No);
    // A failed ASSERT in RunCancelled leaves only that helper, so the number of boxes is checked
    // again before the second one is read.
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[1], "No error");
    EXPECT_FALSE(protocol_->Logged("E History: Transfer aborted"));
}

TEST_F(HistoryPageTest, CancelAnsweredYesEndsTheTransfer) {
    RunCancelled(plxprompt::Answer::Yes);
    ASSERT_EQ(BoxTexts().size(), 2u);
    // The abort itself counts as an error, so the report after a cancelled transfer gives one
    // error even though the device answered well.
    EXPECT_EQ(BoxTexts()[1].substr(0, 18), "1 error(s) occured");
    EXPECT_TRUE(protocol_->Logged("E History: Transfer aborted"));
}

TEST_F(HistoryPageTest, GetHistoryDuringAnAutomaticTransferIsRefused) {
    AddTrend(kDevice, 1, "TL1", 40);
    AddEntry("1200", {"TL1"});
    settings_.selectedDevice = "1200";
    protocol_->rangeDelay = 100ms;
    Shown();
    ASSERT_TRUE(manager_->Start(false, nullptr));
    QTest::mouseClick(Find<QPushButton>(ids::kGetHistory), Qt::LeftButton);
    // Just one box: the refused click started nothing, so no end report may follow. The running
    // transfer is then left to finish before the fixture is torn down.
    ASSERT_EQ(boxes_.asked().size(), 1u);
    EXPECT_EQ(boxes_.asked()[0].text, "Transfer already running");
    EXPECT_EQ(boxes_.asked()[0].caption, "Error");
    EXPECT_EQ(boxes_.asked()[0].icon, plxprompt::Icon::Stop);
    EXPECT_TRUE(WaitIdle());
}

TEST_F(HistoryPageTest, RelativeBoundsAreStoredAndLookRelative) {
    settings_.start = {1, 0, 0, 2};
    settings_.end = {1, 0, 0, 0};
    CHistoryPage& page = Shown();
    EXPECT_FALSE(Find<QDateEdit>(ids::kStartDate)->isVisible());
    EXPECT_TRUE(Find<QLineEdit>(ids::kStartDaysBack)->isVisible());
    EXPECT_EQ(Find<QLineEdit>(ids::kStartDaysBack)->text(), "2");
    EXPECT_EQ(Find<QTimeEdit>(ids::kStartTime)->displayFormat(), "HH:mm:ss");
    EXPECT_EQ(Find<QTimeEdit>(ids::kStartTime)->time(), QTime(0, 0));
    const QList<QLabel*> labels = page.findChildren<QLabel*>();
    // Visibility is looked up at each call, so the list of labels taken once still serves after
    // the start has been switched to an absolute date.
    auto count = [&](const char* text) {
        return std::count_if(labels.begin(), labels.end(),
                             [&](QLabel* l) { return l->text() == text && l->isVisible(); });
    };
    EXPECT_EQ(count("Days back"), 2);
    EXPECT_EQ(count("Time back"), 2);
    Picture(page, "history_page_relative");

    // The stored bounds are cleared so that the values checked next can only come from the
    // controls.
    settings_.start = {};
    settings_.end = {};
    page.Gather();
    EXPECT_EQ(settings_.start.relative, 1u);
    EXPECT_EQ(settings_.start.relativeDay, 2u);
    EXPECT_EQ(settings_.end.relativeDay, 0u);
    const time_t now = 1718000000;
    // A fixed "now" keeps the sum exact: two days back from 1718000000 is 1717827200. The end has
    // no offset and gives "now" itself.
    EXPECT_EQ(LocalSecondsSince1970(HistoryBoundTime(settings_.start, now)), now - 2 * 86400);
    EXPECT_EQ(LocalSecondsSince1970(HistoryBoundTime(settings_.end, now)), now);

    // Choice 0 is the absolute bound. Only the start changes, so one "Date" and one "Days back"
    // label remain visible.
    Find<QComboBox>(ids::kStartIndicator)->setCurrentIndex(0);
    EXPECT_TRUE(Find<QDateEdit>(ids::kStartDate)->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(ids::kStartDaysBack)->isVisible());
    EXPECT_EQ(count("Date"), 1);
    EXPECT_EQ(count("Days back"), 1);
}

TEST_F(HistoryPageTest, ControlTagComboAndSubscription) {
    const uint32_t trigger = AddHostTag("TRIGGER", BRX_TYPE_DIGITAL);
    const uint32_t other = AddHostTag("ALARM_ON", BRX_TYPE_DIGITAL);
    settings_.controlTag = "TRIGGER";
    CHistoryPage& page = Shown();
    auto combo = Find<QComboBox>(ids::kControlTag);
    // TRIGGER was added first, so finding ALARM_ON above it shows that the list is sorted by name.
    EXPECT_LT(combo->findText("ALARM_ON"), combo->findText("TRIGGER"));
    EXPECT_EQ(combo->findText("AV1_PV"), -1);
    EXPECT_EQ(combo->currentText(), "TRIGGER");
    EXPECT_EQ(settings_.controlTagId, trigger);

    host_.requests.clear();
    combo->setCurrentText("ALARM_ON");
    page.Gather();
    // The old tag is cancelled first and the new one subscribed after it. Without the cancel both
    // tags would report to the client.
    EXPECT_EQ(host_.requests, (std::vector<RecordingHost::Request>{{trigger, 2}, {other, 1}}));
    EXPECT_EQ(settings_.controlTag, "ALARM_ON");
    EXPECT_EQ(settings_.controlTagId, other);

    // A tag the host does not know subscribes nothing; the one held goes.
    host_.requests.clear();
    settings_.controlTag = "GONE";
    page.Apply();
    EXPECT_EQ(settings_.controlTagId, kNoControlTag);
    EXPECT_EQ(host_.requests, (std::vector<RecordingHost::Request>{{other, 2}}));
    EXPECT_TRUE(BoxTexts().empty());
}

// Each apply cancels the subscription it holds before it subscribes, so a
// tag replaced meanwhile (an import, a reload) no longer reaches the
// console's client.
TEST_F(HistoryPageTest, EveryApplyCancelsTheSubscriptionItHolds) {
    const uint32_t trigger = AddHostTag("TRIGGER", BRX_TYPE_DIGITAL);
    const uint32_t other = AddHostTag("ALARM_ON", BRX_TYPE_DIGITAL);
    settings_.controlTag = "TRIGGER";
    CHistoryPage& page = Shown();
    host_.requests.clear();
    page.Apply();
    // Applying an unchanged tag name still cancels and subscribes again. The page must not skip
    // this on the ground that the name is the same.
    EXPECT_EQ(host_.requests, (std::vector<RecordingHost::Request>{{trigger, 2}, {trigger, 1}}));

    settings_.controlTag = "ALARM_ON";
    page.Apply();
    EXPECT_EQ(settings_.controlTagId, other);
    // Writes a tag once and returns how many messages that added for the console's client. Taking
    // the difference leaves out messages that were already waiting.
    const auto queuedAfterPut = [&](uint32_t tag) {
        uint32_t before = 0;
        uint32_t after = 0;
        EXPECT_EQ(BrxGetMsgQueueCount(client_, &before), BRX_OK);
        EXPECT_EQ(BrxPutGateVal(client_, tag, 0, 1.0, 0, 0), BRX_OK);
        EXPECT_EQ(BrxGetMsgQueueCount(client_, &after), BRX_OK);
        return after - before;
    };
    EXPECT_EQ(queuedAfterPut(trigger), 0u);
    EXPECT_EQ(queuedAfterPut(other), 1u);
}

TEST_F(HistoryPageTest, WithoutHostClientTheTagComboStaysEmpty) {
    AddHostTag("TRIGGER", BRX_TYPE_DIGITAL);
    CHistoryPage& page = Page(kNoHostClient);
    page.show();
    // Page and show both run with the missing client, yet the user is told only once. The combo
    // stays empty although a digital tag exists.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Brxpro is not Active"});
    EXPECT_EQ(Find<QComboBox>(ids::kControlTag)->count(), 0);
}

TEST_F(HistoryPageTest, TheTagWalkIsBoundedByTheHostsIdCount) {
    host_.failEveryTag = true;
    for (int i = 0; i < 3; ++i)
        AddHostTag(("T" + std::to_string(i)).c_str(), BRX_TYPE_DIGITAL);
    EXPECT_TRUE(DigitalTagNames(host_, client_).empty());
    // When each read fails, the number of ids is the only thing that can end the walk. The bound
    // is taken from the simulator and not written as 3, because SetUp has already added a tag.
    EXPECT_EQ(host_.tagReads, static_cast<int>(BrxSimTagCount()));
    host_.tagReads = 0;
    EXPECT_TRUE(DigitalTagNames(host_, kNoHostClient).empty());
    EXPECT_LE(host_.tagReads, 1);
}

TEST_F(HistoryPageTest, TheStartupOptionStartsOneAutomaticTransfer) {
    AddEntry("1200", {"TL1"});
    allPropPages.general.startupFlags = kStartupTransferHistory;
    // The option is acted on while the page is made and applied, so the flag can be cleared right
    // afterwards. It is global and must not reach later tests.
    Page(client_);
    allPropPages.general.startupFlags = 0;
    EXPECT_TRUE(WaitIdle());
    const std::vector<std::string> log = protocol_->Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "I History: Start of transfer"), 1);
    EXPECT_FALSE(protocol_->Ranges().empty());
}

// The transfer is the driver's: the page leaves it running, and usable,
// when it goes.
TEST_F(HistoryPageTest, DestroyingThePageLeavesTheTransferToItsOwner) {
    // At 50 ms a read, 200 records keep the transfer running past the end of the page.
    AddTrend(kDevice, 1, "TL1", 200);
    AddEntry("1200", {"TL1"});
    protocol_->rangeDelay = 50ms;
    Page(client_);
    ASSERT_TRUE(manager_->Start(false, nullptr));
    page_.reset();
    EXPECT_TRUE(manager_->IsRunning());
    manager_->Stop();
    EXPECT_TRUE(protocol_->Logged("E History: Transfer aborted"));
    // A transfer that was stopped must not block the next one, so the same manager has to accept a
    // new start.
    EXPECT_TRUE(manager_->Start(true, nullptr));
    EXPECT_TRUE(WaitIdle());
}

// Without the driver's transfer the page refuses "Get history" and shows
// no last transfer; the start-up option starts nothing.
TEST_F(HistoryPageTest, WithoutATransferGetHistoryIsRefused) {
    // Reset before the page is made, so its manager function gives nullptr from the first call on.
    manager_.reset();
    AddEntry("1200", {"TL1"});
    settings_.selectedDevice = "1200";
    allPropPages.general.startupFlags = kStartupTransferHistory;
    CHistoryPage& page = Shown();
    allPropPages.general.startupFlags = 0;
    EXPECT_EQ(page.Manager(), nullptr);
    EXPECT_EQ(Find<QLineEdit>(ids::kLastTransfer)->text(), "");
    QTest::mouseClick(Find<QPushButton>(ids::kGetHistory), Qt::LeftButton);
    ASSERT_EQ(boxes_.asked().size(), 1u);
    EXPECT_EQ(boxes_.asked()[0].text, "History transfer not available");
    EXPECT_EQ(boxes_.asked()[0].caption, "Error");
    EXPECT_TRUE(protocol_->Ranges().empty());
}

// The History tab of a real console whose history job is the driver's, over
// scripted devices, with the page wired to the driver's transfer as the
// driver wires it.
class HistoryPageConsole : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        // The C library takes over a changed TZ when tzset() is called. This holds for the whole
        // process and makes local time equal to UTC.
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_EQ(BrxMkClient("console", 1, 0, &client_), BRX_OK);
        ASSERT_GE(tags_.AddTag("AV1.PV", kDevice, kAV1, PLX_PROP_PRESENT_VALUE, nullptr, 0,
                               AddHostTag("AV1_PV", BRX_TYPE_FLOAT)),
                  0);
        for (uint32_t instance : {1u, 2u})
            AddTrend(*protocol_, kDevice, instance, "TL" + std::to_string(instance), 60);
        allPropPages.general.startupFlags = 0;
        StoreEntry();
        job_ = std::make_shared<CHistoryJob>(protocol_, allPropPages.history, &tags_, 10);
        DmqSetConsoleJobs(nullptr, job_);
        // Only the protocol and the host client are replaced. The manager stays the one the
        // driver's environment supplies, which is what these tests are about. The function
        // captures the fixture, so TearDown must put the standard factory back.
        DmqSetConsolePageFactory(DmqConsoleTab::History, [this](QWidget* parent) {
            HistoryPageEnv env = DmqDriverHistoryPageEnv(*boxes_);
            env.protocol = protocol_;
            env.hostClient = client_;
            return std::make_unique<CHistoryPage>(env, allPropPages.history, parent);
        });
    }
    void TearDown() override {
        // The console goes first, because its page uses the job and the global settings. The job
        // is then withdrawn from the driver before the fixture lets go of it, and the settings are
        // reset for the next test.
        ConsoleFixture::TearDown();
        DmqSetConsoleJobs(nullptr, nullptr);
        job_.reset();
        DmqSetConsolePageFactory(DmqConsoleTab::History, DmqCreateHistoryPage);
        allPropPages = AllPropPages();
        BrxRmClient(client_);
    }
    // Both trends of the device from long ago up to now, in the driver's
    // settings.
    static void StoreEntry() {
        // Assigns into the existing object, so a job or page already working on
        // allPropPages.history sees the new values. A page still needs an Apply to show them.
        allPropPages.history = HistorySettings{};
        allPropPages.history.start = {1, 0, 0, 20000};
        allPropPages.history.end = {1, 0, 0, 0};
        HistoryDeviceItem& entry = allPropPages.history.devices.emplace_back();
        entry.deviceName = "1200";
        entry.objectNames = {"TL1", "TL2"};
    }
    // The first use of the console also makes its page, so start-up flags have to be set before.
    // The cast to a reference throws when the tab holds another kind of page.
    CHistoryPage& HistoryPage() {
        return dynamic_cast<CHistoryPage&>(*Console().Page(DmqConsoleTab::History));
    }
    CHistoryPage& ShownHistoryPage() {
        Console().SelectPage(static_cast<int>(DmqConsoleTab::History));
        return HistoryPage();
    }
    bool WaitIdle() {
        return SpinUntil([&] { return !job_->IsRunning(); });
    }
    size_t Starts() const {
        const std::vector<std::string> log = protocol_->Log();
        return static_cast<size_t>(
            std::count(log.begin(), log.end(), "I History: Start of transfer"));
    }
    std::shared_ptr<CScriptedTrendDevices> protocol_ = std::make_shared<CScriptedTrendDevices>();
    CTagList tags_;
    std::shared_ptr<CHistoryJob> job_;
    uint8_t client_ = 0;
};

TEST_F(HistoryPageConsole, TheConsolesRequestReachesTheDriversTransfer) {
    CHistoryPage& page = ShownHistoryPage();
    Picture(Console(), "history_console");
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.CurrentDevice(), "");
    EXPECT_EQ(page.Manager().get(), &job_->Manager());
    // The stored entry names both trends. The reference picks trend log 2 of the device, and the
    // transfer must then read that one alone. The console takes ownership of the reference.
    auto reference = std::make_unique<PELORIX_DEV_OBJ_REFERENCE>();
    reference->DevPresent = 1;
    reference->Dev = PELORIX_OBJECT_ID{PLX_OBJ_DEVICE, kDevice};
    reference->ObjID = PELORIX_OBJECT_ID{PLX_OBJ_TREND_LOG, 2};
    Console().HistoryTransfer(std::move(reference));
    ASSERT_TRUE(WaitIdle());
    const std::vector<ScriptedRange> ranges = protocol_->Ranges();
    // Without this the loop below would pass on an empty list, with nothing read at all.
    ASSERT_FALSE(ranges.empty());
    for (const ScriptedRange& range : ranges)
        EXPECT_EQ(range.trend, 2u);
}

// One transfer at a time between the console's automatic requests and the
// page's "Get history", whichever comes first.
TEST_F(HistoryPageConsole, GetHistoryDuringTheConsolesTransferIsRefused) {
    protocol_->rangeDelay = 100ms;
    CHistoryPage& page = ShownHistoryPage();
    // A null reference names no single trend, so the request is for the stored entries.
    Console().HistoryTransfer(nullptr);
    ASSERT_TRUE(job_->IsRunning());
    QTest::mouseClick(qobject_cast<QPushButton*>(page.Control(ids::kGetHistory)), Qt::LeftButton);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Transfer already running"});
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Starts(), 1u);
}

// The refusal is logged, and so is the manual transfer's last error.
TEST_F(HistoryPageConsole, TheConsolesRequestDuringGetHistoryIsRefused) {
    protocol_->rangeDelay = 100ms;
    // One trend, so that the manual transfer's only error is the refusal.
    allPropPages.history.devices[0].objectNames = {"TL1"};
    CHistoryPage& page = ShownHistoryPage();
    bool requestedWhileRunning = false;
    // Armed before the click, since the handler keeps this thread until the transfer ends. The
    // state is noted again at the moment of the request, to prove that it came during the transfer
    // and not after it.
    auto request = plxtest::act_when([&] { return job_->IsRunning(); },
                                     [&] {
                                         requestedWhileRunning = job_->IsRunning();
                                         Console().HistoryTransfer(nullptr);
                                     },
                                     std::chrono::milliseconds(kSpinBoundMs));
    QTest::mouseClick(qobject_cast<QPushButton*>(page.Control(ids::kGetHistory)), Qt::LeftButton);
    ASSERT_TRUE(requestedWhileRunning);
    EXPECT_EQ(Starts(), 1u);
    EXPECT_TRUE(protocol_->Logged("E History: Can't start transfer because already running"));
    ASSERT_EQ(BoxTexts().size(), 1u);
    // The refused request is counted as an error of the transfer that is running, so it turns up
    // in the manual report although that transfer read its trend without trouble.
    EXPECT_EQ(BoxTexts()[0],
              "1 error(s) occured\n(see log file for details)\n\nLast error:\nCan't start "
              "transfer because already running");
    EXPECT_FALSE(job_->IsRunning());
}

// The driver's end during "Get history": the console waits for the handler,
// which ends and joins the transfer and opens no report for the ending
// console to wait on.
TEST_F(HistoryPageConsole, TheDriversEndDuringGetHistoryEndsTheTransferFirst) {
    protocol_->rangeDelay = 100ms;
    DmqSetConsoleFactory(nullptr);
    CTagList tags;
    OnWorker([&] { DmqManager.Start(1, &tags, kSpinBoundMs); });
    // The console has loaded its settings file meanwhile.
    StoreEntry();
    // The console here is made by the driver and not by the fixture, so its page has to be
    // searched for among all widgets.
    CHistoryPage* page = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto found = dynamic_cast<CHistoryPage*>(widget))
            page = found;
    }
    ASSERT_NE(page, nullptr);
    // The page still shows what it was loaded with. This brings the entry stored just above into
    // its controls.
    page->Apply();
    bool stoppedWhileRunning = false;
    std::thread stopper;
    auto stop = plxtest::act_when([&] { return job_->IsRunning(); },
                                  [&] {
                                      stoppedWhileRunning = job_->IsRunning();
                                      // Stop waits for the console, and this thread is the one
                                      // inside the console's handler. Called directly from here it
                                      // would wait for itself, so it gets a thread of its own.
                                      stopper = std::thread([] { DmqManager.Stop(kSpinBoundMs); });
                                  },
                                  std::chrono::milliseconds(kSpinBoundMs));
    page->OnGetHistory();
    EXPECT_FALSE(job_->IsRunning());
    EXPECT_TRUE(BoxTexts().empty());
    // The checks up to the join are EXPECTs on purpose of order: leaving the test early would
    // destroy a thread not yet joined, which ends the process. The join comes once the driver has
    // stopped, so it does not hold this thread while Stop still needs the console.
    EXPECT_TRUE(SpinUntil([] { return !DmqManager.IsRunning(); }));
    // When the action never ran, no thread was started, and join() on an empty std::thread throws.
    if (stopper.joinable())
        stopper.join();
    EXPECT_TRUE(stoppedWhileRunning);
    EXPECT_TRUE(protocol_->Logged("E History: Transfer aborted"));
}

TEST_F(HistoryPageConsole, TheStartupOptionStartsExactlyOneTransfer) {
    allPropPages.general.startupFlags = kStartupTransferHistory;
    HistoryPage();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Starts(), 1u);
    EXPECT_FALSE(protocol_->Ranges().empty());
}

TEST_F(HistoryPageConsole, ShutdownDuringATransferLeavesNoThread) {
    protocol_->rangeDelay = 200ms;
    HistoryPage();
    // Counted after the console and its page exist, so that the difference is the transfer's own
    // thread and not one of theirs.
    const size_t before = plxtest::thread_count();
    Console().HistoryTransfer(nullptr);
    ASSERT_TRUE(job_->IsRunning());
    EXPECT_GT(plxtest::thread_count(), before);
    Console().Shutdown();
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(Console().Page(DmqConsoleTab::History), nullptr);
    // At most as many as before, not exactly as many, since the shutdown may also end other
    // threads of the console.
    EXPECT_LE(plxtest::thread_count(), before);
    EXPECT_TRUE(protocol_->Logged("E History: Transfer aborted"));
    // The driver's transfer takes the next request.
    EXPECT_TRUE(job_->Manager().Start(true, nullptr));
    ASSERT_TRUE(WaitIdle());
}

} // namespace
