// Turns the GUI loop of a test until a condition holds, within a bound, and
// runs work on a worker thread meanwhile, as a plug-in calls the manager.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <thread>

constexpr int kSpinBoundMs = 20000;

// Runs the GUI loop until done() holds or the bound passes.
template <typename Done> bool SpinUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < kSpinBoundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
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
