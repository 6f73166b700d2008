// Turns the GUI loop of a test until a condition holds, within a bound, and
// runs work on a worker thread meanwhile, as a plug-in calls the manager.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plx_qt_events.h"

// The bound of every wait of these tests, also handed to the manager's own
// waits.
constexpr int kSpinBoundMs = 20000;

// Runs the GUI loop until done() holds or the bound passes.
template <typename Done> bool SpinUntil(Done done) {
    return plxtest::run_events_until(done, std::chrono::milliseconds(kSpinBoundMs));
}

// Runs work on a worker thread while the GUI loop turns.
template <typename Work> void OnWorker(Work work) {
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work();
        finished = true;
    });
    bool done = SpinUntil([&] { return finished.load(); });
    worker.join();
    ASSERT_TRUE(done);
}
