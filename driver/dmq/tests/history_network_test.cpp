// An automatic history transfer through the real client layer and service:
// a device of the server library serves its trend log's buffer through its
// ReadRange hook, and the records land in the host's history file of the
// tag that reads the logged property, in a network namespace of the test's
// own.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "ControlName.h"
#include "DmqProtocol.h"
#include "HistoryFile.h"
#include "HistoryManager.h"
#include "HistoryPage.h"
#include "HistoryPageIds.h"
#include "HostClient.h"
#include "PleaseWaitDlg.h"
#include "XmlCach.h"
#include "brx_sim.h"
#include "client_network.h"
#include "plxenums.h"
#include "qt_offscreen.h"

namespace {

using brxtest::ClientNetwork;
using namespace std::chrono_literals;
namespace ids = dmqctl::history;

// The tag address and the expected progress text below spell this number out as 1102, and the
// device program has to serve it, so they change together.
constexpr uint32_t kTrendDevice = 1102;
constexpr int kRecords = 12;
// Less than the 12 records and no divisor of them, so the log does not fit into one buffer and
// cannot end on a full one.
constexpr int32_t kBufferSize = 5;
constexpr int kDiscoveryRounds = 5;

class HistoryNetwork : public ClientNetwork {
protected:
    // Its ASSERTs leave only this function, so each test must check HasFatalFailure after calling
    // it.
    void start() {
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_TRUE(device_side_.start()) << device_side_.log();
        device_ = device_side_.run({brxtest::program("dmq_trend_device")}, "Trend device: serves");
        ASSERT_NE(device_, nullptr) << device_side_.log();
        start_client("WHOISTIMEOUT 1\n");
        if (HasFatalFailure())
            return;
        // Discovery fills the handle table, the cache the object tree.
        CXmlCach cache(false);
        // One round may end before the device has answered, so discovery is repeated until the
        // client knows it, at most five times. The ASSERT after the loop tells the two endings
        // apart.
        for (int i = 0; i < kDiscoveryRounds && !client_->isDeviceEnable(kTrendDevice); ++i)
            ASSERT_TRUE(cache.Refresh(nullptr, nullptr));
        ASSERT_TRUE(client_->isDeviceEnable(kTrendDevice)) << driver_log();
        cache.Save();
    }

    // The host tag of the trend's logged point, in a host working in the
    // current folder; with the tag list that maps it.
    uint32_t HostTag(CTagList& tags) {
        // The host works in the test's folder, so its history files appear where the first test
        // looks for them.
        EXPECT_EQ(BrxSimSetWorkDir(std::filesystem::current_path().c_str()), BRX_OK);
        BRX_SIM_TAG tag{};
        tag.name = "ROOM_TEMP";
        tag.address = "1102.AV1.PV";
        tag.type = BRX_TYPE_FLOAT;
        uint32_t tagId = 0;
        EXPECT_EQ(BrxSimAddTag(&tag, &tagId), BRX_OK);
        // This entry ties analog value 1 of the device to the host tag. The trend logs that
        // property, and the transfer needs the entry to know which tag its records belong to.
        EXPECT_GE(tags.AddTag(tag.address, kTrendDevice, PELORIX_OBJECT_ID{PLX_OBJ_ANALOG_VALUE, 1},
                              PLX_PROP_PRESENT_VALUE, nullptr, 0, tagId),
                  0);
        return tagId;
    }
    // The records of the tag's host history.
    static std::vector<BRX_HIST_REC> HistoryOf(uint32_t tagId) {
        CHostClient reader("history reader");
        EXPECT_TRUE(reader.Connect());
        BRX_HIST_QUERY query{};
        query.tagId = tagId;
        query.from = 0;
        // From 0 to the largest time, so a record stored under a wrong time is still read and then
        // fails the comparison.
        query.to = UINT32_MAX;
        CHistoryFile file;
        // There is room for one record more than expected, so a surplus record shows up as a count
        // of 13 and is not cut off.
        std::vector<BRX_HIST_REC> records(kRecords + 1);
        uint32_t count = 0;
        if (file.Open(reader, BRX_HIST_READ, &query)) {
            // The count goes in as the room in the array and comes back as the number of records
            // read. If the file does not open it stays 0, and the caller gets an empty list.
            count = static_cast<uint32_t>(records.size());
            EXPECT_TRUE(file.Read(&count, records.data()));
            file.Close();
        }
        reader.Disconnect();
        records.resize(count);
        return records;
    }
};

// The History page's boxes, each with what the progress dialog showed.
class ProgressWatch : public plxprompt::MessageBox {
public:
    // The box is answered at once, so nothing waits for a user, and the progress text is taken at
    // the moment the page asks.
    plxprompt::Answer Ask(const std::string& text, const std::string&, plxprompt::Buttons,
                          plxprompt::Icon) override {
        // The progress dialog is not handed to the box, so it is looked for among the
        // application's top-level windows.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto dialog = dynamic_cast<CPleaseWaitDlg*>(widget))
                progress = dialog->findChild<QLabel*>(ControlName(CPleaseWaitDlg::kProgressText))
                               ->text()
                               .toStdString();
        }
        boxes.push_back(text);
        return plxprompt::Answer::Ok;
    }
    std::vector<std::string> boxes;
    std::string progress;
};

TEST_F(HistoryNetwork, AutomaticTransferLandsTheTrendLogInTheHostHistory) {
    IN_OWN_NETWORK();
    start();
    if (HasFatalFailure())
        return;
    const std::filesystem::path host = std::filesystem::current_path();
    CTagList tags;
    const uint32_t tagId = HostTag(tags);

    HistorySettings settings;
    // The reference points into the vector, so no further device may be added while it is in use.
    HistoryDeviceItem& entry = settings.devices.emplace_back();
    entry.deviceName = std::to_string(kTrendDevice);
    entry.objectNames = {"TL1"};
    CBacGeneralProtocol protocol(*client_);
    {
        // The manager works with the settings, protocol and tags declared before it. Its own block
        // ends it before the history is read back.
        CHistoryManager manager(settings, protocol, &tags, kBufferSize);
        // Start returns while the transfer is still running, so the test polls for its end, for 60
        // seconds at most.
        ASSERT_TRUE(manager.Start(false, nullptr));
        ASSERT_TRUE(plxtest::wait_until([&] { return !manager.IsRunning(); }, 60s));
        EXPECT_EQ(manager.GetProgress().errorCount, 0u) << manager.GetProgress().lastError << "\n"
                                                        << driver_log();
    }
    // The device's own log proves that the records were asked for over the network.
    EXPECT_NE(device_side_.log().find("Trend device: read range type 5"), std::string::npos)
        << device_side_.log();

    // The history file holds the device's buffer, read back through the
    // host's history interface.
    ASSERT_TRUE(std::filesystem::exists(host / "history" / (std::to_string(tagId) + ".yfq")));
    const std::vector<BRX_HIST_REC> records = HistoryOf(tagId);
    ASSERT_EQ(records.size(), static_cast<size_t>(kRecords)) << driver_log();
    // The first record is from 1 June 2024, 10:00:00 UTC. Months count from 0 in this structure,
    // so 5 is June, and timegm reads the fields as UTC.
    std::tm first{};
    first.tm_year = 2024 - 1900;
    first.tm_mon = 5;
    first.tm_mday = 1;
    first.tm_hour = 10;
    const uint32_t start = static_cast<uint32_t>(timegm(&first));
    for (int i = 0; i < kRecords; ++i) {
        const BRX_HIST_REC r = records[static_cast<size_t>(i)];
        EXPECT_EQ(r.tagId, tagId);
        // The records are a minute apart, so the twelfth is from 10:11:00.
        EXPECT_EQ(r.time, start + 60u * static_cast<uint32_t>(i));
        EXPECT_EQ(r.kind, BRX_HIST_KIND_VALUE);
        // The value is copied because it lies at byte 12 of the record, which is not aligned for a
        // double, and EXPECT_EQ takes its arguments by reference.
        const double value = r.value;
        // The values rise by a quarter from 20.0 to 22.75, so a lost, doubled or swapped record is
        // noticed.
        EXPECT_EQ(value, 20.0 + i / 4.0) << i;
    }
}

TEST_F(HistoryNetwork, GetHistoryOnThePageWritesTheTrendIntoTheHostHistory) {
    IN_OWN_NETWORK();
    start();
    if (HasFatalFailure())
        return;
    CTagList tags;
    const uint32_t tagId = HostTag(tags);
    uint8_t console = 0;
    ASSERT_EQ(BrxMkClient("console", 1, 0, &console), BRX_OK);

    HistorySettings settings;
    // The selected device and the entry's name are the same text, and the page must show this
    // device as the current one before the click.
    settings.selectedDevice = std::to_string(kTrendDevice);
    HistoryDeviceItem& entry = settings.devices.emplace_back();
    entry.deviceName = settings.selectedDevice;
    entry.objectNames = {"TL1"};
    // From long before the records up to now.
    settings.start = {1, 0, 0, 20000};
    // Zero days back is the moment of the transfer itself. The start bound lies 20000 days back,
    // nearly 55 years, well before the first record of 2024.
    settings.end = {1, 0, 0, 0};
    // The manager is built on a reference to the protocol, so the protocol is declared first and
    // is destroyed after it.
    auto protocol = std::make_shared<CBacGeneralProtocol>(*client_);
    auto manager = std::make_shared<CHistoryManager>(settings, *protocol, &tags, kBufferSize);
    ProgressWatch boxes;
    HistoryPageEnv env;
    env.protocol = protocol;
    // The page gets the same manager at every call, and the captured pointer keeps it alive.
    env.manager = [manager] { return manager; };
    env.hostClient = console;
    env.host = &HostRuntimeHistoryPageHost();
    env.messages = &boxes;
    {
        CHistoryPage page(env, settings);
        page.Apply();
        page.show();
        ASSERT_EQ(page.CurrentDevice(), settings.selectedDevice);
        // The box is checked without any waiting, so the whole transfer has to run before the
        // click returns.
        QTest::mouseClick(qobject_cast<QPushButton*>(page.Control(ids::kGetHistory)),
                          Qt::LeftButton);
    }
    ASSERT_EQ(boxes.boxes, std::vector<std::string>{"No error"}) << driver_log();
    // Taken while the box was being asked, so the dialog was still there and named the last object
    // transferred.
    EXPECT_EQ(boxes.progress, "Device 1102\nObject TL1");
    const std::vector<BRX_HIST_REC> records = HistoryOf(tagId);
    ASSERT_EQ(records.size(), static_cast<size_t>(kRecords)) << driver_log();
    for (int i = 0; i < kRecords; ++i) {
        const BRX_HIST_REC r = records[static_cast<size_t>(i)];
        EXPECT_EQ(r.tagId, tagId);
        const double value = r.value;
        EXPECT_EQ(value, 20.0 + i / 4.0) << i;
    }
    // The page that used this client is gone by now, so the client can be given back to the host.
    BrxRmClient(console);
}

} // namespace
