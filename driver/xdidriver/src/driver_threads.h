// The plug-in's three threads (the message thread, discovery and the
// communication monitor). Each is woken at once by the shutdown signal and
// joined by the end of the driver; one that outlives its time-out is logged
// and still joined, never killed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CBacGeneral;

namespace xdi {

class DriverThread {
public:
    // body runs on the new thread; it must end once ShutdownRequested().
    DriverThread(std::string name, std::function<void()> body);
    ~DriverThread();
    DriverThread(const DriverThread&) = delete;
    DriverThread& operator=(const DriverThread&) = delete;

    // Waits up to timeoutMs for the end, logs a longer wait, then joins.
    void Stop(uint32_t timeoutMs);

private:
    struct Run;
    std::string name_;
    std::shared_ptr<Run> run_;
};

// The handles of the plug-in's threads; null while a thread does not run.
struct PluginThreads {
    std::unique_ptr<DriverThread> message;
    std::unique_ptr<DriverThread> discovery;
    std::unique_ptr<DriverThread> monitor;
};
PluginThreads& Threads();

// The shutdown signal: the flag set, the client layer's waits and the
// console asked to end, every wait of the plug-in's threads woken.
void SignalShutdown(CBacGeneral* client);
// Wakes every wait of the plug-in's threads; the shutdown flag is set first.
void WakeThreads();
// Waits until the shutdown flag is set or timeoutMs passed; true on shutdown.
bool WaitForShutdown(uint32_t timeoutMs);
bool ShutdownRequested();

} // namespace xdi
