// The automatic backup thread against the scripted device: one run at a
// time, a stop that still ends the device's backup mode, and a join that
// never kills.
#include <gtest/gtest.h>

#include <future>

#include "BackupThread.h"
#include "plx_testenv.h"
#include "scripted_protocol.h"

namespace {

using namespace std::chrono_literals;

// Holds the device inside one call until released (at most 10 s).
struct Gate {
    // Set on the backup thread when it reaches the held call. Tests wait for it, so that what they
    // do next surely falls in the middle of a run.
    std::atomic<bool> inside{false};
    // Set by the test's thread and polled by the backup thread, which is why both flags are
    // atomic.
    std::atomic<bool> released{false};

    // Returns success whether it was released or ran out of time, so a test that fails before
    // releasing does not hang.
    PELORIX_STATUS Hold() {
        inside = true;
        plxtest::wait_until([this] { return released.load(); }, 10s);
        return PELORIX_STATUS_OK;
    }
};

// Each test declares this ahead of its CBackupThread, so the thread object is destroyed first and
// the device and gate outlive it.
struct AutoBackup {
    CScriptedProtocol device;
    plxtest::TempDir dir;
    Gate gate;
    BackupSettings settings;

    AutoBackup() {
        settings.enabled = 1;
        settings.devices = {1200};
        settings.folder = dir.path().string();
        device.configurationFiles = {1, 2};
        device.files[1].octets.assign(10, 1);
        device.files[2].octets.assign(10, 2);
        // Holds the read of file 1 and lets the other calls pass at once, so file 2 is still
        // unread while the gate is closed.
        device.onCall = [this](const std::string& call) {
            return call.rfind("ReadFile 10:1", 0) == 0 ? gate.Hold()
                                                       : PELORIX_STATUS{PELORIX_STATUS_OK};
        };
    }
    bool LoggedSoon(const std::string& line) {
        return plxtest::wait_until([&] { return device.Logged(line); }, 10s);
    }
};

TEST(BackupThread, ASecondStartWhileRunningIsRefused) {
    AutoBackup a;
    CBackupThread thread(a.device);
    ASSERT_TRUE(thread.Start(a.settings));
    // Without this wait the second start could come before the run has reached the device.
    ASSERT_TRUE(plxtest::wait_until([&] { return a.gate.inside.load(); }, 10s));
    EXPECT_FALSE(thread.Start(a.settings));
    EXPECT_TRUE(a.device.Logged("E Backup thread: already running"));
    a.gate.released = true;
    ASSERT_TRUE(a.LoggedSoon("I Backup thread: end"));
    thread.Stop(10000);
    EXPECT_TRUE(a.device.Logged("I Backup succeeded"));
    EXPECT_EQ(a.device.Log().front(), "I Backup thread: starting");
}

TEST(BackupThread, DisabledItOnlyLogsBeginNotEnabledAndEnd) {
    AutoBackup a;
    a.settings.enabled = 0;
    // This start gets the manager instead of settings, so the disabled settings are placed in
    // allPropPages.backup beforehand.
    allPropPages.backup = a.settings;
    CBackupThread thread(a.device);
    ASSERT_TRUE(thread.Start(DmqManager));
    ASSERT_TRUE(a.LoggedSoon("I Backup thread: end"));
    // The last line comes just before the thread marks itself ended; a stop
    // in between would rightly say it is stopping a running thread.
    ASSERT_TRUE(plxtest::wait_until([&] { return !thread.IsRunning(); }, 10s));
    thread.Stop(10000);
    EXPECT_EQ(a.device.Log(), (std::vector<std::string>{
                                  "I Backup thread: starting", "I Backup thread: begin",
                                  "I Automatic backup is not enabled", "I Backup thread: end"}));
    EXPECT_TRUE(a.device.Calls().empty());
}

TEST(BackupThread, AStopInsideTheFileLoopStillSendsEndBackupAndJoins) {
    AutoBackup a;
    // The same device is listed twice. A stop that ended only the current device would show a
    // second pair of start and end in Reinits.
    a.settings.devices = {1200, 1200};
    CBackupThread thread(a.device);
    ASSERT_TRUE(thread.Start(a.settings));
    ASSERT_TRUE(plxtest::wait_until([&] { return a.gate.inside.load(); }, 10s));
    // Stop blocks until the thread is joined, and the thread is waiting at the gate, so the stop
    // runs beside the test, which opens the gate.
    auto stopped = std::async(std::launch::async, [&] { thread.Stop(10000); });
    // The gate opens only after the stop is logged; opened earlier, the run could go on to file 2
    // before it sees the stop.
    ASSERT_TRUE(a.LoggedSoon("I Backup thread: stopping"));
    a.gate.released = true;
    // Longer than the ten seconds given to Stop, so a stop that used up its time is still waited
    // for.
    ASSERT_EQ(stopped.wait_for(15s), std::future_status::ready);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(a.device.CallsStartingWith("ReadFile 10:2").empty());
    EXPECT_EQ(a.device.Reinits(),
              (std::vector<uint32_t>{PLX_REINIT_STARTBACKUP, PLX_REINIT_ENDBACKUP}));
    EXPECT_TRUE(a.device.Logged("I Backup thread: end"));
    EXPECT_FALSE(a.device.Logged("E Backup thread: terminated"));
}

TEST(BackupThread, AStopPastItsTimeOutStillJoinsAndSaysSo) {
    AutoBackup a;
    CBackupThread thread(a.device);
    ASSERT_TRUE(thread.Start(a.settings));
    ASSERT_TRUE(plxtest::wait_until([&] { return a.gate.inside.load(); }, 10s));
    // Opens the gate after 300 ms, far beyond the 20 ms given to Stop, so the time-out passes
    // while the read is still held.
    auto release = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(300ms);
        a.gate.released = true;
    });
    thread.Stop(20);
    // The line is logged for the time-out, but the thread was not cut off: it logs its own end and
    // sends the end of the backup before Stop returns.
    EXPECT_TRUE(a.device.Logged("E Backup thread: terminated"));
    EXPECT_TRUE(a.device.Logged("I Backup thread: end"));
    EXPECT_EQ(a.device.Reinits().back(), PLX_REINIT_ENDBACKUP);
    EXPECT_FALSE(thread.IsRunning());
}

} // namespace
