// The time synchronisation engine with a clock of the test's own (no test
// may set the machine's clock) and the scripted device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "TimeSyncEngine.h"
#include "plx_testenv.h"
#include "scripted_protocol.h"

namespace {

using namespace std::chrono_literals;

// 2026-12-18 17:00:00 UTC.
constexpr std::time_t kNow = 1797613200;

// Stands in for the computer's clock. An accepted Set moves now, so what the engine reads
// afterwards is the new time, and sets lists accepted changes only; a refused one leaves both as
// they were.
struct FakeClock : IDmqClock {
    std::time_t now = kNow;
    bool refuse = false;
    std::vector<std::time_t> sets;
    std::function<void()> onSet;

    std::time_t Now() override { return now; }
    bool Set(std::time_t time, std::string& reason) override {
        // Runs before the refusal check and inside the engine's call, so a test can hold a
        // synchronisation at this point.
        if (onSet)
            onSet();
        if (refuse) {
            reason = "Operation not permitted";
            return false;
        }
        sets.push_back(time);
        now = time;
        return true;
    }
};

// The file's expected content: the time's low 32 bits, least significant byte first. kNow is
// 0x6B256690 and gives the bytes 90 66 25 6B.
std::string LastTimeFile(std::time_t time) {
    const uint32_t v = static_cast<uint32_t>(time);
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

void Write(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    // A fatal assertion leaves only this helper; the calling test carries on with its file
    // unwritten.
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

PELORIX_DATE_TIME DeviceTime(WORD year, BYTE hour) {
    PELORIX_DATE_TIME time{};
    time.Date.Year = year;
    time.Date.Month = 12;
    time.Date.DayOfMonth = 18;
    time.Date.DayOfWeek = 0; // unspecified
    time.Time.Hour = hour;
    time.Time.Minute = 0;
    time.Time.Second = 0;
    time.Time.Hundredths = 0xFF; // unspecified
    return time;
}

// Each test gets its own directory, device and clock. dir must stay declared before file, whose
// initialiser uses it.
struct Sync : ::testing::Test {
    CScriptedProtocol device;
    FakeClock clock;
    plxtest::TempDir dir;
    std::string file = dir.file("TimeSync.bin");
    TimeSyncSettings settings;

    void SetUp() override {
        // POSIX zone strings count hours west of UTC as positive. tzset makes the change take
        // effect for the C library's local time.
        setenv("TZ", "EST5", 1); // five hours west of UTC, no summer time
        tzset();
        settings.flags = kTimeSyncCyclic;
        settings.period = 24;
        settings.devices = {"7", "8"};
        settings.masterDevice = "1200";
    }
    void TearDown() override {
        // The zone belongs to the whole process, so it is set to UTC again for tests that run
        // later.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// Elapsed time is cut to whole hours towards zero, then compared as unsigned with the period.
// 23:59 gives 23, below 24, so not due. Thirty minutes in the future gives 0, also not due, but
// one hour in the future gives -1, which as unsigned is huge and therefore due.
TEST_F(Sync, CyclicDueRuleCountsSignedWholeHoursComparedUnsigned) {
    const struct {
        long long lastOffset; // seconds before now; negative in the future
        bool due;
    } cases[] = {{23 * 3600 + 59 * 60, false},
                 {24 * 3600, true},
                 {-2 * 3600, true},
                 {-30 * 60, false},
                 {-59 * 60, false},
                 {-3600, true}};
    for (const auto& c : cases) {
        Write(file, LastTimeFile(kNow - c.lastOffset));
        // A fresh engine for each case, so that it starts from the file just written and not from
        // an earlier tick.
        CTimeSyncEngine engine(device, clock, file);
        EXPECT_EQ(engine.IsDue(24), c.due) << c.lastOffset;
        EXPECT_EQ(engine.Tick(settings), c.due) << c.lastOffset;
    }
    // Without the cyclic flag a tick does nothing, even 48 hours after the last synchronisation.
    settings.flags = 0;
    Write(file, LastTimeFile(kNow - 48 * 3600));
    EXPECT_FALSE(CTimeSyncEngine(device, clock, file).Tick(settings));
}

TEST_F(Sync, WithoutAFileTheFirstTickSynchronisesAndRecordsFourBytes) {
    // Only a file of exactly four bytes is accepted; three or five bytes count as no recorded
    // time.
    for (const std::string& broken :
         {std::string(), std::string("\x01\x02\x03", 3), std::string("\x01\x02\x03\x04\x05", 5)}) {
        if (!broken.empty())
            Write(file, broken);
        CTimeSyncEngine engine(device, clock, file);
        EXPECT_EQ(engine.LastSynchronisation(), 0);
        EXPECT_TRUE(engine.Tick(settings));
        EXPECT_EQ(plxtest::slurp(file), LastTimeFile(kNow));
        // The first tick recorded the time, so the second finds zero hours elapsed.
        EXPECT_FALSE(engine.Tick(settings));
        std::remove(file.c_str());
    }
}

TEST_F(Sync, LocalSystemMasterSendsLocalOrUtcTime) {
    settings.devices.clear();
    CTimeSyncEngine engine(device, clock, file);
    // With no devices to send to, the synchronisation still succeeds and its time is recorded.
    ASSERT_TRUE(engine.Synchronise(settings));
    EXPECT_TRUE(device.Syncs().empty());
    EXPECT_EQ(plxtest::slurp(file), LastTimeFile(kNow));

    settings.devices = {"7", "8"};
    ASSERT_TRUE(engine.Synchronise(settings));
    settings.flags |= kTimeSyncUtc;
    ASSERT_TRUE(engine.Synchronise(settings));
    const std::vector<ScriptedSync> syncs = device.Syncs();
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_FALSE(syncs[0].utc);
    // 17:00 UTC is 12:00 in the fixture's zone. Synchronise ignores the cyclic rule, which is why
    // it can run three times in a row here.
    EXPECT_EQ(syncs[0].time.Time.Hour, 12);
    EXPECT_TRUE(syncs[1].utc);
    EXPECT_EQ(syncs[1].time.Time.Hour, 17);
    EXPECT_EQ(syncs[1].devices, (std::vector<uint32_t>{7, 8}));
    EXPECT_TRUE(clock.sets.empty());
}

// The script holds no time for device 1200. The failure must not write the file, or the next
// cyclic attempt would be put off by a whole period.
TEST_F(Sync, AMasterThatDoesNotAnswerChangesNothing) {
    settings.flags = kTimeSyncDeviceMaster | kTimeSyncUtc;
    CTimeSyncEngine engine(device, clock, file);
    EXPECT_FALSE(engine.Synchronise(settings));
    EXPECT_TRUE(device.Syncs().empty());
    EXPECT_TRUE(clock.sets.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(engine.LastSynchronisation(), 0);
}

TEST_F(Sync, AMasterEastOfUtcSetsTheClockToUtcAndSendsIt) {
    settings.flags = kTimeSyncDeviceMaster | kTimeSyncUtc;
    device.deviceTimes[1200] = DeviceTime(2026, 12);
    // The offset is added to the device's local time to give UTC, so places east of UTC have
    // negative values: 12:00 minus 60 minutes is 11:00 UTC.
    device.utcOffsets[1200] = -60;
    clock.now = kNow - 3 * 86400;
    CTimeSyncEngine engine(device, clock, file);
    ASSERT_TRUE(engine.Synchronise(settings));
    const std::time_t elevenUtc = kNow - 6 * 3600;
    EXPECT_EQ(clock.sets, std::vector<std::time_t>{elevenUtc});
    EXPECT_TRUE(device.Logged("I Time synchronisation: computer clock set from 2026-12-15 "
                              "17:00:00 UTC to 2026-12-18 11:00:00 UTC"));
    const std::vector<ScriptedSync> syncs = device.Syncs();
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_TRUE(syncs[0].utc);
    EXPECT_EQ(syncs[0].time.Time.Hour, 11);
    // The master left hundredths and weekday unspecified; the time sent on has both filled in.
    EXPECT_EQ(syncs[0].time.Time.Hundredths, 0);
    EXPECT_EQ(syncs[0].time.Date.DayOfWeek, 5u); // a Friday
    // The recorded time is read after the clock was set, so it is the new time and not the one
    // three days earlier.
    EXPECT_EQ(plxtest::slurp(file), LastTimeFile(elevenUtc));
}

TEST_F(Sync, ALocalTimeMasterSetsTheClockFromLocalTime) {
    settings.flags = kTimeSyncDeviceMaster;
    device.deviceTimes[1200] = DeviceTime(2026, 12);
    // Must have no effect without the UTC flag: 12:00 is taken as the computer's own local time,
    // five hours west, which is 17:00 UTC. Applying this offset would give 11:00 UTC.
    device.utcOffsets[1200] = -60;
    CTimeSyncEngine engine(device, clock, file);
    ASSERT_TRUE(engine.Synchronise(settings));
    EXPECT_EQ(clock.sets, std::vector<std::time_t>{kNow});
    ASSERT_EQ(device.Syncs().size(), 1u);
    EXPECT_FALSE(device.Syncs()[0].utc);
    EXPECT_EQ(device.Syncs()[0].time.Time.Hour, 12);
}

TEST_F(Sync, ARefusedClockIsLoggedAndTheTimeStillSent) {
    settings.flags = kTimeSyncDeviceMaster | kTimeSyncUtc;
    // No UTC offset is scripted, and the log below shows 12:00 taken as 12:00 UTC, an offset of
    // zero.
    device.deviceTimes[1200] = DeviceTime(2026, 12);
    clock.refuse = true;
    CTimeSyncEngine engine(device, clock, file);
    ASSERT_TRUE(engine.Synchronise(settings));
    EXPECT_TRUE(device.Logged("E Time synchronisation: computer clock not set from 2026-12-18 "
                              "17:00:00 UTC to 2026-12-18 12:00:00 UTC: Operation not permitted"));
    EXPECT_EQ(device.Syncs().size(), 1u);
    // The clock stayed at kNow, so that is the time recorded, not the master's.
    EXPECT_EQ(plxtest::slurp(file), LastTimeFile(kNow));
}

TEST_F(Sync, AnUnspecifiedOrImpossibleMasterDateIsRefused) {
    settings.flags = kTimeSyncDeviceMaster | kTimeSyncUtc;
    Write(file, LastTimeFile(kNow - 3600));
    // The C library's time conversion would quietly turn 30 February 2026 into 2 March, so the
    // engine has to reject such a date itself.
    PELORIX_DATE_TIME thirtieth = DeviceTime(2026, 12);
    thirtieth.Date.Month = 2;
    thirtieth.Date.DayOfMonth = 30;
    PELORIX_DATE_TIME noHour = DeviceTime(2026, 12);
    noHour.Time.Hour = 0xFF;
    for (const PELORIX_DATE_TIME& time : {DeviceTime(0xFFFF, 12), thirtieth, noHour}) {
        device.deviceTimes[1200] = time;
        CTimeSyncEngine engine(device, clock, file);
        EXPECT_FALSE(engine.Synchronise(settings));
    }
    EXPECT_TRUE(clock.sets.empty());
    EXPECT_TRUE(device.Syncs().empty());
    // A refused date leaves the earlier record in place, so the next due time does not move.
    EXPECT_EQ(plxtest::slurp(file), LastTimeFile(kNow - 3600));
    EXPECT_TRUE(device.Logged("E Time synchronisation: master device 1200 sent a date or time "
                              "that is not fully specified"));
}

TEST_F(Sync, ASynchronisationAskedForWhileOneRunsIsSkipped) {
    settings.flags = kTimeSyncDeviceMaster;
    device.deviceTimes[1200] = DeviceTime(2026, 12);
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    // Holds the first synchronisation inside the clock's Set until released. The ten-second limit
    // keeps a failed test from hanging.
    clock.onSet = [&] {
        inside = true;
        plxtest::wait_until([&] { return release.load(); }, 10s);
    };
    CTimeSyncEngine engine(device, clock, file);
    auto first = std::async(std::launch::async, [&] { return engine.Synchronise(settings); });
    // Waits until the first call is truly under way; without this the second could get in first.
    ASSERT_TRUE(plxtest::wait_until([&] { return inside.load(); }, 10s));
    // Returns false at once instead of waiting for the first call, which is still held.
    EXPECT_FALSE(engine.Synchronise(settings));
    // Must come before get, which would otherwise block until the hold times out.
    release = true;
    EXPECT_TRUE(first.get());
    EXPECT_EQ(device.Syncs().size(), 1u);
}

} // namespace
