// The poll of the server pipes and the pipe signal that wakes it.
#include <chrono>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "osa.h"
#include "plx_testenv.h"
#include "plx_threads.h"

namespace {

using Clock = std::chrono::steady_clock;

// Polls a listening pipe that no client connects to, so each return of OSASrvPipePoll has to come
// from a raised signal, an entry without a pipe, the time limit or a refused argument. The poll
// returns the number of entries with an event, 0 for a signal or the limit, and -1 with errno set
// for bad arguments. SetUp initialises the layer before it creates the signal and the listener,
// and TearDown closes the listener before the layer.
class PipePoll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OSAInit());
        sig_ = OSAPipeSigCreate();
        ASSERT_NE(sig_, nullptr);
        listener_ = OSACreateSrvPipe("poll");
        ASSERT_NE(listener_, nullptr);
    }
    void TearDown() override {
        EXPECT_TRUE(OSASrvPipeClose(listener_));
        OSAClose();
    }

    plxtest::StackEnv env_;
    OSA_PIPE_SIG* sig_ = nullptr;
    OSA_SRV_PIPE* listener_ = nullptr;
};

TEST_F(PipePoll, RaisedSignalEndsThePollAtOnce) {
    uint32_t signals = OSAGetStatus(OSA_STAT_PIPE_SIGNALS);
    OSA_PIPE_SIG* sig = OSAPipeSigCreate();
    ASSERT_NE(sig, nullptr);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_SIGNALS), signals + 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(OSAPipeSigUp(sig));
    OSA_POLL_ENTRY entry{listener_, OSA_PIPE_EV_READY, 7};
    auto start = Clock::now();
    EXPECT_EQ(OSASrvPipePoll(&entry, 1, sig, OSA_INFINITE), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    // Lowering returns how many times the signal was raised and resets it to zero; the poll itself
    // left the count alone.
    EXPECT_EQ(OSAPipeSigDown(sig), 3);
    EXPECT_EQ(OSAPipeSigDown(sig), 0);
    EXPECT_EQ(OSASrvPipePoll(&entry, 1, sig, 0), 0) << "lowered: the poll only tests";
}

TEST_F(PipePoll, SignalFromAnotherThreadWakesThePoll) {
    OSA_POLL_ENTRY entry{listener_, OSA_PIPE_EV_READY, 0};
    // Raised once the poll waits in the kernel, so that the signal is what
    // wakes it.
    const pid_t poller = gettid();
    std::thread raiser([this, poller] {
        // The result is ignored: the signal is raised even if this wait gives up, so the endless
        // poll can still end.
        plxtest::wait_until([poller] { return plxtest::thread_sleeping(poller); });
        OSAPipeSigUp(sig_);
    });
    auto start = Clock::now();
    EXPECT_EQ(OSASrvPipePoll(&entry, 1, sig_, OSA_INFINITE), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    raiser.join();
    EXPECT_EQ(OSAPipeSigDown(sig_), 1);
}

TEST_F(PipePoll, EntryWithoutPipeReportsBrokenAtOnce) {
    OSA_POLL_ENTRY entries[] = {{listener_, OSA_PIPE_EV_READY, 0},
                                {nullptr, OSA_PIPE_EV_BROKEN | OSA_PIPE_EV_READY, 0},
                                {nullptr, OSA_PIPE_EV_READY, 9}};
    auto start = Clock::now();
    // Only the second entry counts. The third has no pipe either, but it does not ask for BROKEN,
    // so its result is 0.
    EXPECT_EQ(OSASrvPipePoll(entries, 3, sig_, OSA_INFINITE), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(entries[0].result, 0);
    EXPECT_EQ(entries[1].result, OSA_PIPE_EV_BROKEN);
    EXPECT_EQ(entries[2].result, 0);
}

TEST_F(PipePoll, NothingHappeningLastsTheLimit) {
    OSA_POLL_ENTRY entry{listener_, OSA_PIPE_EV_READY | OSA_PIPE_EV_BROKEN, 0};
    auto start = Clock::now();
    EXPECT_EQ(OSASrvPipePoll(&entry, 1, sig_, 60), 0);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(55));
    // With no entries a null array is accepted; the next test shows it refused for a count of one.
    EXPECT_EQ(OSASrvPipePoll(nullptr, 0, sig_, 0), 0);
}

TEST_F(PipePoll, InvalidArgumentsAreRefused) {
    uint32_t not_a_pipe[8] = {3};
    struct Case {
        OSA_POLL_ENTRY entry;
        bool null_entries;
        bool null_signal;
        int32_t ms;
    };
    // Each case spoils one argument of a valid call. A limit of -1 is refused, so waiting without
    // end needs OSA_INFINITE.
    const Case cases[] = {
        {{listener_, 1, 0}, true, false, 0},
        {{listener_, 1, 0}, false, true, 0},
        {{listener_, 1, 0}, false, false, -1},
        {{listener_, 8, 0}, false, false, 0},
        {{reinterpret_cast<OSA_SRV_PIPE*>(not_a_pipe), 1, 0}, false, false, 0},
    };
    for (const auto& c : cases) {
        OSA_POLL_ENTRY entry = c.entry;
        errno = 0;
        EXPECT_EQ(OSASrvPipePoll(c.null_entries ? nullptr : &entry, 1,
                                 c.null_signal ? nullptr : sig_, c.ms),
                  -1);
        EXPECT_EQ(errno, EINVAL);
    }
    errno = 0;
    EXPECT_EQ(OSASrvPipeRead(listener_), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(OSASrvPipeAccept(nullptr), nullptr);
    EXPECT_FALSE(OSASrvPipeWrite(listener_, nullptr));
    EXPECT_FALSE(OSASrvPipeClose(reinterpret_cast<OSA_SRV_PIPE*>(not_a_pipe)));
    EXPECT_FALSE(OSAPipeSigUp(nullptr));
    EXPECT_EQ(OSAPipeSigDown(nullptr), -1);
    // Clears the EINVAL left above: a null result with errno 0 means that nobody waits, not that
    // the call failed.
    errno = 0;
    EXPECT_EQ(OSASrvPipeAccept(listener_), nullptr) << "no client waits";
    EXPECT_EQ(errno, 0);
}

} // namespace
