// The rules of the console's Backup page without its widgets: the devices
// to back up, the host tag that triggers the automatic backup and the folder
// of the backup files.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "AllPropPages.h"
#include "ConsolePages.h"
#include "plxtypes.h"

struct BackupDeviceRow {
    uint32_t instance = 0;
    std::string name;
    bool selected = false;
};

class PLX_EXPORT CBackupPageRules {
public:
    static constexpr const char* kNone = "<None>";
    static constexpr const char* kFolderTitle = "Choose a folder where to store backup files";

    explicit CBackupPageRules(DmqPageServices& services) : services_(services) {}

    // "<None>" and the digital host tags.
    void RefillTags();
    // The devices the layer knows; each row goes on top.
    void RefillDevices();
    void Apply(AllPropPages& settings);
    void Gather(AllPropPages& settings);

    bool enabled = false;
    std::string folder;
    std::vector<std::string> tags; // the combo box, "<None>" first
    int tagIndex = -1;
    std::vector<BackupDeviceRow> devices; // top to bottom

private:
    // Unsubscribes the stored tag and subscribes the named one.
    void RegisterControlTag(BackupSettings& backup);

    DmqPageServices& services_;
};
