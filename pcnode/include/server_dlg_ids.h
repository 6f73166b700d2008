// The control ids of pcnode's window: its widgets carry them as their object
// name (ControlName), and the tests find them by it.
#pragma once

namespace pcnode::ctl {

inline constexpr int kStart = 1000;
inline constexpr int kStop = 1001;
inline constexpr int kShutdown = 1002;
inline constexpr int kAbout = 1003;
inline constexpr int kStatus = 1007;
inline constexpr int kName = 1008;
inline constexpr int kInstance = 1009;
inline constexpr int kIcon = 1011;
inline constexpr int kShowIcon = 1012;
inline constexpr int kInstanceArrows = 1030;

} // namespace pcnode::ctl
