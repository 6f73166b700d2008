// An automatic history transfer through the real client layer and service:
// a device of the server library serves its trend log's buffer through its
// ReadRange hook, and the records land in the host's history file of the
// tag that reads the logged property, in a network namespace of the test's
// own.
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "DmqProtocol.h"
#include "HistoryFile.h"
#include "HistoryManager.h"
#include "HostClient.h"
#include "XmlCach.h"
#include "brx_sim.h"
#include "client_network.h"
#include "plxenums.h"

namespace {

using brxtest::ClientNetwork;
using namespace std::chrono_literals;

constexpr uint32_t kTrendDevice = 1102;
constexpr int kRecords = 12;
constexpr int32_t kBufferSize = 5;
constexpr int kDiscoveryRounds = 5;

class HistoryNetwork : public ClientNetwork {
protected:
    void start() {
        ASSERT_TRUE(device_side_.start()) << device_side_.log();
        device_ = device_side_.run({brxtest::program("dmq_trend_device")}, "Trend device: serves");
        ASSERT_NE(device_, nullptr) << device_side_.log();
        start_client("WHOISTIMEOUT 1\n");
        if (HasFatalFailure())
            return;
        // Discovery fills the handle table, the cache the object tree.
        CXmlCach cache(false);
        for (int i = 0; i < kDiscoveryRounds && !client_->isDeviceEnable(kTrendDevice); ++i)
            ASSERT_TRUE(cache.Refresh(nullptr, nullptr));
        ASSERT_TRUE(client_->isDeviceEnable(kTrendDevice)) << driver_log();
        cache.Save();
    }
};

TEST_F(HistoryNetwork, AutomaticTransferLandsTheTrendLogInTheHostHistory) {
    IN_OWN_NETWORK();
    setenv("TZ", "UTC", 1);
    tzset();
    start();
    if (HasFatalFailure())
        return;
    const std::filesystem::path host = std::filesystem::current_path();
    ASSERT_EQ(BrxSimSetWorkDir(host.c_str()), BRX_OK);
    BRX_SIM_TAG tag{};
    tag.name = "ROOM_TEMP";
    tag.address = "1102.AV1.PV";
    tag.type = BRX_TYPE_FLOAT;
    uint32_t tagId = 0;
    ASSERT_EQ(BrxSimAddTag(&tag, &tagId), BRX_OK);
    CTagList tags;
    ASSERT_GE(tags.AddTag(tag.address, kTrendDevice, PELORIX_OBJECT_ID{PLX_OBJ_ANALOG_VALUE, 1},
                          PLX_PROP_PRESENT_VALUE, nullptr, 0, tagId),
              0);

    HistorySettings settings;
    HistoryDeviceItem& entry = settings.devices.emplace_back();
    entry.deviceName = std::to_string(kTrendDevice);
    entry.objectNames = {"TL1"};
    CBacGeneralProtocol protocol(*client_);
    {
        CHistoryManager manager(settings, protocol, &tags, kBufferSize);
        ASSERT_TRUE(manager.Start(false, nullptr));
        ASSERT_TRUE(plxtest::wait_until([&] { return !manager.IsRunning(); }, 60s));
        EXPECT_EQ(manager.GetProgress().errorCount, 0u) << manager.GetProgress().lastError << "\n"
                                                        << driver_log();
    }
    EXPECT_NE(device_side_.log().find("Trend device: read range type 5"), std::string::npos)
        << device_side_.log();

    // The history file holds the device's buffer, read back through the
    // host's history interface.
    ASSERT_TRUE(std::filesystem::exists(host / "history" / (std::to_string(tagId) + ".yfq")));
    CHostClient reader("history reader");
    ASSERT_TRUE(reader.Connect());
    BRX_HIST_QUERY query{};
    query.tagId = tagId;
    query.from = 0;
    query.to = UINT32_MAX;
    CHistoryFile file;
    ASSERT_TRUE(file.Open(reader, BRX_HIST_READ, &query));
    std::vector<BRX_HIST_REC> records(kRecords + 1);
    uint32_t count = static_cast<uint32_t>(records.size());
    ASSERT_TRUE(file.Read(&count, records.data()));
    ASSERT_EQ(count, static_cast<uint32_t>(kRecords)) << driver_log();
    std::tm first{};
    first.tm_year = 2024 - 1900;
    first.tm_mon = 5;
    first.tm_mday = 1;
    first.tm_hour = 10;
    const uint32_t start = static_cast<uint32_t>(timegm(&first));
    for (int i = 0; i < kRecords; ++i) {
        const BRX_HIST_REC r = records[static_cast<size_t>(i)];
        EXPECT_EQ(r.tagId, tagId);
        EXPECT_EQ(r.time, start + 60u * static_cast<uint32_t>(i));
        EXPECT_EQ(r.kind, BRX_HIST_KIND_VALUE);
        const double value = r.value;
        EXPECT_EQ(value, 20.0 + i / 4.0) << i;
    }
    file.Close();
    reader.Disconnect();
}

} // namespace
