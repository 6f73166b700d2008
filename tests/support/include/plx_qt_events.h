// Qt tests drive real widgets: they turn the event loop until what they wait
// for has happened, and answer modal dialogs as they open, both within a
// bound so that a window that never shows cannot hang the run.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

namespace plxtest {

// Runs the events until done() holds or limit has passed; says whether it
// holds.
inline bool run_events_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs answer on the active modal dialog every 20 ms while the returned
// timer lives, for at most limit.
inline std::unique_ptr<QTimer> answer_modals(std::function<void(QWidget&)> answer,
                                             std::chrono::milliseconds limit) {
    auto timer = std::make_unique<QTimer>();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer.get(), &QTimer::timeout,
                     [answer = std::move(answer), clock, limit, t = timer.get()] {
                         if (clock->elapsed() > limit.count())
                             t->stop();
                         else if (QWidget* modal = QApplication::activeModalWidget())
                             answer(*modal);
                     });
    timer->start(20);
    return timer;
}

} // namespace plxtest
