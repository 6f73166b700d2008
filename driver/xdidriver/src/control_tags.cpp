/*
 * Turns tag names from the settings into host ids, then matches each reported change against those
 * ids. Resolve has to run first, since until then no history, backup or network tag is known and
 * no changes are subscribed to. The ids and last values are kept without a lock, so both calls
 * belong on the same thread.
 */
#include "control_tags.h"

#include <cinttypes>
#include <string>

#include "BacGeneral.h"
#include "DmqManager.h"
#include "driver_state.h"

namespace xdi {

namespace {

constexpr uint32_t kSubscribe = 1;

uint32_t TagId(uint8_t hostClient, const std::string& name) {
    uint32_t id = 0;
    // An empty name means no tag is configured and skips the host call. The value returned here
    // must equal kNone, which Resolve compares against.
    if (name.empty() || BrxGetGateId(hostClient, name.c_str(), &id) != BRX_OK)
        return 0xFFFFFFFF;
    return id;
}

// A rise from 0 starts the job; the value is remembered in every case.
bool Rose(double& last, double value) {
    // The values 0, 1, 2, 0, 1 give two rises; the step from 1 to 2 does not start the job again.
    const bool rose = last == 0.0 && value != 0.0;
    last = value;
    return rose;
}

} // namespace

void ControlTags::Resolve(uint8_t hostClient) {
    resolved_ = true;
    historyTag_ = TagId(hostClient, DmqManager.CopyHistorySettings().controlTag);
    backupTag_ = TagId(hostClient, DmqManager.CopyBackupSettings().controlTag);
    // Without this, resolving again would list the networks twice and switch each one twice per
    // change.
    networks_.clear();
    for (const NetworkControlTag& tag : DmqManager.CopyGeneralSettings().networkTags) {
        const uint32_t id = TagId(hostClient, tag.tagName);
        if (id != kNone)
            networks_.push_back({tag.network, id});
    }
    std::vector<uint32_t> ids;
    for (uint32_t id : {historyTag_, backupTag_})
        if (id != kNone)
            ids.push_back(id);
    for (const Network& n : networks_)
        ids.push_back(n.tagId);
    if (!ids.empty())
        BrxRqGateMsg(hostClient, static_cast<uint32_t>(ids.size()), ids.data(), kSubscribe);
}

void ControlTags::Changed(CBacGeneral& client, uint32_t tagId, double value) {
    // The id is compared first so that Rose runs only for this tag; otherwise values of other tags
    // would overwrite the remembered one.
    if (tagId == historyTag_ && Rose(lastHistory_, value)) {
        client.LogInf("History: Transfer trigger by control tag");
        DmqManager.StartHistoryTransfer(nullptr);
    }
    if (tagId == backupTag_ && Rose(lastBackup_, value)) {
        client.LogInf("Backup: trigger by control tag");
        DmqManager.StartBackup();
    }
    // The search goes on after a match, because one tag may control several networks. Unlike the
    // jobs above, each reported value acts here, not just a rise from 0.
    for (const Network& n : networks_) {
        if (n.tagId != tagId)
            continue;
        if (value != 0.0) {
            LogDebugInfo("BACnet: Info, XDIDRIVER, Enable network %" PRIu32
                         " by tag message, tag ID = %" PRIu32,
                         n.network, tagId);
            client.EnableNetwork(n.network);
        } else {
            LogDebugInfo("BACnet: Info, XDIDRIVER, Disable network %" PRIu32
                         " by tag message, tag ID = %" PRIu32,
                         n.network, tagId);
            client.DisableNetwork(n.network);
        }
    }
}

} // namespace xdi
