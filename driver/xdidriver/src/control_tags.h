// The console's control tags as the message thread sees them: a rise from 0
// of the history-transfer or backup tag starts the job, a network-control
// tag enables (non-zero) or disables (0) its network.
#pragma once

#include <cstdint>
#include <vector>

class CBacGeneral;

namespace xdi {

class ControlTags {
public:
    // The tags' host ids from the names in the console's settings, and the
    // plug-in's host client subscribed to their changes.
    void Resolve(uint8_t hostClient);
    bool Resolved() const { return resolved_; }
    // A changed value of tag id.
    void Changed(CBacGeneral& client, uint32_t tagId, double value);

private:
    struct Network {
        uint32_t network;
        uint32_t tagId;
    };
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    bool resolved_ = false;
    uint32_t historyTag_ = kNone;
    uint32_t backupTag_ = kNone;
    double lastHistory_ = 0.0;
    double lastBackup_ = 0.0;
    std::vector<Network> networks_;
};

} // namespace xdi
