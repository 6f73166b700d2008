/*
 * Reads the listed devices one after another on a thread of its own and hands an image for each to
 * a sink. The owner changes the device list and the sink under the lock in Shared, and the thread
 * takes the same lock to copy the list and to deliver a result. Each Start makes a new Run, which
 * carries the stop and wake requests of that one thread. Stop asks through it and waits for the
 * thread's done mark, after which Start may be called again.
 */
#include "DeviceStatusPoll.h"

#include <QPointer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>

#include "ObjectBrowserRules.h"
#include "ObjectBrowserTree.h"

namespace {

// System-status values of an operational device.
constexpr uint32_t kOperational = 0;
constexpr uint32_t kOperationalReadOnly = 1;

} // namespace

CDeviceStatusPoll::CDeviceStatusPoll(std::shared_ptr<IBrowserClient> client)
    : m_client(std::move(client)), m_shared(std::make_shared<Shared>()) {}

// The sink is cleared before the stop, so a thread that outlives the timeout finds no tree to post
// to.
CDeviceStatusPoll::~CDeviceStatusPoll() {
    SetTree(nullptr);
    Stop(kStopTimeoutMs);
}

// The read's outcome must count as well as the status: Cycle starts with status 0, so a failed
// read that left it alone would otherwise show as operational.
int CDeviceStatusPoll::StatusImage(PELORIX_STATUS read, uint32_t systemStatus) {
    const bool operational = read == PELORIX_STATUS_OK &&
                             (systemStatus == kOperational || systemStatus == kOperationalReadOnly);
    return operational ? dmq::browser::kImageOperational : dmq::browser::kImageNotOperational;
}

void CDeviceStatusPoll::SetSink(Sink sink) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->post = std::move(sink);
}

void CDeviceStatusPoll::SetTree(QTreeWidget* tree) {
    Sink post;
    if (tree != nullptr) {
        // Queued to the tree's thread; Qt drops what is still queued when
        // the tree goes, and the post is cleared before that under the lock.
        post = [tree](uint32_t device, int image) {
            QMetaObject::invokeMethod(
                tree, [tree, device, image] { dmq::browser::SetDeviceImage(*tree, device, image); },
                Qt::QueuedConnection);
        };
    }
    SetSink(std::move(post));
}

bool CDeviceStatusPoll::Start(uint32_t periodMs) {
    if (m_thread.joinable())
        return false;
    // A fresh Run leaves the stop flag of an earlier, detached thread set, so that thread still
    // ends.
    m_run = std::make_shared<Run>();
    m_run->periodMs = periodMs;
    m_thread = std::thread(Loop, m_shared, m_run, m_client);
    return true;
}

void CDeviceStatusPoll::Stop(uint32_t timeoutMs) {
    if (!m_thread.joinable())
        return;
    std::unique_lock<std::mutex> guard(m_run->lock);
    m_run->stop = true;
    m_run->signal.notify_all();
    // The wait releases the lock so that Loop can take it and set done; the same signal both ends
    // Loop's pause and reports its end.
    const bool ended = m_run->signal.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                              [this] { return m_run->done; });
    // The guard must let go before the reset below, which may free the Run together with its
    // mutex.
    guard.unlock();
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
    m_run.reset();
}

void CDeviceStatusPoll::Wake() {
    if (!m_run)
        return;
    std::lock_guard<std::mutex> guard(m_run->lock);
    m_run->woken = true;
    m_run->signal.notify_all();
}

void CDeviceStatusPoll::SetVisible(bool visible) {
    // The flag is set before the wake, so the woken thread already sees the page as visible.
    m_shared->visible = visible;
    if (visible)
        Wake();
}

void CDeviceStatusPoll::AddItem(uint32_t device) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->devices.push_back(device);
}

void CDeviceStatusPoll::RemoveItem(uint32_t device) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    auto& devices = m_shared->devices;
    const auto found = std::find(devices.begin(), devices.end(), device);
    if (found != devices.end())
        devices.erase(found);
}

void CDeviceStatusPoll::Clear() {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->devices.clear();
}

std::optional<uint32_t> CDeviceStatusPoll::GetItem(int index) const {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    if (index < 0 || static_cast<size_t>(index) >= m_shared->devices.size())
        return std::nullopt;
    return m_shared->devices[static_cast<size_t>(index)];
}

int CDeviceStatusPoll::GetCount() const {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return static_cast<int>(m_shared->devices.size());
}

void CDeviceStatusPoll::Cycle(Shared& shared, const Run& run, IBrowserClient& client) {
    std::vector<uint32_t> devices;
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        devices = shared.devices;
    }
    // The lock is not held during a read, so a slow device does not block AddItem or RemoveItem.
    // With devices 5, 6 and 7, hiding the page during the read of 5 still posts 5 but skips 6 and
    // 7.
    for (uint32_t device : devices) {
        if (!shared.visible || run.stop)
            return;
        uint32_t status = 0;
        const PELORIX_STATUS read =
            client.ReadSystemStatus(client.GetDeviceHandle(device), device, status);
        std::lock_guard<std::mutex> guard(shared.lock);
        if (shared.post)
            shared.post(device, StatusImage(read, status));
    }
}

void CDeviceStatusPoll::Loop(std::shared_ptr<Shared> shared, std::shared_ptr<Run> run,
                             std::shared_ptr<IBrowserClient> client) {
    std::unique_lock<std::mutex> guard(run->lock);
    while (!run->stop) {
        guard.unlock();
        if (shared->visible)
            Cycle(*shared, *run, *client);
        guard.lock();
        // A Wake that comes during a cycle is not lost: woken is already true here, so the wait
        // returns at once and another cycle follows.
        run->signal.wait_for(guard, std::chrono::milliseconds(run->periodMs),
                             [&run] { return run->stop || run->woken; });
        run->woken = false;
    }
    run->done = true;
    run->signal.notify_all();
}
