/*
 * Hands the console's history calls to the one manager it owns, with Start always marked as
 * automatic.
 */
#include "HistoryJob.h"

// The parameter is empty after the move, so the manager takes the protocol from the member, which
// is declared and therefore initialised first.
CHistoryJob::CHistoryJob(std::shared_ptr<IDmqProtocol> protocol, const HistorySettings& settings,
                         const CTagList* tags, int32_t bufferSize)
    : protocol_(std::move(protocol)), manager_(settings, *protocol_, tags, bufferSize) {}

void CHistoryJob::Start(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference) {
    manager_.Start(false, std::move(reference));
}

void CHistoryJob::Cancel() {
    // Uses Stop and not the manager's Cancel, so the call returns only after the thread has ended.
    manager_.Stop();
}

bool CHistoryJob::IsRunning() const {
    return manager_.IsRunning();
}
