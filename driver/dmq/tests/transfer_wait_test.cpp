// The History page's wait on a running manual transfer: the window's events
// run while it waits, and it ends as soon as the transfer stops or the
// console is ending, well before its period is over.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "PleaseWaitDlg.h"
#include "qt_offscreen.h"
#include "transfer_wait.h"

namespace {

// Longer than any run of these tests: a wait that lasts its period failed.
constexpr int kPeriodMs = 5000;
constexpr int kSteps = 100;

TEST(TransferWait, EventsRunAndTheStopOfTheTransferEndsTheWait) {
    bool running = true;
    int handled = 0;
    QTimer::singleShot(0, [&] { ++handled; });
    // The transfer stops from an event, so the wait ends only if events run.
    QTimer::singleShot(20, [&] { running = false; });
    QElapsedTimer clock;
    clock.start();
    WaitForTransferStep([&] { return running; }, kPeriodMs, kSteps);
    EXPECT_FALSE(running);
    EXPECT_EQ(handled, 1);
    EXPECT_LT(clock.elapsed(), kPeriodMs);
}

TEST(TransferWait, TheConsolesEndEndsTheWait) {
    QTimer::singleShot(20, [] { SetConsoleEnding(true); });
    QElapsedTimer clock;
    clock.start();
    WaitForTransferStep([] { return true; }, kPeriodMs, kSteps);
    const bool ending = IsConsoleEnding();
    SetConsoleEnding(false);
    EXPECT_TRUE(ending);
    EXPECT_LT(clock.elapsed(), kPeriodMs);
}

TEST(TransferWait, AStoppedTransferIsNotWaitedFor) {
    int handled = 0;
    QTimer::singleShot(0, [&] { ++handled; });
    WaitForTransferStep([] { return false; }, kPeriodMs, kSteps);
    EXPECT_EQ(handled, 0) << "nothing to wait for: no events run";
}

} // namespace
