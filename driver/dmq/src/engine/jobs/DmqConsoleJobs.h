// The two long-running jobs the console starts and must end before it
// reports its own end: the automatic backup thread and the history transfer.
// Their engines plug in here; until they do, the console's requests for them
// do nothing.
#pragma once

#include <memory>

#include "pelorix_records_actions.h"
#include "plxtypes.h"

class IDmqBackupJob {
public:
    virtual ~IDmqBackupJob() = default;
    // Starts the thread unless it runs already.
    virtual void Start() = 0;
    // Sets the thread's stop flag and waits until the thread has returned.
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

class IDmqHistoryJob {
public:
    virtual ~IDmqHistoryJob() = default;
    // Transfers one object, or the configured set when reference is null.
    virtual void Start(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference) = 0;
    // Asks a running transfer to stop and waits until its thread has returned.
    virtual void Cancel() = 0;
    virtual bool IsRunning() const = 0;
};

// Replaces the jobs the console uses (null: none); safe from any thread.
PLX_EXPORT void DmqSetConsoleJobs(std::shared_ptr<IDmqBackupJob> backup,
                                  std::shared_ptr<IDmqHistoryJob> history);
PLX_EXPORT std::shared_ptr<IDmqBackupJob> DmqBackupJob();
PLX_EXPORT std::shared_ptr<IDmqHistoryJob> DmqHistoryJob();
