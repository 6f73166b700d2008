// The settings of every console page in one record, allPropPages, and its
// file dmq.ini. Times are time_t here and 32-bit seconds since 1970 in files.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "brx_host.h"
#include "plxtypes.h"

struct PLX_EXPORT LogSettings {
    uint32_t flags = 0x0F; // online, online by size, historical, historical by size, by sessions
    uint32_t level = 2;
    uint32_t onlineSizeLimit = 1;      // megabytes
    uint32_t historicalSizeLimit = 10; // megabytes
    uint32_t sessionLimit = 100;
    uint32_t messageFilter = 0x1FFF;
    uint32_t logFilter = 0; // derived from messageFilter when the page applies
};

struct PLX_EXPORT TimeSyncSettings {
    uint32_t flags = 4;   // cyclic, device master, UTC
    uint32_t period = 24; // hours
    std::string masterDevice;
    std::vector<std::string> devices;
};

struct PLX_EXPORT OtherAlarmEntry {
    BRX_ALERT_DEF_EXP definition{};
    uint32_t priorityFrom = 0;
    uint32_t priorityTo = 0;
    uint32_t removed = 0; // removed entries are never stored
    std::string nameMask;
};

struct PLX_EXPORT OtherAlarmSettings {
    std::vector<OtherAlarmEntry> entries;
    // Run time: the entries not removed, counted when the page gathers.
    uint32_t liveCount = 0;
};

struct PLX_EXPORT HistoryBound {
    uint32_t relative = 0;
    time_t date = 0;
    time_t timeOfDay = 0;
    uint32_t relativeDay = 0;
};

struct PLX_EXPORT HistoryDeviceItem {
    // The definition modes.
    static constexpr uint32_t kTrendObjects = 0;
    static constexpr uint32_t kDataObjects = 1;
    // The limit kinds.
    static constexpr uint32_t kByRecordCount = 0;
    static constexpr uint32_t kByTransferTime = 1;

    std::string deviceName;
    uint32_t force2001 = 0;
    uint32_t definitionMode = kTrendObjects;
    uint32_t limitSession = 0;
    uint32_t limitKind = kByRecordCount;
    uint32_t limit = 100;
    std::vector<std::string> objectNames;
};

struct PLX_EXPORT HistorySettings {
    std::string selectedDevice;
    std::vector<HistoryDeviceItem> devices;
    HistoryBound start;
    HistoryBound end;
    std::string controlTag;
    // Run time: the control tag's host id, resolved when the page applies.
    uint32_t controlTagId = 0;
};

struct PLX_EXPORT NetworkControlTag {
    std::string tagName;
    uint32_t network = 0;
    // Run time: resolved when the page applies.
    uint32_t hostTagId = 0;
};

struct PLX_EXPORT GeneralSettings {
    uint32_t startupFlags = 0; // time sync, history transfer, alarm refresh
    std::string workingDirectory;
    std::string currentInstance;
    std::vector<NetworkControlTag> networkTags;
};

struct PLX_EXPORT BackupSettings {
    uint32_t enabled = 0;
    std::string controlTag;
    std::vector<uint32_t> devices;
    std::string folder;
    // Run time: the control tag's host id, or none.
    uint32_t controlTagId = kNoTag;

    static constexpr uint32_t kNoTag = 0xFFFFFFFF;
};

struct PLX_EXPORT AllPropPages {
    LogSettings log;
    TimeSyncSettings timeSync;
    OtherAlarmSettings otherAlarms;
    HistorySettings history;
    GeneralSettings general;
    BackupSettings backup;

    // The defaults; both history bounds start at the current time.
    AllPropPages();
};

PLX_EXPORT extern AllPropPages allPropPages;

// Replaces the stored members of target by those of the file. False when
// the file cannot be opened (target unchanged); a missing, short or
// malformed record leaves its page record as it was.
PLX_EXPORT bool loadAllProps(const char* path, AllPropPages& target);
// Writes the whole file anew through a temporary file renamed over it.
PLX_EXPORT bool storeAllProp(const char* path, AllPropPages& source);
// The path of dmq.ini: the host's working folder and "dmq.ini".
PLX_EXPORT std::string DmqIniPath();
