// The history manager: starts, cancels and reports the transfer thread.
#include "HistoryManager.h"

#include <system_error>

#include "DmqManager.h"
#include "history_transfer.h"
#include "trend_positions.h"

namespace {

constexpr int32_t kDefaultBufferSize = 10;
constexpr int32_t kMaxBufferSize = 10000;
constexpr int32_t kHostLogCode = 32;
constexpr const char* kPrefix = "History: ";

// A size out of range falls back to the default and is not clamped: 0 and 20000 both give 10,
// while 10000 is kept.
uint32_t UsableBufferSize(int32_t configured) {
    if (configured < 1 || configured > kMaxBufferSize)
        return kDefaultBufferSize;
    return static_cast<uint32_t>(configured);
}

} // namespace

CHistoryManager::CHistoryManager(const HistorySettings& settings, IDmqProtocol& protocol,
                                 const CTagList* tags, int32_t bufferSize)
    : source_(settings), protocol_(protocol), tags_(tags),
      bufferSize_(UsableBufferSize(bufferSize)), lastTransfer_(ReadLastTransferTime(kIniPath)) {}

// The thread works on this object, and destroying a std::thread that is still joinable would end
// the process.
CHistoryManager::~CHistoryManager() {
    Stop();
}

// Asks the transfer to end, then waits until it has. It must not be called on the transfer thread,
// which would wait for itself.
void CHistoryManager::Stop() {
    Cancel();
    std::lock_guard<std::mutex> hold(threadLock_);
    if (thread_.joinable())
        thread_.join();
}

bool CHistoryManager::Start(bool manual, std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference) {
    bool idle = false;
    // Tests and claims the flag in one step, so of two simultaneous starts only one gets through.
    if (!running_.compare_exchange_strong(idle, true)) {
        LogError("Can't start transfer because already running");
        return false;
    }
    std::lock_guard<std::mutex> holdThread(threadLock_);
    // The previous thread has cleared the running flag as its last act.
    if (thread_.joinable())
        thread_.join();
    // Cleared only after the join, so an earlier cancel is not withdrawn from a thread still
    // running.
    cancel_ = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        progress_ = HistoryProgress{};
    }
    // The page's record changes under the driver manager's lock ("Save now",
    // an import, the page's rebuild); the thread works on this copy and never
    // takes that lock, so joining it under the lock cannot deadlock.
    DmqManager.Lock();
    settings_ = source_;
    DmqManager.Unlock();
    // Counted from the copy, so the total matches the objects the thread will see even if the
    // page's record changes meanwhile.
    uint32_t total = 0;
    for (const HistoryDeviceItem& entry : settings_.devices)
        total += static_cast<uint32_t>(entry.objectNames.size());
    {
        std::lock_guard<std::mutex> hold(lock_);
        progress_.totalObjects = total;
    }
    try {
        thread_ = std::thread(&CHistoryManager::Run, this, manual, std::move(reference));
    } catch (const std::system_error&) {
        // No thread exists to clear the flag, and leaving it set would refuse every later start.
        running_ = false;
        LogError("Can't start transfer thread");
        return false;
    }
    return true;
}

void CHistoryManager::Run(bool manual, std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference) {
    BrxErr(kHostLogCode, "HistoryManagerTransfer: begin of thread");
    // The transfer is a temporary, gone at the end of this line, before the reference it points to
    // is released. The pointer is null when no reference was given.
    CHistoryTransfer(*this, manual, reference.get()).Run();
    reference.reset();
    BrxErr(kHostLogCode, "HistoryManagerTransfer: end of thread");
    // Stays last: from here on another Start may pass and join this thread.
    running_ = false;
}

void CHistoryManager::LogInfo(const std::string& text) {
    protocol_.LogInf((kPrefix + text).c_str());
}

// The inner block frees the lock before the protocol layer logs. A refused Start is counted here
// as well, in the progress of the transfer already running.
void CHistoryManager::LogError(const std::string& text) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ++progress_.errorCount;
        progress_.lastError = text;
    }
    protocol_.LogErr((kPrefix + text).c_str());
}

// Returns a copy made under the lock, so names and counts belong to the same moment.
HistoryProgress CHistoryManager::GetProgress() const {
    std::lock_guard<std::mutex> hold(lock_);
    return progress_;
}

HistorySystemTime CHistoryManager::GetLastTransferTime() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lastTransfer_;
}

void CHistoryManager::ObjectTaken(const std::string& device, const std::string& object) {
    std::lock_guard<std::mutex> hold(lock_);
    progress_.currentDevice = device;
    progress_.currentObject = object;
    ++progress_.objectsDone;
}

// Changes the value in memory only; the file read by the constructor is not written here.
void CHistoryManager::SetLastTransferTime(const HistorySystemTime& time) {
    std::lock_guard<std::mutex> hold(lock_);
    lastTransfer_ = time;
}
