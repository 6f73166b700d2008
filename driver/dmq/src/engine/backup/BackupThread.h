// The automatic backup: a thread that backs up every device of the backup
// settings into the backup folder, without user interface. The console
// starts it when the host's trigger tag rises and stops it when it ends.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "AllPropPages.h"
#include "DmqManager.h"
#include "DmqProtocol.h"

// Start and Stop are called on the console thread. The thread is never
// killed: its stop flag ends the device loop and the procedure's file loop
// between two service calls, a device already in backup mode still gets
// end-backup, and Stop joins. The thread never takes the manager lock, so a
// console that holds it may stop the thread.
class PLX_EXPORT CBackupThread {
public:
    explicit CBackupThread(IDmqProtocol& protocol) : protocol_(protocol) {}
    // Stops a running thread with the console's time-out.
    ~CBackupThread();
    CBackupThread(const CBackupThread&) = delete;
    CBackupThread& operator=(const CBackupThread&) = delete;

    // Runs one automatic backup on a thread of its own with settings, a
    // copy the caller takes under the manager lock
    // (CDmqManager::CopyBackupSettings). False when a backup still runs or
    // the thread cannot be created.
    bool Start(const BackupSettings& settings);
    // The same with the manager's backup settings, copied under its lock.
    bool Start(CDmqManager& manager) { return Start(manager.CopyBackupSettings()); }
    // Asks the thread to end, waits up to timeoutMs and then joins it all
    // the same; the wait beyond the time-out is logged.
    void Stop(uint32_t timeoutMs);
    bool IsRunning();

    // The pause between two polls of a device's system-status is ten of
    // these steps (100 ms); tests shorten it.
    void SetWaitStep(std::chrono::milliseconds step) { waitStep_ = step; }

    static constexpr uint32_t kConsoleStopTimeoutMs = 10000;

private:
    void Body(BackupSettings settings);

    IDmqProtocol& protocol_;
    std::chrono::milliseconds waitStep_{100};
    std::atomic<bool> stop_{false};
    std::mutex lock_; // guards running_ and the thread object
    std::condition_variable ended_;
    bool running_ = false;
    std::thread thread_;
};
