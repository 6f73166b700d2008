// The driver plug-in's one door to the driver management side: it starts
// and stops the console and forwards its requests to it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "AllPropPages.h"
#include "TagList.h"
#include "pelorix_records_actions.h"
#include "plxtypes.h"

class CDmqThread;

class PLX_EXPORT CDmqManager {
public:
    CDmqManager();
    virtual ~CDmqManager();
    CDmqManager(const CDmqManager&) = delete;
    CDmqManager& operator=(const CDmqManager&) = delete;

    // Starts the console and waits up to timeoutMs until it exists and has
    // applied dmq.ini. Does nothing while running.
    void Start(uint8_t hook, CTagList* tagList, uint32_t timeoutMs);
    // Asks the console to end; Stop must still follow.
    void InitiateShutdown();
    // Ends the console and waits until it has ended, logging a wait beyond
    // timeoutMs. Does nothing while not running.
    void Stop(uint32_t timeoutMs);
    // Takes ownership of reference (allocated with new), or null for the
    // configured set. Queued to the console; waits at most 5 s for it.
    void StartHistoryTransfer(PELORIX_DEV_OBJ_REFERENCE* reference);
    void StartBackup();
    // The launcher's tray request.
    void TrayRequest(uint32_t mouseMessage);

    bool IsRunning() const { return running_; }
    uint8_t GetHook() const { return hook_; }
    CTagList* GetTagList() { return tagList_; }
    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }

    // Copies of the page records taken under the manager lock, for threads
    // other than the console's.
    LogSettings CopyLogSettings();
    TimeSyncSettings CopyTimeSyncSettings();
    OtherAlarmSettings CopyOtherAlarmSettings();
    HistorySettings CopyHistorySettings();
    GeneralSettings CopyGeneralSettings();
    BackupSettings CopyBackupSettings();

private:
    bool Forward(const char* what, std::function<void(class IDmqConsole&)> request);

    std::atomic<bool> running_{false};
    std::atomic<uint8_t> hook_{0};
    CTagList* tagList_ = nullptr;
    std::recursive_mutex lock_;
    std::unique_ptr<CDmqThread> thread_;
};

PLX_EXPORT extern CDmqManager DmqManager;

// The driver manager's lock for the span of a scope.
class CDmqManagerLock {
public:
    CDmqManagerLock() { DmqManager.Lock(); }
    ~CDmqManagerLock() { DmqManager.Unlock(); }
    CDmqManagerLock(const CDmqManagerLock&) = delete;
    CDmqManagerLock& operator=(const CDmqManagerLock&) = delete;
};
