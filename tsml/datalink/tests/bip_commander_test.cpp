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

} // namespace
