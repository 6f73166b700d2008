// The device status poll's thread beside the rebuilds of its list (clear,
// stop, add, start) and a reader that stops answering, built from the
// sources under ThreadSanitizer: the thread sees only its copy of the list,
// and a stop that times out leaves it nothing of its owner.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "DeviceStatusPoll.h"
#include "fake_browser_client.h"
#include "plx_testenv.h"

namespace {

using namespace std::chrono_literals;

// A client whose reads take a while, so that stops meet reads under way.
class SlowClient final : public IBrowserClient {
public:
    int32_t NetworkNumber() override { return 1; }
    PELORIX_HDEVICE GetDeviceHandle(uint32_t instance) override {
        return FakeBrowserClient::HandleOf(instance);
    }
    PELORIX_HDEVICE CreateDeviceImage(const PELORIX_ADDRESS&, uint32_t) override { return nullptr; }
    void LogErr(const char*) override {}
    PELORIX_STATUS AsyncReadProperty(PELORIX_HDEVICE, const PELORIX_OBJECT_ID&, PELORIX_PROPERTY_ID,
                                     int32_t, PELORIX_PROPERTY_CONTENTS&, PELORIX_ERROR*,
                                     CAsyncCallBack&) override {
        return PELORIX_STATUS_OK;
    }
    PELORIX_STATUS ReadSystemStatus(PELORIX_HDEVICE, uint32_t instance, uint32_t& status) override {
        ++started;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
        ++reads;
        status = instance % 2 == 1 ? 1 : 4; // operational read-only, or non-operational
        return PELORIX_STATUS_OK;
    }
    PELORIX_STATUS WriteProperty(PELORIX_HDEVICE, const PELORIX_OBJECT_ID&, PELORIX_PROPERTY_ID,
                                 int32_t, int, const PELORIX_PROPERTY_CONTENTS&,
                                 PELORIX_ERROR*) override {
        return PELORIX_STATUS_OK;
    }
    PELORIX_STATUS WritePropertyNull(PELORIX_HDEVICE, const PELORIX_OBJECT_ID&, PELORIX_PROPERTY_ID,
                                     int32_t, int, PELORIX_ERROR*) override {
        return PELORIX_STATUS_OK;
    }
    PELORIX_STATUS CreateObject(PELORIX_HDEVICE, const PELORIX_OBJECT_SPECIFIER&,
                                const PELORIX_PROPERTY_VALUE*, unsigned, PELORIX_OBJECT_ID&,
                                PELORIX_ERROR*, uint32_t&) override {
        return PELORIX_STATUS_OK;
    }
    PELORIX_STATUS DeleteObject(PELORIX_HDEVICE, const PELORIX_OBJECT_ID&,
                                PELORIX_ERROR*) override {
        return PELORIX_STATUS_OK;
    }
    PELORIX_STATUS DeviceCommControl(PELORIX_HDEVICE, uint32_t, PELORIX_DCC_VALUE, const char*,
                                     PELORIX_ERROR*) override {
        return PELORIX_STATUS_OK;
    }
    PELORIX_STATUS ReinitializeDevice(PELORIX_HDEVICE, PELORIX_REINIT_TYPE, const char*,
                                      PELORIX_ERROR*) override {
        return PELORIX_STATUS_OK;
    }
    bool GetObjectName(PELORIX_HDEVICE, const PELORIX_OBJECT_ID&, std::string&) override {
        return false;
    }
    void GetDevLst(std::vector<uint32_t>&) override {}
    bool GetDevName(uint32_t, std::string&) override { return false; }
    void GetObjLst(uint32_t, std::vector<PELORIX_OBJECT_ID>&) override {}
    bool GetObjName(uint32_t, const PELORIX_OBJECT_ID&, std::string&) override { return false; }

    std::atomic<int> delayMs{1};
    std::atomic<int> started{0};
    std::atomic<int> reads{0};
};

TEST(StatusPollRace, RebuildsBesideThePollThread) {
    auto client = std::make_shared<SlowClient>();
    std::mutex lock;
    std::vector<std::pair<uint32_t, int>> results;
    {
        CDeviceStatusPoll poll(client);
        poll.SetSink([&](uint32_t device, int image) {
            std::lock_guard<std::mutex> guard(lock);
            results.emplace_back(device, image);
        });
        poll.SetVisible(true);
        for (int round = 0; round < 40; ++round) {
            poll.Clear();
            poll.Stop(CDeviceStatusPoll::kStopTimeoutMs);
            for (uint32_t device = 1; device <= 5; ++device)
                poll.AddItem(device);
            ASSERT_TRUE(poll.Start(1));
            poll.Wake();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        poll.SetSink(nullptr);
    }
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_FALSE(results.empty());
    for (const auto& [device, image] : results)
        EXPECT_EQ(image, device % 2 == 1 ? 2 : 1) << device;
}

TEST(StatusPollRace, AStopThatTimesOutLeavesTheThreadNothingOfItsOwner) {
    auto client = std::make_shared<SlowClient>();
    client->delayMs = 300;
    std::atomic<int> delivered{0};
    {
        auto poll = std::make_unique<CDeviceStatusPoll>(client);
        poll->SetSink([&](uint32_t, int) { ++delivered; });
        poll->AddItem(1);
        poll->AddItem(2);
        poll->SetVisible(true);
        ASSERT_TRUE(poll->Start(10000));
        ASSERT_TRUE(plxtest::wait_until([&] { return client->started >= 1; }, 10s));
        poll->SetSink(nullptr);
        poll->Stop(1);
        poll.reset(); // the owner goes while its thread still reads
    }
    const int after = delivered;
    // The thread holds its own reference to the client until it ends.
    ASSERT_TRUE(plxtest::wait_until([&] { return client.use_count() == 1; }, 10s));
    EXPECT_EQ(delivered, after);
    EXPECT_GE(client->reads, 1);
}

} // namespace
