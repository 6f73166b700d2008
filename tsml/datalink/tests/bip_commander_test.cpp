// The command channel of the B/IP threads: a thread that could not start, or
// that ends while a command waits, never leaves the worker waiting.
#include <thread>

#include <gtest/gtest.h>

#include "bip_internal.h"

namespace {

void no_wake() {}

TEST(BipCommander, ThreadThatFailedAtStartRefusesAtOnce) {
    bip::Commander commander(no_wake);
    std::thread thread([&] { commander.started(false); });
    EXPECT_EQ(commander.send(bip::kAddPort, nullptr, 0), DL_ST_REFUSED);
    thread.join();
}

TEST(BipCommander, RunningThreadAnswersAndAnEndingOneReleasesTheWaiter) {
    bip::Commander commander(no_wake);
    std::thread thread([&] {
        commander.started(true);
        uint32_t command = 0, entry = 0;
        DL_PORT* port = nullptr;
        while (!commander.take(&command, &port, &entry))
            std::this_thread::yield();
        commander.answer(command == bip::kAddPort && entry == 7 ? 0u : 99u);
        while (!commander.take(&command, &port, &entry))
            std::this_thread::yield();
        commander.ended();
    });
    EXPECT_EQ(commander.send(bip::kAddPort, nullptr, 7), DL_OK);
    EXPECT_EQ(commander.send(bip::kRemovePort, nullptr, 7), DL_ST_REFUSED);
    EXPECT_EQ(commander.send(bip::kRemovePort, nullptr, 7), DL_ST_REFUSED);
    thread.join();
}

// The worker starts the thread and ends it with kStop; stopping a thread that
// was never started, or twice, has nothing to do.
bip::Commander g_started(no_wake);

void serve_until_stopped(void*) {
    g_started.started(true);
    for (;;) {
        uint32_t command = 0, entry = 0;
        DL_PORT* port = nullptr;
        if (!g_started.take(&command, &port, &entry)) {
            std::this_thread::yield();
            continue;
        }
        g_started.answer(command == bip::kStop ? DL_OK : entry);
        if (command == bip::kStop)
            break;
    }
    g_started.ended();
}

TEST(BipCommander, StartAndStopTheThread) {
    EXPECT_FALSE(g_started.stop());
    ASSERT_TRUE(g_started.start(serve_until_stopped));
    EXPECT_EQ(g_started.send(bip::kAddPort, nullptr, 5), 5u);
    EXPECT_TRUE(g_started.stop());
    EXPECT_FALSE(g_started.stop());
    EXPECT_EQ(g_started.send(bip::kAddPort, nullptr, 5), DL_ST_REFUSED);
}

} // namespace
