/*
 * Runs one work function at a time on a thread, then queues a call to the owner's thread that
 * clears running_ and calls done.
 */
#include "page_task.h"

CPageTask::~CPageTask() {
    if (thread_.joinable())
        thread_.join();
}

bool CPageTask::Start(std::function<void()> work, std::function<void()> done) {
    if (running_)
        return false;
    // The finished thread stays joinable, and assigning over a joinable std::thread would
    // terminate the program.
    if (thread_.joinable())
        thread_.join();
    running_ = true;
    thread_ = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        QMetaObject::invokeMethod(
            owner_,
            [this, done = std::move(done)] {
                running_ = false;
                done();
            },
            Qt::QueuedConnection);
    });
    return true;
}
