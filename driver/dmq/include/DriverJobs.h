// The long-running jobs of the driver that the console drives: made when the
// driver starts, over its client layer, and ended before that layer closes.
#pragma once

#include <memory>

#include "BacGeneral.h"
#include "HistoryManager.h"
#include "TagList.h"

// Makes the driver's jobs (the automatic backup and the history transfer)
// over layer and the plug-in's tags (none allowed) and hands them to the
// console (DmqSetConsoleJobs). Called once the client
// layer runs and before the manager starts the console, so that a transfer
// the console asks for at start-up finds its job. Jobs of an earlier start
// are ended first.
PLX_EXPORT void DmqStartDriverJobs(CBacGeneral& layer, const CTagList* tags);
// Takes the jobs from the console, cancels what still runs and waits for
// it; after the console has ended and before the client layer closes.
PLX_EXPORT void DmqEndDriverJobs();

// The history transfer of the running driver: the manager of the console's
// history job, null while there is none. The History page asks for it at
// each use and holds it only while it uses it, so that no page starts a
// transfer once the driver's jobs have ended. The pointer keeps the manager
// (and the protocol layer it holds) alive, but not the client layer
// beneath it.
PLX_EXPORT std::shared_ptr<CHistoryManager> DmqHistoryManager();
