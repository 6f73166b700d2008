// Semaphores, mutexes, events and private mutexes with the common wait results.
#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

#include "osa.h"
#include "plx_testenv.h"
#include "plx_threads.h"

namespace {

// Checks the wait results of the four kinds of lock and signal objects, using a second thread
// where ownership or blocking matters. TearDown expects their counters at zero before OSAClose, so
// each test must delete every object it creates.
class OsaSync : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(OSAInit()); }
    void TearDown() override {
        // The loop depends on the counters of these object kinds having consecutive numbers, from
        // private mutexes to events.
        for (uint32_t i = OSA_STAT_PRIVATE_MUTEXES; i <= OSA_STAT_EVENTS; ++i)
            EXPECT_EQ(OSAGetStatus(i), 0u) << "counter " << i << " leaked";
        OSAClose();
    }

    // Runs fn on a thread of the system layer and waits for it to end.
    template <class Fn> void on_other_thread(Fn fn) {
        // The lambda captures nothing, so it converts to the plain function pointer
        // OSACreateThread takes. The callable travels by address as the argument, so the thread
        // has to end before this call returns.
        auto trampoline = [](void* arg) { (*static_cast<Fn*>(arg))(); };
        OSA_HANDLE t = OSACreateThread(trampoline, &fn);
        ASSERT_NE(t, OSA_INVALID_HANDLE);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(OSAWaitForThread(t, 5000), OSA_WAIT_OK);
        OSATerminateThread(t);
    }

    plxtest::StackEnv env;
};

TEST_F(OsaSync, SemaphoreCountsAndTimesOut) {
    OSA_HANDLE s = OSACreateSemaphore(0);
    ASSERT_NE(s, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OSAWaitForSemaphore(s, 0), OSA_WAIT_TIMEOUT);
    // A timeout of 0 is a poll; the generous bound only catches a call that blocks.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_TRUE(OSAReleaseSemaphore(s, 2));
    EXPECT_EQ(OSAWaitForSemaphore(s, 0), OSA_WAIT_OK);
    // One of the two released counts is left, so even the infinite wait returns at once.
    EXPECT_EQ(OSAWaitForSemaphore(s, OSA_INFINITE), OSA_WAIT_OK);
    EXPECT_EQ(OSAWaitForSemaphore(s, 10), OSA_WAIT_TIMEOUT);
    EXPECT_FALSE(OSAReleaseSemaphore(s, 0));
    // The timed-out wait showed a count of 0 and the release of 0 was refused, so this brings the
    // count exactly to 0x7FFFFFFF and one more does not fit.
    EXPECT_TRUE(OSAReleaseSemaphore(s, 0x7FFFFFFF));
    EXPECT_FALSE(OSAReleaseSemaphore(s, 1)); // above the maximum count
    EXPECT_EQ(OSAGetStatus(OSA_STAT_SEMAPHORES), 1u);
    EXPECT_TRUE(OSADeleteSemaphore(s));
}

TEST_F(OsaSync, SemaphoreReleasedByAnotherThreadWakesTheWaiter) {
    OSA_HANDLE s = OSACreateSemaphore(0);
    on_other_thread([s] { OSAReleaseSemaphore(s, 1); });
    // The helper returns after its thread has ended, so the release came first and the wait finds
    // the count at 1.
    EXPECT_EQ(OSAWaitForSemaphore(s, 5000), OSA_WAIT_OK);
    OSADeleteSemaphore(s);
}

TEST_F(OsaSync, MutexIsRecursiveAndExcludesOtherThreads) {
    OSA_HANDLE m = OSACreateMutex();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(OSAWaitForMutex(m, 0), OSA_WAIT_OK);
    ASSERT_EQ(OSAWaitForMutex(m, 0), OSA_WAIT_OK);
    uint32_t other = 99;
    on_other_thread([&] { other = OSAWaitForMutex(m, 20); });
    EXPECT_EQ(other, OSA_WAIT_TIMEOUT);
    EXPECT_TRUE(OSAReleaseMutex(m));
    on_other_thread([&] { other = OSAWaitForMutex(m, 0); });
    EXPECT_EQ(other, OSA_WAIT_TIMEOUT); // one hold is left
    EXPECT_TRUE(OSAReleaseMutex(m));
    EXPECT_FALSE(OSAReleaseMutex(m)); // nothing held any more
    EXPECT_TRUE(OSADeleteMutex(m));
}

TEST_F(OsaSync, AbandonedMutexIsObtained) {
    OSA_HANDLE m = OSACreateMutex();
    on_other_thread([m] { OSAWaitForMutex(m, 0); }); // ends holding it
    // The owner ended without releasing. The next waiter gets the plain OSA_WAIT_OK, with no
    // separate result for an abandoned mutex, and then owns it normally.
    EXPECT_EQ(OSAWaitForMutex(m, 1000), OSA_WAIT_OK);
    EXPECT_TRUE(OSAReleaseMutex(m));
    EXPECT_TRUE(OSADeleteMutex(m));
}

TEST_F(OsaSync, DeleteMutexReleasesEveryHoldOfItsThread) {
    OSA_HANDLE m = OSACreateMutex();
    OSAWaitForMutex(m, 0);
    OSAWaitForMutex(m, 0);
    // Two holds are outstanding and neither is released first; deletion by the owner still
    // succeeds.
    EXPECT_TRUE(OSADeleteMutex(m));
    EXPECT_EQ(OSAGetStatus(OSA_STAT_MUTEXES), 0u);
}

// A mutex deleted while another thread holds it is gone for the callers, and
// the holder ends later without touching freed memory.
TEST_F(OsaSync, MutexDeletedWhileAnotherThreadHoldsIt) {
    // Lives on the test's stack while the holder uses it. The holder signals taken once it has the
    // mutex, and the test signals finish to let it end.
    struct Shared {
        OSA_HANDLE mutex;
        OSA_HANDLE taken;
        OSA_HANDLE finish;
    } shared{OSACreateMutex(), OSACreateEvent(FALSE), OSACreateEvent(FALSE)};
    // Read before the holder starts, so that returning to this number later means the holder is
    // completely gone.
    const size_t tasks = plxtest::thread_count();
    OSA_HANDLE holder = OSACreateThread(
        [](void* arg) {
            auto* s = static_cast<Shared*>(arg);
            OSAWaitForMutex(s->mutex, 0);
            OSASignalEvent(s->taken);
            OSAWaitForEvent(s->finish, OSA_INFINITE);
        },
        &shared);
    ASSERT_NE(holder, OSA_INVALID_HANDLE);
    // Without this wait the deletion could run before the holder has obtained the mutex.
    ASSERT_EQ(OSAWaitForEvent(shared.taken, 5000), OSA_WAIT_OK);
    EXPECT_TRUE(OSADeleteMutex(shared.mutex));
    EXPECT_EQ(OSAGetStatus(OSA_STAT_MUTEXES), 0u);
    // The holder ends only now, still owning a mutex that has already been deleted.
    OSASignalEvent(shared.finish);
    ASSERT_EQ(OSAWaitForThread(holder, 5000), OSA_WAIT_OK);
    EXPECT_TRUE(OSATerminateThread(holder));
    // The thread's own clean-up runs after its function returned.
    EXPECT_TRUE(plxtest::wait_until([&] { return plxtest::thread_count() == tasks; }));
    // The holder waits on these events, so they are deleted after it is gone.
    OSADeleteEvent(shared.taken);
    OSADeleteEvent(shared.finish);
}

TEST_F(OsaSync, EventCreatedSignalledSatisfiesExactlyOneWait) {
    OSA_HANDLE e = OSACreateEvent(TRUE);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(OSAWaitForEvent(e, 0), OSA_WAIT_OK);
    // The successful wait above consumed the initial signal.
    EXPECT_EQ(OSAWaitForEvent(e, 0), OSA_WAIT_TIMEOUT);
    EXPECT_TRUE(OSASignalEvent(e));
    EXPECT_TRUE(OSASignalEvent(e)); // signals do not accumulate
    EXPECT_EQ(OSAWaitForEvent(e, 0), OSA_WAIT_OK);
    EXPECT_EQ(OSAWaitForEvent(e, 10), OSA_WAIT_TIMEOUT);
    on_other_thread([e] { OSASignalEvent(e); });
    // The signal was given before this wait began and is kept until a wait takes it.
    EXPECT_EQ(OSAWaitForEvent(e, 1000), OSA_WAIT_OK);
    EXPECT_TRUE(OSADeleteEvent(e));
}

TEST_F(OsaSync, PrivateMutexIsRecursiveAndCounted) {
    OSA_PRIVATE_MUTEX p = OSACreatePrivateMutex();
    ASSERT_NE(p, OSA_INVALID_HANDLE);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_PRIVATE_MUTEXES), 1u);
    EXPECT_TRUE(OSAWaitForPrivateMutex(p));
    EXPECT_TRUE(OSAWaitForPrivateMutex(p));
    // The test reads got while the thread may be storing it, hence the atomic.
    struct Arg {
        OSA_PRIVATE_MUTEX mutex;
        std::atomic<int> got{0};
    } arg{p};
    OSA_HANDLE t = OSACreateThread(
        [](void* raw) {
            auto* a = static_cast<Arg*>(raw);
            OSAWaitForPrivateMutex(a->mutex);
            a->got.store(1);
            OSAReleasePrivateMutex(a->mutex);
        },
        &arg);
    // The timeout shows the thread is still held up, since this thread has two holds on the mutex.
    EXPECT_EQ(OSAWaitForThread(t, 30), OSA_WAIT_TIMEOUT);
    EXPECT_EQ(arg.got.load(), 0);
    OSAReleasePrivateMutex(p);
    // One hold remains after the first release, so the thread must not have got through yet.
    EXPECT_EQ(arg.got.load(), 0);
    OSAReleasePrivateMutex(p);
    EXPECT_EQ(OSAWaitForThread(t, 5000), OSA_WAIT_OK);
    EXPECT_EQ(arg.got.load(), 1);
    OSATerminateThread(t);
    EXPECT_TRUE(OSADeletePrivateMutex(p));
}

TEST_F(OsaSync, InvalidHandlesFailTheWait) {
    // Even with a timeout of 0, a bad handle reports failure and not a timeout.
    EXPECT_EQ(OSAWaitForSemaphore(nullptr, 0), OSA_WAIT_FAILED);
    EXPECT_EQ(OSAWaitForMutex(nullptr, 0), OSA_WAIT_FAILED);
    EXPECT_EQ(OSAWaitForEvent(nullptr, 0), OSA_WAIT_FAILED);
    EXPECT_FALSE(OSADeleteSemaphore(nullptr));
    EXPECT_FALSE(OSADeleteMutex(nullptr));
    EXPECT_FALSE(OSADeleteEvent(nullptr));
}

} // namespace
