// The console's thread. Qt has one GUI thread, so the console lives on the
// process's main thread: an existing QApplication's, or one this object
// creates on the host's main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class IDmqConsole;

class CDmqThread {
public:
    CDmqThread();
    ~CDmqThread();

    // Creates the console and waits up to timeoutMs until it is ready.
    // Where no GUI loop can run, loads dmq.ini and applies the pages here.
    void Start(uint32_t timeoutMs);
    // Queues request for the console; false (request destroyed) when there
    // is none. A request dropped unrun is destroyed with what it owns.
    bool Post(std::function<void(IDmqConsole&)> request);
    // Queues the console's end. Arriving inside a nested event loop, it
    // rejects the open modal dialogs, makes PumpMessages report the end and
    // waits until the handler below has returned.
    void PostShutdown();
    // Waits until the console and its loop have ended; false on time-out.
    bool WaitEnded(uint32_t timeoutMs);
    // Runs request and waits up to timeoutMs until it has run; false when
    // it was dropped or the wait timed out.
    bool Send(std::function<void(IDmqConsole&)> request, uint32_t timeoutMs);

    struct State;

private:
    std::shared_ptr<State> state_;
};
