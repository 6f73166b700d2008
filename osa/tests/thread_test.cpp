// Threads and the wait convention on them.
#include <atomic>

#include <gtest/gtest.h>

#include "osa.h"
#include "plx_testenv.h"

namespace {

// Follows a thread from creation through waiting to termination, with an event to keep one running
// for as long as a test needs. Termination here gives back the handle of a thread that has ended;
// it does not stop one.
class OsaThread : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(OSAInit()); }
    void TearDown() override { OSAClose(); }
    plxtest::StackEnv env;
};

void set_flag(void* arg) {
    static_cast<std::atomic<int>*>(arg)->store(1);
}

void wait_on_event(void* arg) {
    // The argument is the event handle itself, not a pointer to one. The wait has no limit, so the
    // test must signal the event to let the thread end.
    OSAWaitForEvent(static_cast<OSA_HANDLE>(arg), OSA_INFINITE);
}

TEST_F(OsaThread, RunsWithItsArgumentAndIsCountedUntilTerminated) {
    std::atomic<int> flag{0};
    OSA_HANDLE t = OSACreateThread(set_flag, &flag);
    ASSERT_NE(t, OSA_INVALID_HANDLE);
    EXPECT_EQ(OSAWaitForThread(t, OSA_INFINITE), OSA_WAIT_OK);
    EXPECT_EQ(flag.load(), 1);
    // The function has returned, yet the thread counts until OSATerminateThread is called.
    EXPECT_EQ(OSAGetStatus(OSA_STAT_THREADS), 1u);
    EXPECT_TRUE(OSATerminateThread(t));
    EXPECT_EQ(OSAGetStatus(OSA_STAT_THREADS), 0u);
}

TEST_F(OsaThread, WaitTimesOutWhileRunningAndTerminateIsRefused) {
    OSA_HANDLE go = OSACreateEvent(FALSE);
    OSA_HANDLE t = OSACreateThread(wait_on_event, go);
    ASSERT_NE(t, OSA_INVALID_HANDLE);
    EXPECT_EQ(OSAWaitForThread(t, 0), OSA_WAIT_TIMEOUT);
    EXPECT_EQ(OSAWaitForThread(t, 20), OSA_WAIT_TIMEOUT);
    // A running thread is stopped by its owner, never killed.
    EXPECT_FALSE(OSATerminateThread(t));
    OSASignalEvent(go);
    EXPECT_EQ(OSAWaitForThread(t, 5000), OSA_WAIT_OK);
    EXPECT_TRUE(OSATerminateThread(t));
    // Deleted last, because the thread waits on this event until it ends.
    OSADeleteEvent(go);
}

TEST_F(OsaThread, InvalidHandlesFail) {
    // Creation reports failure with OSA_INVALID_HANDLE, not null, so callers must compare with
    // that value.
    EXPECT_EQ(OSACreateThread(nullptr, nullptr), OSA_INVALID_HANDLE);
    EXPECT_EQ(OSAWaitForThread(nullptr, 0), OSA_WAIT_FAILED);
    EXPECT_EQ(OSAWaitForThread(OSA_INVALID_HANDLE, 0), OSA_WAIT_FAILED);
    EXPECT_FALSE(OSATerminateThread(nullptr));
}

} // namespace
