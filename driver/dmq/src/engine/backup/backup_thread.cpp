// The automatic backup thread.
#include <ctime>
#include <system_error>

#include "BackupThread.h"
#include "DeviceBackup.h"

CBackupThread::~CBackupThread() {
    Stop(kConsoleStopTimeoutMs);
}

// lock_ is held to the end, so the new thread cannot clear running_ before Start returns. An ended
// run leaves thread_ joinable, and it has to be joined first because assigning to a joinable
// std::thread terminates the program.
bool CBackupThread::Start(const BackupSettings& settings) {
    std::unique_lock<std::mutex> hold(lock_);
    if (running_) {
        protocol_.LogErr("Backup thread: already running");
        return false;
    }
    if (thread_.joinable())
        thread_.join(); // an earlier run that has ended
    protocol_.LogInf("Backup thread: starting");
    stop_ = false;
    running_ = true;
    try {
        thread_ = std::thread(&CBackupThread::Body, this, settings);
    } catch (const std::system_error&) {
        running_ = false;
        protocol_.LogErr("Backup thread: create failed");
        return false;
    }
    return true;
}

void CBackupThread::Stop(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> hold(lock_);
    if (!thread_.joinable())
        return;
    bool late = false;
    if (running_) {
        stop_ = true;
        protocol_.LogInf("Backup thread: stopping");
        // Waiting releases lock_, which Body needs to clear running_; the predicate covers
        // spurious wakeups.
        late = !ended_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                [this] { return !running_; });
    }
    // After a timeout Body has still to take lock_, so joining with it held would deadlock.
    hold.unlock();
    thread_.join();
    if (late)
        protocol_.LogErr("Backup thread: terminated");
}

bool CBackupThread::IsRunning() {
    std::lock_guard<std::mutex> hold(lock_);
    return running_;
}

void CBackupThread::Body(BackupSettings settings) {
    protocol_.LogInf("Backup thread: begin");
    if (settings.enabled == 0) {
        protocol_.LogInf("Automatic backup is not enabled");
    } else {
        for (const uint32_t device : settings.devices) {
            if (stop_)
                break;
            CDeviceBackup procedure(protocol_, BackupUi{}, &stop_);
            procedure.SetWaitStep(waitStep_);
            // The result is not used: a device whose backup fails does not keep the later ones
            // from their turn.
            procedure.BackupDevice(
                {device, "", DefaultBackupName(settings.folder, device, std::time(nullptr))});
        }
    }
    protocol_.LogInf("Backup thread: end");
    // running_ changes under the lock that Stop waits with, so the wakeup cannot fall between its
    // test and its wait.
    std::lock_guard<std::mutex> hold(lock_);
    running_ = false;
    ended_.notify_all();
}
