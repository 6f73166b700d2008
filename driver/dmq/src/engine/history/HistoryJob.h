// The console's history job over the history transfer: the console's
// automatic transfers and its teardown reach the one CHistoryManager of the
// running driver through it.
#pragma once

#include <memory>

#include "DmqConsoleJobs.h"
#include "HistoryManager.h"

class PLX_EXPORT CHistoryJob final : public IDmqHistoryJob {
public:
    // settings and tags (none allowed) outlive the job; the job keeps the
    // protocol layer for as long as its manager lives.
    CHistoryJob(std::shared_ptr<IDmqProtocol> protocol, const HistorySettings& settings,
                const CTagList* tags, int32_t bufferSize);

    // An automatic transfer; a refusal is logged by the manager.
    void Start(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference) override;
    void Cancel() override;
    bool IsRunning() const override;

    CHistoryManager& Manager() { return manager_; }

private:
    std::shared_ptr<IDmqProtocol> protocol_;
    CHistoryManager manager_;
};
