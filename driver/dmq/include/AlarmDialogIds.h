// The control ids of the alarm definition dialogs, one namespace each: the
// widgets carry them as their object name (ControlName), and the tests, the
// driver's among them, find them by it.
#pragma once

namespace dmqctl {

// The OK and cancel buttons every alarm dialog ends with.
namespace alarm_dialog {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
} // namespace alarm_dialog

// "Alarm definition".
namespace edit_alarm {
inline constexpr int kText = 1001;
inline constexpr int kFamily = 1055;
inline constexpr int kHelpFile = 1056;
inline constexpr int kBrowseHelp = 1097;
// The severity and zone edits, each with its arrows beside it.
inline constexpr int kSeverity = 1058;
inline constexpr int kSeverityArrows = 20006;
inline constexpr int kZone = 1060;
inline constexpr int kZoneArrows = 20010;
// Target.
inline constexpr int kDefaultPrinter = 1099;
inline constexpr int kEventSummary = 1100;
inline constexpr int kPopup = 1102;
inline constexpr int kPopupBuzz = 1104;
inline constexpr int kUserClass = 1105;
inline constexpr int kClassList = 1098;
// Attributes.
inline constexpr int kSystemWide = 1106;
inline constexpr int kAutoAcknowledge = 1107;
inline constexpr int kAutoEnd = 1108;
inline constexpr int kClassAtAcknowledge = 1109;
inline constexpr int kRecordToFile = 1110;
inline constexpr int kDiscard = 1111;
inline constexpr int kExcludeFromPrinting = 1112;
inline constexpr int kAutoPrintHelp = 1113;
// The buttons that open the other dialogs.
inline constexpr int kEditUserFields = 1063;
inline constexpr int kEditGroups = 1064;
inline constexpr int kAction = 1065;
} // namespace edit_alarm

// "Set alarm user fields": one edit per field, numbered on from the first.
namespace user_fields {
inline constexpr int kFirstField = 1096;
// The edit of the user field at index, counted from 0.
constexpr int Field(int index) {
    return kFirstField + index;
}
} // namespace user_fields

// "Action on alarm".
namespace alarm_action {
// Go to zone.
inline constexpr int kWindow = 2088;
inline constexpr int kContext = 2102;
inline constexpr int kImage = 2086;
inline constexpr int kZone = 2087;
// Macros: a check box and its macro for each of the alarm's three events.
inline constexpr int kStarted = 2099;
inline constexpr int kStartedMacro = 2089;
inline constexpr int kAcknowledged = 2090;
inline constexpr int kAcknowledgedMacro = 2100;
inline constexpr int kEnded = 2101;
inline constexpr int kEndedMacro = 2091;
inline constexpr int kCreateMacro = 2092;
// AAM configuration.
inline constexpr int kGroups = 2093;
inline constexpr int kPrinterFile = 2094;
inline constexpr int kPrinterBrowse = 2095;
inline constexpr int kVoiceFile = 2096;
inline constexpr int kVoiceBrowse = 2097;
inline constexpr int kSynthesized = 2098;
} // namespace alarm_action

} // namespace dmqctl
