// The process-wide notification event: an auto-reset event that the
// notification intake sets after queueing a record and the plug-in's message
// thread waits on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "plxtypes.h"

class PLX_EXPORT CSingleEvent {
public:
    // Results of Wait.
    static constexpr uint32_t kSignalled = 0;
    static constexpr uint32_t kTimedOut = 258;
    static constexpr uint32_t kFailed = 0xFFFFFFFF;
    // A wait without limit.
    static constexpr uint32_t kInfinite = 0xFFFFFFFF;

    ~CSingleEvent();
    CSingleEvent(const CSingleEvent&) = delete;
    CSingleEvent& operator=(const CSingleEvent&) = delete;

    // The process-wide instance, made by the first call from any thread;
    // null when it cannot be allocated.
    static CSingleEvent* GetInstance();

    // True when the event is unusable; an event made here always is usable.
    bool operator!() const;
    bool Set();
    bool Reset();
    // Waits at most the given milliseconds (kInfinite: without limit) on the
    // monotonic clock; a wait that returns kSignalled clears the event.
    uint32_t Wait(uint32_t milliseconds);

private:
    explicit CSingleEvent(const char* name = nullptr);

    std::mutex lock_;
    std::condition_variable changed_;
    bool signalled_ = false;
};
