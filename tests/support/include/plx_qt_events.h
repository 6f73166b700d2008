// Qt tests drive real widgets: they turn the event loop until what they wait
// for has happened, answer modal dialogs as they open, and take a step once
// what the window runs is under way, all within a bound so that a window
// that never shows cannot hang the run.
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

namespace detail {

// Runs tick every 20 ms while the returned timer lives, until tick says it
// is done or limit has passed.
inline std::unique_ptr<QTimer> tick_until(std::function<bool()> tick,
                                          std::chrono::milliseconds limit) {
    auto timer = std::make_unique<QTimer>();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer.get(), &QTimer::timeout,
                     [tick = std::move(tick), clock, limit, t = timer.get()] {
                         if (clock->elapsed() > limit.count() || tick())
                             t->stop();
                     });
    timer->start(20);
    return timer;
}

} // namespace detail

// Runs answer on the active modal dialog every 20 ms while the returned
// timer lives, for at most limit.
inline std::unique_ptr<QTimer> answer_modals(std::function<void(QWidget&)> answer,
                                             std::chrono::milliseconds limit) {
    return detail::tick_until(
        [answer = std::move(answer)] {
            if (QWidget* modal = QApplication::activeModalWidget())
                answer(*modal);
            return false;
        },
        limit);
}

// Runs act once, as soon as ready() holds, while the returned timer lives;
// for a step a test takes in the middle of something the window runs (a
// transfer under its progress dialog, a nested loop), once it is under way.
inline std::unique_ptr<QTimer> act_when(std::function<bool()> ready, std::function<void()> act,
                                        std::chrono::milliseconds limit) {
    return detail::tick_until(
        [ready = std::move(ready), act = std::move(act)] {
            if (!ready())
                return false;
            act();
            return true;
        },
        limit);
}

} // namespace plxtest
