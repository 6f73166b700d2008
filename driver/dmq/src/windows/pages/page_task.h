// Blocking work of a page (a discovery, a time synchronisation) on a thread
// of its own, so the console's thread, which serves every window of the
// host, never waits for the network.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

class CPageTask {
public:
    // done functions run on owner's (the GUI) thread; the task is a member of
    // owner, so its destructor, which joins the thread, runs before owner's
    // pending calls are dropped.
    explicit CPageTask(QObject* owner) : owner_(owner) {}
    ~CPageTask();
    CPageTask(const CPageTask&) = delete;
    CPageTask& operator=(const CPageTask&) = delete;

    // Runs work on a thread and then done on the GUI thread; false (and
    // nothing runs) while an earlier work has not finished.
    bool Start(std::function<void()> work, std::function<void()> done);
    bool Running() const { return running_; }

private:
    QObject* owner_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};
