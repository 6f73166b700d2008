/*
 * Starts, wakes and joins the plug-in's threads. Each thread reports its own end under its own
 * lock, while one shared condition wakes their waits. Shutdown sets the flag first and wakes
 * afterwards, and Stop then waits for the body to return.
 */
#include "driver_threads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <pthread.h>

#include "BacClientTypes.h"
#include "BacGeneral.h"
#include "DmqManager.h"
#include "driver_state.h"

namespace xdi {

namespace {
std::mutex g_wakeLock;
std::condition_variable g_wake;
} // namespace

struct DriverThread::Run {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread thread;
};

DriverThread::DriverThread(std::string name, std::function<void()> body)
    : name_(std::move(name)), run_(std::make_shared<Run>()) {
    // The thread holds its own reference to Run. An exception leaving body would terminate the
    // process, so body must catch its own.
    run_->thread = std::thread([run = run_, name = name_, body = std::move(body)] {
        // Thread names hold 15 characters.
        ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
        body();
        // Setting done under the lock keeps Stop from missing the notification between its check
        // and its wait.
        std::lock_guard hold(run->lock);
        run->done = true;
        run->ended.notify_all();
    });
}

DriverThread::~DriverThread() {
    if (run_->thread.joinable())
        run_->thread.join();
}

void DriverThread::Stop(uint32_t timeoutMs) {
    if (!run_->thread.joinable())
        return;
    // Waking alone ends nothing: the waits go back to sleep unless the shutdown flag is already
    // set.
    WakeThreads();
    bool inTime = false;
    {
        std::unique_lock hold(run_->lock);
        inTime = run_->ended.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                      [&] { return run_->done; });
    }
    if (!inTime)
        LogDebugInfo("BACnet: Error, XDIDRIVER, %s did not end within %u ms, waiting for it",
                     name_.c_str(), timeoutMs);
    // This join has no limit; the time-out only decides whether the delay is logged.
    run_->thread.join();
}

PluginThreads& Threads() {
    static PluginThreads threads;
    return threads;
}

void SignalShutdown(CBacGeneral* client) {
    State().shutdown = true;
    if (client != nullptr)
        client->StopFlag = 1;
    DmqManager.InitiateShutdown();
    WakeThreads();
}

void WakeThreads() {
    // Taking the lock after the flag is set closes the gap in which a waiter has read the old flag
    // but is not yet asleep.
    std::lock_guard hold(g_wakeLock);
    g_wake.notify_all();
}

bool ShutdownRequested() {
    return State().shutdown.load();
}

bool WaitForShutdown(uint32_t timeoutMs) {
    std::unique_lock hold(g_wakeLock);
    return g_wake.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                           [] { return ShutdownRequested(); });
}

} // namespace xdi
