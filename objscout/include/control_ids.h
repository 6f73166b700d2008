// The control ids of objscout's windows, one namespace per dialog: the
// widgets carry them as their object name (ControlName), and the tests find
// them by it. Dialogs that show the same kind of control give it the same id.
#pragma once

namespace objscout::ctl {

// The browser's main window.
namespace browser {
inline constexpr int kWindow = 102;
inline constexpr int kDevices = 1004;
inline constexpr int kObjects = 1005;
inline constexpr int kTypeFilter = 1006;
inline constexpr int kProperties = 1007;
inline constexpr int kValue = 1008;
inline constexpr int kValueType = 1013;
inline constexpr int kValueLabel = 1016;
inline constexpr int kDeviceCount = 1025;
inline constexpr int kObjectCount = 1026;
inline constexpr int kPropertyCount = 1027;
inline constexpr int kPropertiesLabel = 1094;
inline constexpr int kInstanceFilter = 1095;
inline constexpr int kColumns = 1140;
inline constexpr int kRows = 1141;
} // namespace browser

// Who-Is.
namespace who_is {
inline constexpr int kGlobal = 1088;
inline constexpr int kLocal = 1089;
inline constexpr int kRemote = 1090;
inline constexpr int kNetwork = 1091;
} // namespace who_is

// Who-Has.
namespace who_has {
inline constexpr int kById = 1048;
inline constexpr int kByName = 1049;
inline constexpr int kName = 1050;
inline constexpr int kObjectType = 20112;
inline constexpr int kInstance = 20116;
} // namespace who_has

// The choice of properties to read, and of the object lists to read.
namespace reading {
inline constexpr int kObjectNames = 1055;
inline constexpr int kMultiple = 1056;
inline constexpr int kGroup = 1057;
inline constexpr int kPropertyChoices = 1058;
inline constexpr int kObjectListsGroupLabel = 20118;
inline constexpr int kPropertiesGroupLabel = 20119;
} // namespace reading

// The device's time synchronisation.
namespace time_sync {
inline constexpr int kClock = 1051;
inline constexpr int kUtc = 1053;
} // namespace time_sync

// The enrollment filter.
namespace enrollment {
inline constexpr int kMinPriority = 1009;
inline constexpr int kMaxPriority = 1010;
inline constexpr int kNotificationClass = 1011;
inline constexpr int kAck = 1035;
inline constexpr int kState = 1036;
inline constexpr int kType = 1037;
inline constexpr int kTypeOn = 1038;
inline constexpr int kPriorityOn = 1039;
inline constexpr int kClassOn = 1040;
inline constexpr int kStateOn = 1041;
} // namespace enrollment

// The report lists and the I-Am-Router / network-layer control dialog.
namespace report {
inline constexpr int kList = 1002;
inline constexpr int kNetworkEdit = 1009;
inline constexpr int kStatus = 1047;
inline constexpr int kConnect = 1059;
inline constexpr int kDisconnect = 1060;
inline constexpr int kNetworkSpin = 1101;
} // namespace report

// The commands of the menus, carried by their actions.
namespace command {
inline constexpr int kFileExit = 32774;
inline constexpr int kEditWhoHas = 32812;
inline constexpr int kEditWhoIs = 32822;
inline constexpr int kViewRefresh = 32775;
inline constexpr int kGoToFirst = 32801;
inline constexpr int kSaveFirst = 32781;
inline constexpr int kClearFirst = 32791;
inline constexpr int kToolsLocalControl = 32817;
inline constexpr int kHelpAbout = 32779;
inline constexpr int kDeviceTimeSync = 32772;
inline constexpr int kDeviceAlarmSummary = 32811;
inline constexpr int kDeviceEnrollmentSummary = 32810;
inline constexpr int kDeviceControl = 32820;
inline constexpr int kObjectSave = 32813;
inline constexpr int kObjectRestore = 32814;
inline constexpr int kPropertyWrite = 32816;
inline constexpr int kPropertySetNull = 32815;
} // namespace command

} // namespace objscout::ctl
