/*
 * Holds the Backup page's state apart from its widgets and converts it to and from BackupSettings.
 * The refills should precede Apply, which looks the stored tag and devices up in the lists they
 * build. Apply and Gather both renew the host subscription of the control tag.
 */
#include <algorithm>

#include "BackupPageRules.h"
#include "host_tags.h"

void CBackupPageRules::RefillTags() {
    tags = DigitalTagNames(services_.hook());
    // Entry 0 means no tag, so the list is never empty and the clamp below has a valid last index:
    // with three entries left, an index of 4 becomes 2.
    tags.insert(tags.begin(), kNone);
    tagIndex = std::min(tagIndex, static_cast<int>(tags.size()) - 1);
}

void CBackupPageRules::RefillDevices() {
    devices.clear();
    // Inserting at the front shows the layer's devices in reverse order.
    for (uint32_t instance : services_.layer->Devices())
        devices.insert(devices.begin(), {instance, services_.layer->DeviceName(instance), false});
}

void CBackupPageRules::Apply(AllPropPages& settings) {
    BackupSettings& backup = settings.backup;
    enabled = backup.enabled != 0;
    folder = backup.folder;
    const auto found = std::find(tags.begin(), tags.end(), backup.controlTag);
    tagIndex = found != tags.end() && !backup.controlTag.empty()
                   ? static_cast<int>(found - tags.begin())
                   : 0;
    RegisterControlTag(backup);
    for (BackupDeviceRow& row : devices) {
        row.selected = std::find(backup.devices.begin(), backup.devices.end(), row.instance) !=
                       backup.devices.end();
    }
}

void CBackupPageRules::Gather(AllPropPages& settings) {
    BackupSettings& backup = settings.backup;
    backup.enabled = enabled ? 1 : 0;
    backup.folder = folder;
    // Index 0 is the "none" entry and -1 is a combo without a choice; both store an empty tag
    // name.
    const bool named = tagIndex > 0 && tagIndex < static_cast<int>(tags.size());
    backup.controlTag = named ? tags[tagIndex] : std::string();
    RegisterControlTag(backup);
    backup.devices.clear();
    for (const BackupDeviceRow& row : devices) {
        if (row.selected)
            backup.devices.push_back(row.instance);
    }
}

void CBackupPageRules::RegisterControlTag(BackupSettings& backup) {
    const uint8_t hook = services_.hook();
    // The earlier id is released before it is overwritten, as it is the only record of what to
    // unsubscribe when the tag changes.
    if (backup.controlTagId != BackupSettings::kNoTag)
        UnsubscribeHostTag(hook, backup.controlTagId);
    backup.controlTagId = RegisterHostTag(hook, backup.controlTag);
}
