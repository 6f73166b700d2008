// The device status poll of the object browser: while the page is visible,
// a thread reads the system-status of every listed device and the page's
// tree shows each device as operational (image 2, status 0 or 1) or not
// (image 1, any other status or no answer).
//
// The thread never touches a widget: it reads a copy of the device
// instances taken under the lock and posts (instance, image) to the tree's
// (GUI) thread, where the device items that still exist are updated. What
// it uses is co-owned with it, so a Stop that times out leaves nothing of
// the page in its hands; its late results are dropped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ObjectBrowserClient.h"

class QTreeWidget;

class PLX_EXPORT CDeviceStatusPoll {
public:
    explicit CDeviceStatusPoll(std::shared_ptr<IBrowserClient> client);
    virtual ~CDeviceStatusPoll();
    CDeviceStatusPoll(const CDeviceStatusPoll&) = delete;
    CDeviceStatusPoll& operator=(const CDeviceStatusPoll&) = delete;

    // Where the results go: called on the poll's thread, under its lock, so
    // it must not call the poll. Null drops them.
    using Sink = std::function<void(uint32_t device, int image)>;
    void SetSink(Sink sink);
    // The tree whose device items show the results (through a sink that
    // queues them to the tree's thread); null drops them. Set and cleared on
    // the tree's thread, cleared before the tree goes.
    void SetTree(QTreeWidget* tree);
    // False when the thread already runs.
    bool Start(uint32_t periodMs);
    // Waits for the thread up to timeoutMs; a thread still reading then ends
    // on its own, and what it finds is dropped.
    void Stop(uint32_t timeoutMs);
    // A cycle now.
    void Wake();
    // Whether the page is shown: nothing is read while it is not.
    void SetVisible(bool visible);

    void AddItem(uint32_t device);
    // Removes the first equal entry.
    void RemoveItem(uint32_t device);
    void Clear();
    std::optional<uint32_t> GetItem(int index) const;
    int GetCount() const;

    // The image of a device for a read's outcome.
    static int StatusImage(PELORIX_STATUS read, uint32_t systemStatus);

    static constexpr uint32_t kStopTimeoutMs = 5000;

private:
    // Shared by the poll and its threads.
    struct Shared {
        mutable std::mutex lock;
        std::vector<uint32_t> devices;
        Sink post;
        std::atomic<bool> visible{false};
    };
    // One run of the thread.
    struct Run {
        std::mutex lock;
        std::condition_variable signal;
        std::atomic<bool> stop{false};
        bool woken = false;
        bool done = false;
        uint32_t periodMs = 0;
    };

    static void Loop(std::shared_ptr<Shared> shared, std::shared_ptr<Run> run,
                     std::shared_ptr<IBrowserClient> client);
    static void Cycle(Shared& shared, const Run& run, IBrowserClient& client);

    std::shared_ptr<IBrowserClient> m_client;
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<Run> m_run;
    std::thread m_thread;
};
