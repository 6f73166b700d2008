#include "AutomaticBackupJob.h"

void DmqStartAutomaticBackup(CBacGeneral& layer) {
    auto job = std::make_shared<CAutomaticBackupJob>(std::make_unique<CBacGeneralProtocol>(layer),
                                                     DmqManager);
    DmqSetConsoleJobs(std::move(job), DmqHistoryJob());
}

void DmqEndAutomaticBackup() {
    std::shared_ptr<IDmqBackupJob> job = DmqBackupJob();
    DmqSetConsoleJobs(nullptr, DmqHistoryJob());
    if (job)
        job->Stop();
}
