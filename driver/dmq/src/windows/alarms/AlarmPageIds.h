// The control ids of the console's "Alarm rules" and "Other alarms" pages:
// their widgets carry them as their object name (ControlName). Each page
// numbers its own controls, so the same number can name different controls
// on the two pages.
#pragma once

namespace dmqctl {

namespace alarm_rules {
inline constexpr int kList = 20151;
inline constexpr int kAdd = 20152;
inline constexpr int kEdit = 20117;
inline constexpr int kDelete = 20020;
} // namespace alarm_rules

namespace other_alarms {
inline constexpr int kFrom = 20005;
inline constexpr int kTo = 20009;
inline constexpr int kNameMask = 20012;
inline constexpr int kList = 20045;
inline constexpr int kAdd = 20048;
inline constexpr int kEdit = 20117;
inline constexpr int kRemove = 20058;
inline constexpr int kUp = 20068;
inline constexpr int kDown = 20069;
} // namespace other_alarms

} // namespace dmqctl
