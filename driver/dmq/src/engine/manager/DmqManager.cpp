/*
 * Owns the console's thread and passes requests from the rest of the driver to it. Start creates
 * the thread, Stop waits until it has really ended, and requests outside that span are dropped.
 * History and backup requests go through Forward, which waits for the console, while tray messages
 * are only queued. The settings getters return copies taken under the manager's lock, so callers
 * can read them without holding it.
 */
#include "DmqManager.h"

#include <string>

#include "BacGeneral.h"
#include "DmqConsole.h"
#include "DmqThread.h"

CDmqManager DmqManager;

namespace {

// How long a forwarded request waits for the console to handle it.
constexpr uint32_t kRequestTimeoutMs = 5000;

void LogError(const std::string& text) {
    CBacGeneral::GetInstance()->LogErr(text.c_str());
}

template <typename Record> Record CopyUnderLock(CDmqManager& manager, const Record& record) {
    manager.Lock();
    Record copy = record;
    manager.Unlock();
    return copy;
}

} // namespace

CDmqManager::CDmqManager() = default;

CDmqManager::~CDmqManager() = default;

void CDmqManager::Start(uint8_t hook, CTagList* tagList, uint32_t timeoutMs) {
    if (running_) {
        return;
    }
    hook_ = hook;
    tagList_ = tagList;
    thread_ = std::make_unique<CDmqThread>();
    thread_->Start(timeoutMs);
    // Set only once the thread's Start has returned, so requests made during the start are turned
    // away.
    running_ = true;
}

// Only asks for the end; Stop must still follow to wait for the thread and release it.
void CDmqManager::InitiateShutdown() {
    if (running_) {
        thread_->PostShutdown();
    }
}

// May block longer than timeoutMs. With 2000, the error is logged after two seconds and the wait
// then repeats in two-second steps until the console has ended.
void CDmqManager::Stop(uint32_t timeoutMs) {
    if (!running_) {
        return;
    }
    thread_->PostShutdown();
    if (!thread_->WaitEnded(timeoutMs)) {
        LogError("Driver management: the configuration console has not ended within " +
                 std::to_string(timeoutMs) + " ms; waiting for it");
        // Nothing is ended by force, and the thread object is released
        // only once it has ended.
        while (!thread_->WaitEnded(timeoutMs)) {
        }
    }
    thread_.reset();
    running_ = false;
}

bool CDmqManager::Forward(const char* what, std::function<void(IDmqConsole&)> request) {
    // The lock only guards the check: a page on the console thread may take
    // it while handling an earlier event, before this request is reached.
    {
        std::lock_guard guard(lock_);
        if (!running_ || !thread_) {
            return false;
        }
    }
    bool handled = thread_->Send(std::move(request), kRequestTimeoutMs);
    if (!handled) {
        LogError(std::string("Driver management: the console did not handle the ") + what +
                 " request in time");
    }
    return handled;
}

void CDmqManager::StartHistoryTransfer(PELORIX_DEV_OBJ_REFERENCE* reference) {
    // Takes ownership at once, so the reference is freed even if Forward refuses the request. The
    // shared pointer around the unique one is needed because std::function accepts only copyable
    // callables.
    auto owned = std::make_shared<std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE>>(reference);
    Forward("history transfer",
            [owned](IDmqConsole& console) { console.HistoryTransfer(std::move(*owned)); });
}

void CDmqManager::StartBackup() {
    Forward("backup", [](IDmqConsole& console) { console.StartBackup(); });
}

void CDmqManager::TrayRequest(uint32_t mouseMessage) {
    if (running_) {
        // Posted without waiting, so a slow console does not hold up the sender of the mouse
        // message.
        thread_->Post([mouseMessage](IDmqConsole& console) { console.TrayRequest(mouseMessage); });
    }
}

LogSettings CDmqManager::CopyLogSettings() {
    return CopyUnderLock(*this, allPropPages.log);
}

TimeSyncSettings CDmqManager::CopyTimeSyncSettings() {
    return CopyUnderLock(*this, allPropPages.timeSync);
}

OtherAlarmSettings CDmqManager::CopyOtherAlarmSettings() {
    return CopyUnderLock(*this, allPropPages.otherAlarms);
}

HistorySettings CDmqManager::CopyHistorySettings() {
    return CopyUnderLock(*this, allPropPages.history);
}

GeneralSettings CDmqManager::CopyGeneralSettings() {
    return CopyUnderLock(*this, allPropPages.general);
}

BackupSettings CDmqManager::CopyBackupSettings() {
    return CopyUnderLock(*this, allPropPages.backup);
}
