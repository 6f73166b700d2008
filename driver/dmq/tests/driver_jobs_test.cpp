// The driver's jobs as the console sees them: the history job carries the
// console's transfer request to the history manager and the console's end
// cancels and joins a running transfer; the driver's start and end hand the
// job over the client layer to the console and take it back.
#include <chrono>

#include "AutomaticBackupJob.h"
#include "DriverJobs.h"
#include "HistoryJob.h"
#include "console_fixture.h"
#include "plxenums.h"
#include "scripted_trend_devices.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kDevice = 1200;
const PELORIX_OBJECT_ID kAV1{PLX_OBJ_ANALOG_VALUE, 1};

class DriverJobsTest : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        BRX_SIM_TAG tag{};
        tag.name = "AV1_PV";
        tag.address = "";
        tag.type = BRX_TYPE_FLOAT;
        uint32_t id = 0;
        ASSERT_EQ(BrxSimAddTag(&tag, &id), BRX_OK);
        ASSERT_GE(tags_.AddTag("AV1.PV", kDevice, kAV1, PLX_PROP_PRESENT_VALUE, nullptr, 0, id), 0);
        ScriptedTrendDevice& device = devices_->devices[kDevice];
        device.dataObjects.push_back({kAV1, "AV1"});
        ScriptedTrend& trend = device.trends[3];
        trend.name = "TL1";
        trend.logged.ObjID = kAV1;
        trend.logged.PropID = PLX_PROP_PRESENT_VALUE;
        trend.logged.Index = -1;
        for (int i = 0; i < 1000; ++i)
            trend.records.push_back(
                ScriptedRealRecord(ScriptedStamp(2024, 6, static_cast<uint8_t>(1 + i / 1440),
                                                 static_cast<uint8_t>(i / 60 % 24),
                                                 static_cast<uint8_t>(i % 60), 0, 0),
                                   i));
        devices_->rangeDelay = 50ms;
        HistoryDeviceItem& entry = settings_.devices.emplace_back();
        entry.deviceName = std::to_string(kDevice);
        entry.objectNames = {"TL1"};
    }
    void TearDown() override {
        DmqEndDriverJobs();
        DmqSetConsoleJobs(nullptr, nullptr);
        ConsoleFixture::TearDown();
    }
    bool Logged(const std::string& text) const { return devices_->Logged(text); }

    std::shared_ptr<CScriptedTrendDevices> devices_ = std::make_shared<CScriptedTrendDevices>();
    HistorySettings settings_;
    CTagList tags_;
};

TEST_F(DriverJobsTest, TheConsolesRequestStartsATransferThatItsEndCancelsAndJoins) {
    auto job = std::make_shared<CHistoryJob>(devices_, settings_, &tags_, 10);
    DmqSetConsoleJobs(nullptr, job);
    Console().HistoryTransfer(nullptr);
    ASSERT_TRUE(plxtest::wait_until([&] { return devices_->Ranges().size() >= 2; }, 30s));
    EXPECT_TRUE(job->IsRunning());

    Console().Shutdown();
    EXPECT_FALSE(job->IsRunning());
    EXPECT_EQ(ended_, 1);
    EXPECT_TRUE(Logged("E History: Transfer aborted"));
    EXPECT_TRUE(Logged("I History: End of transfer"));
    const size_t requests = devices_->Ranges().size();
    EXPECT_LT(requests, 100u);

    // The joined manager takes the next request.
    EXPECT_TRUE(job->Manager().Start(true, nullptr));
    job->Cancel();
    EXPECT_FALSE(job->IsRunning());
}

TEST_F(DriverJobsTest, TheDriversStartAndEndHandBothJobsToTheConsole) {
    DmqSetConsoleJobs(nullptr, nullptr);
    EXPECT_EQ(DmqHistoryManager(), nullptr);

    CBacGeneral& layer = *CBacGeneral::GetInstance();
    DmqStartDriverJobs(layer, &tags_);
    auto first = std::dynamic_pointer_cast<CHistoryJob>(DmqHistoryJob());
    ASSERT_NE(first, nullptr);
    const std::shared_ptr<IDmqBackupJob> backup = DmqBackupJob();
    ASSERT_NE(std::dynamic_pointer_cast<CAutomaticBackupJob>(backup), nullptr);
    std::shared_ptr<CHistoryManager> manager = DmqHistoryManager();
    EXPECT_EQ(manager.get(), &first->Manager());

    // A second start replaces the job.
    DmqStartDriverJobs(layer, &tags_);
    EXPECT_NE(DmqHistoryJob(), first);
    EXPECT_NE(DmqHistoryManager(), manager);
    EXPECT_NE(DmqBackupJob(), backup);

    DmqEndDriverJobs();
    EXPECT_EQ(DmqHistoryJob(), nullptr);
    EXPECT_EQ(DmqHistoryManager(), nullptr);
    EXPECT_EQ(DmqBackupJob(), nullptr);
    // A page that still holds the manager holds a live, idle object.
    EXPECT_FALSE(manager->IsRunning());
}

} // namespace
