/*
 * Starts and ends the driver's backup and history jobs and publishes them to the console. A start
 * first ends the earlier jobs, so a restart never leaves two histories running. The history job is
 * held here as well as in the console's registry, so that the end can cancel exactly the one
 * started here.
 */
#include "DriverJobs.h"

#include <mutex>

#include "AllPropPages.h"
#include "AutomaticBackupJob.h"
#include "DmqConsoleJobs.h"
#include "HistoryJob.h"

namespace {

std::mutex g_lock;
std::shared_ptr<CHistoryJob> g_driverHistory;

} // namespace

void DmqStartDriverJobs(CBacGeneral& layer, const CTagList* tags) {
    DmqEndDriverJobs();
    DmqStartAutomaticBackup(layer);
    auto history =
        std::make_shared<CHistoryJob>(std::make_shared<CBacGeneralProtocol>(layer),
                                      allPropPages.history, tags, layer.HistoryBufferSize);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_driverHistory = history;
    }
    DmqSetConsoleJobs(DmqBackupJob(), history);
}

void DmqEndDriverJobs() {
    DmqEndAutomaticBackup();
    std::shared_ptr<CHistoryJob> history;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Swapped out under the lock and cancelled after it, since Cancel waits for a thread.
        history.swap(g_driverHistory);
    }
    if (!history)
        return;
    // Withdrawn before the cancel, so the console can no longer fetch a job that is ending.
    DmqSetConsoleJobs(DmqBackupJob(), nullptr);
    history->Cancel();
}

std::shared_ptr<CHistoryManager> DmqHistoryManager() {
    // The console's job, so that its requests and the page reach one manager.
    auto history = std::dynamic_pointer_cast<CHistoryJob>(DmqHistoryJob());
    if (!history)
        return nullptr;
    // Points at the manager but shares ownership of the job, which therefore lives as long as the
    // caller keeps the result.
    return std::shared_ptr<CHistoryManager>(history, &history->Manager());
}
