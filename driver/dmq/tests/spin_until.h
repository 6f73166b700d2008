// Turns the GUI loop of a test until a condition holds, within a bound.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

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
