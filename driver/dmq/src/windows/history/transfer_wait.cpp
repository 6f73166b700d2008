/*
 * Holds its caller in a nested event loop that a repeating timer ends.
 */
#include "transfer_wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "PleaseWaitDlg.h"

void WaitForTransferStep(const std::function<bool()>& running, int periodMs, int steps) {
    if (!running() || IsConsoleEnding())
        return;
    QEventLoop loop;
    QElapsedTimer since;
    since.start();
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!running() || IsConsoleEnding() || since.elapsed() >= periodMs)
            loop.quit();
    });
    // Whole milliseconds: 1000 and 8 give 125; steps must not be zero.
    look.start(periodMs / steps);
    loop.exec();
}
