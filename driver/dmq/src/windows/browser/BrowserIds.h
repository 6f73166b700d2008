// The control and command ids of the object browser page, its menus and its
// dialogs, one namespace each: the widgets and menu actions carry them as
// their object name (ControlName), the page tells the chosen command by it,
// and the tests find them by it.
#pragma once

namespace dmqctl {

// The commands of the tree's and the property list's popup menus.
namespace browser_command {
// Device menu.
inline constexpr int kColdReboot = 32775;
inline constexpr int kWarmReboot = 32776;
inline constexpr int kDisable = 32777;
inline constexpr int kDisableInitiation = 32778;
inline constexpr int kEnable = 32779;
inline constexpr int kBackup = 32786;
inline constexpr int kRestore = 32787;
// Object group and object menus.
inline constexpr int kCreateObject = 20089;
inline constexpr int kDeleteObject = 20090;
inline constexpr int kSaveContents = 32796;
inline constexpr int kRestoreContents = 32797;
// Property menu.
inline constexpr int kEdit = 32780;
inline constexpr int kZoom = 32781;
inline constexpr int kCopy = 32783;
inline constexpr int kPaste = 32784;
inline constexpr int kSetNull = 32785;
} // namespace browser_command

// The page.
namespace browser {
inline constexpr int kDeviceMenu = 20022;
inline constexpr int kProperties = 20045;
inline constexpr int kTree = 20077;
inline constexpr int kRefreshAll = 20085;
inline constexpr int kRefreshNow = 20087;
inline constexpr int kRemoveDevice = 20088;
inline constexpr int kStatus = 20101;
inline constexpr int kAutoRefresh = 20103;
inline constexpr int kEdit = 20141;
// The hidden Zoom button carries the Zoom command's id.
inline constexpr int kZoom = browser_command::kZoom;
} // namespace browser

// "View property value".
namespace view_value {
inline constexpr int kText = 20046;
} // namespace view_value

// "Device Communication Control".
namespace dcc {
inline constexpr int kMinutesSpin = 20106;
inline constexpr int kMinutes = 20109;
inline constexpr int kIndefinite = 20110;
} // namespace dcc

// "Password".
namespace password {
inline constexpr int kPassword = 20111;
} // namespace password

// "New object".
namespace new_object {
inline constexpr int kType = 20112;
inline constexpr int kProperties = 20115;
inline constexpr int kInstance = 20116;
inline constexpr int kEdit = 20117;
} // namespace new_object

// "Select an object".
namespace select_object {
inline constexpr int kDevices = 20122;
inline constexpr int kObjects = 20123;
} // namespace select_object

} // namespace dmqctl
