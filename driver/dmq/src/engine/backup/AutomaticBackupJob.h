// The automatic backup thread as the console's backup job: it starts with
// the manager's backup settings and stops with the console's time-out.
#pragma once

#include <memory>

#include "BackupThread.h"
#include "DmqConsoleJobs.h"
#include "DmqManager.h"
#include "DmqProtocol.h"
#include "plxtypes.h"

class PLX_EXPORT CAutomaticBackupJob final : public IDmqBackupJob {
public:
    CAutomaticBackupJob(std::unique_ptr<IDmqProtocol> protocol, CDmqManager& manager)
        : protocol_(std::move(protocol)), manager_(manager), thread_(*protocol_) {}

    void Start() override { thread_.Start(manager_); }
    void Stop() override { thread_.Stop(CBackupThread::kConsoleStopTimeoutMs); }
    bool IsRunning() const override { return thread_.IsRunning(); }

private:
    std::unique_ptr<IDmqProtocol> protocol_;
    CDmqManager& manager_;
    mutable CBackupThread thread_;
};

// The driver's start: the console's backup job runs over this client layer,
// which must stay open until DmqEndAutomaticBackup has returned.
PLX_EXPORT void DmqStartAutomaticBackup(CBacGeneral& layer);
// Stops a running backup and drops the job; the history job stays.
PLX_EXPORT void DmqEndAutomaticBackup();
