// The control ids of the configuration console's window and of its General,
// Log file, Time synchronization and Backup pages, one namespace each: the
// widgets carry them as their object name (ControlName), and the tests find
// them by it. Each page numbers its own controls, so the same number can name
// different controls on two pages.
#pragma once

namespace dmqctl {

// The console's window: its buttons, tabs and tray menu.
namespace console {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kHelp = 9;
inline constexpr int kSaveNow = 20000;
inline constexpr int kTabs = 20002;
inline constexpr int kTrayMenu = 20041;
inline constexpr int kTrayOpen = 32790;
inline constexpr int kTrayAbout = 32791;
} // namespace console

namespace general {
inline constexpr int kWorkingDirectory = 20005;
inline constexpr int kExportFile = 20018;
inline constexpr int kDisconnect = 20021;
inline constexpr int kDelete = 20022;
inline constexpr int kTags = 20032;
inline constexpr int kNetworks = 20033;
inline constexpr int kControlTags = 20045;
inline constexpr int kSyncTimeAtStartup = 20046;
inline constexpr int kTransferHistoryAtStartup = 20047;
inline constexpr int kImportFile = 20048;
inline constexpr int kRefreshAlarmsAtStartup = 20049;
inline constexpr int kConnect = 20068;
inline constexpr int kAdd = 20099;
} // namespace general

namespace log_file {
inline constexpr int kPage = 20002;
inline constexpr int kOnline = 20003;
inline constexpr int kOnlineBySize = 20004;
inline constexpr int kOnlineSize = 20005;
inline constexpr int kOnlineSizeArrows = 20006;
inline constexpr int kHistorical = 20007;
inline constexpr int kHistoricalBySize = 20008;
inline constexpr int kHistoricalSize = 20009;
inline constexpr int kHistoricalSizeArrows = 20010;
inline constexpr int kBySessions = 20011;
inline constexpr int kSessions = 20012;
inline constexpr int kSessionsArrows = 20013;
inline constexpr int kTrace = 20014;
inline constexpr int kInfo = 20015;
inline constexpr int kNormal = 20016;
inline constexpr int kLowInfo = 20017;
inline constexpr int kFilter = 20018;
// The filter dialog's buttons and check boxes.
inline constexpr int kFilterOk = 1;
inline constexpr int kFilterCancel = 2;
inline constexpr int kDriverCommunication = 20019;
inline constexpr int kDriverReadValue = 20020;
inline constexpr int kDriverWriteValue = 20021;
inline constexpr int kDriverDataExchange = 20022;
inline constexpr int kHostCommunication = 20023;
inline constexpr int kHostGetPutValue = 20024;
inline constexpr int kHostOperation = 20025;
inline constexpr int kHostDataExchange = 20026;
inline constexpr int kAllMessages = 20027;
inline constexpr int kInternalMemory = 20031;
inline constexpr int kOperationFail = 20032;
inline constexpr int kInternalDatabase = 20033;
inline constexpr int kSystemErrors = 20034;
} // namespace log_file

namespace time_sync {
// The device chooser's buttons.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kPage = 20004;
inline constexpr int kPeriodArrows = 20013;
inline constexpr int kSelectDevice = 20019;
inline constexpr int kCyclic = 20033;
inline constexpr int kLocalMaster = 20034;
inline constexpr int kDeviceMaster = 20035;
inline constexpr int kMaster = 20036;
inline constexpr int kNow = 20038;
inline constexpr int kPeriod = 20039;
inline constexpr int kDevices = 20045;
inline constexpr int kAll = 20046;
inline constexpr int kMasterLabel = 20095;
inline constexpr int kDate = 20096;
inline constexpr int kTime = 20097;
inline constexpr int kZone = 20098;
inline constexpr int kUtc = 20099;
inline constexpr int kLast = 20100;
} // namespace time_sync

namespace backup {
inline constexpr int kTags = 20145;
inline constexpr int kEnabled = 20147;
inline constexpr int kBrowse = 20148;
inline constexpr int kFolder = 20149;
inline constexpr int kDevices = 20087;
} // namespace backup

} // namespace dmqctl
