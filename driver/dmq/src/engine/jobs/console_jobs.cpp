/*
 * Keeps the two jobs as shared pointers under one lock, so a caller that has fetched a job can go
 * on using it after DmqSetConsoleJobs has replaced it.
 */
#include <mutex>

#include "DmqConsoleJobs.h"

namespace {

std::mutex g_jobsLock;
std::shared_ptr<IDmqBackupJob> g_backup;
std::shared_ptr<IDmqHistoryJob> g_consoleHistory;

} // namespace

void DmqSetConsoleJobs(std::shared_ptr<IDmqBackupJob> backup,
                       std::shared_ptr<IDmqHistoryJob> history) {
    std::lock_guard guard(g_jobsLock);
    g_backup = std::move(backup);
    g_consoleHistory = std::move(history);
}

std::shared_ptr<IDmqBackupJob> DmqBackupJob() {
    std::lock_guard guard(g_jobsLock);
    return g_backup;
}

std::shared_ptr<IDmqHistoryJob> DmqHistoryJob() {
    std::lock_guard guard(g_jobsLock);
    return g_consoleHistory;
}
