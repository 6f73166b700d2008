// The library's registry settings, the version pair and the init guard.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "apil_rv.h"
#include "core_session.h"

namespace {

// Checks the core's settings, version and start-up calls directly, with no service process and no
// device. The fixture opens the OSA layer over the registry of its own StackEnv; a test that needs
// other values hands them to store(), which writes them and reopens the layer so that later calls
// see them. The version and the init guard are process-wide and outlast the fixture.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(OSAInit()); }
    void TearDown() override { OSAClose(); }

    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
    void store(const tsmltest::Config& c) {
        c.write(env_.registry());
        OSAClose(); // the store is read again by the next start
        ASSERT_TRUE(OSAInit());
    }

    plxtest::StackEnv env_;
};

TEST_F(Settings, WithoutValuesEveryRowTakesItsDefault) {
    store(tsmltest::Config());
    TL_INIT_DATA d = ApilBuildInitData(7);
    // The unary plus hands gtest a promoted copy instead of a reference to the field, so an
    // octet-sized one prints as a number.
    EXPECT_EQ(+d.port_id, 7u);
    EXPECT_EQ(+d.num_cli_tsm, 150u);
    EXPECT_EQ(+d.num_srv_tsm, 150u);
    EXPECT_EQ(+d.max_apdu, 0u) << "the port's maximum";
    EXPECT_EQ(+d.retries, 3u);
    EXPECT_EQ(+d.apdu_timeout, 3000u);
    EXPECT_EQ(+d.segmentation, 0u);
    EXPECT_EQ(+d.max_segs, 32u);
    EXPECT_EQ(+d.max_segs_send, 0u);
    EXPECT_EQ(+d.window_size, 16u);
    EXPECT_EQ(+d.seg_timeout, 2000u);
    EXPECT_EQ(+d.pid_capacity, 16u);
    EXPECT_EQ(ApilReadConfigValue(APIL_CFG_OBJECT_DB_TIMEOUT), 1000u);
    EXPECT_EQ(ApilReadConfigValue(APIL_CFG_ALL_PROCESS_IDS), 0u);
    EXPECT_EQ(ApilReadConfigValue(APIL_CFG_ROWS), 0u) << "beyond the table";
}

// Values come from the library's own group; the window keeps its low octet.
TEST_F(Settings, ValuesOfTheLibrarysGroup) {
    // 0x105 is 261, too large for an octet: its low octet 5 is used, with no clamping to 255 and
    // no return to the default 16.
    store(tsmltest::Config()
              .dword("Srv", "Num_Retries", 5)
              .dword("Srv", "Seg_Window_Size", 0x105)
              .dword("Cli", "Apdu_Timeout", 9000));
    TL_INIT_DATA d = ApilBuildInitData(0);
    EXPECT_EQ(+d.retries, 5u);
    EXPECT_EQ(+d.window_size, 5u);
    EXPECT_EQ(+d.apdu_timeout, 3000u) << "another library's value";
}

TEST_F(Settings, VersionPairs) {
    struct Case {
        uint8_t major, minor;
        bool accepted;
    };
    for (Case c : {Case{3, 0, true}, Case{4, 2, true}, Case{4, 3, false}, Case{2, 0, false},
                   Case{5, 0, false}}) {
        EXPECT_EQ(ApilCheckVersion(c.major, c.minor) != FALSE, c.accepted)
            << int(c.major) << "." << int(c.minor);
        EXPECT_EQ(ApilCore().version_major, c.major) << "kept either way";
    }
}

TEST_F(Settings, NoServerTransactionsRefusesTheStartAndLeavesNoLock) {
    store(tsmltest::Config().dword("Srv", "Srv_Tsm_Pool_Size", 0));
    // Counted after store(), which restarts the layer, so the comparison covers the failed start
    // alone.
    uint32_t locks = OSAGetStatus(OSA_STAT_PRIVATE_MUTEXES);
    APIL_RV rv = ApilTransportStart(0);
    EXPECT_EQ(RVRecode(rv), PELORIX_STATUS_BAD_CONFIGURATION);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_PRIVATE_MUTEXES), locks);
}

TEST_F(Settings, AnApduLengthBelowFiftyIsRefusedByTheLink) {
    store(tsmltest::Config().dword("Srv", "Apdu_Length", 40));
    uint32_t locks = OSAGetStatus(OSA_STAT_PRIVATE_MUTEXES);
    EXPECT_EQ(RVRecode(ApilTransportStart(0)), PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_PRIVATE_MUTEXES), locks);
}

// Of two concurrent starts one goes on; the other is told to come back.
TEST_F(Settings, TheInitGuardLetsOneCallerIn) {
    std::atomic<int> inside{0}, refused{0};
    std::atomic<bool> hold{true};
    auto caller = [&] {
        APIL_RV rv = ApilTakeInitGuard();
        // The refused caller returns without a release, because the guard still belongs to the
        // other thread.
        if (rv != APIL_RV_OK) {
            EXPECT_EQ(RVRecode(rv), PELORIX_STATUS_REJECTED);
            ++refused;
            return;
        }
        ++inside;
        while (hold)
            std::this_thread::yield();
        ApilReleaseInitGuard(APIL_RV_OK);
    };
    std::thread first(caller);
    ASSERT_TRUE(plxtest::wait_until([&] { return inside == 1; }));
    std::thread second(caller);
    // Joined while hold is still true: a guard that waited instead of refusing would hang here,
    // since the first thread leaves only once hold is cleared.
    second.join();
    hold = false;
    first.join();
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(ApilTakeInitGuard(), APIL_RV_OK) << "free again";
    ApilReleaseInitGuard(APIL_RV_OK);
}

} // namespace
