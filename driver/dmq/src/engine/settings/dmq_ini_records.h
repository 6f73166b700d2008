// The page records of dmq.ini: their tags, and how each page record is
// encoded into and decoded from its record's data.
#pragma once

#include <cstdint>

#include "AllPropPages.h"
#include "ini_bytes.h"

enum DmqIniTag : uint32_t {
    kIniTagLog = 1,
    kIniTagTimeSync = 2,
    kIniTagOtherAlarms = 4,
    kIniTagHistory = 5,
    kIniTagGeneral = 7,
    kIniTagBackup = 8,
};

// Files before this version carry the shorter alert definition; before
// version 1 history items lack the force-2001 word.
constexpr unsigned kIniVersionFullAlert = 2;
constexpr unsigned kIniVersionForce2001 = 1;
constexpr unsigned kIniVersion = 2;

void EncodeLog(IniWriter& out, const LogSettings& in);
void EncodeTimeSync(IniWriter& out, const TimeSyncSettings& in);
void EncodeOtherAlarms(IniWriter& out, const OtherAlarmSettings& in);
void EncodeHistory(IniWriter& out, const HistorySettings& in);
void EncodeGeneral(IniWriter& out, const GeneralSettings& in);
void EncodeBackup(IniWriter& out, const BackupSettings& in);

// Each decodes into its page record only when the whole record reads; on
// an overrun the page record is left as it was and false is returned.
bool DecodeLog(IniReader& in, LogSettings& out);
bool DecodeTimeSync(IniReader& in, TimeSyncSettings& out);
bool DecodeOtherAlarms(IniReader& in, unsigned version, OtherAlarmSettings& out);
bool DecodeHistory(IniReader& in, unsigned version, HistorySettings& out);
bool DecodeGeneral(IniReader& in, GeneralSettings& out);
bool DecodeBackup(IniReader& in, BackupSettings& out);
