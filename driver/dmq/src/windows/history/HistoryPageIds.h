// The control ids of the console's History page: its widgets carry them as
// their object name (ControlName), and the tests find them by it.
#pragma once

namespace dmqctl::history {

// Select BACnet Device.
inline constexpr int kDevices = 20087;
inline constexpr int kForce2001 = 20144;
inline constexpr int kTrendObjects = 20088;
inline constexpr int kDataObjects = 20089;

// The session limit.
inline constexpr int kLimitSession = 20091;
inline constexpr int kByRecordCount = 20036;
inline constexpr int kByTransferTime = 20037;
inline constexpr int kLimit = 20092;
inline constexpr int kLimitUnit = 20065;

// Select objects.
inline constexpr int kObjects = 20090;
inline constexpr int kSelectAll = 20018;
inline constexpr int kUnselectAll = 20048;

// The transfer.
inline constexpr int kControlTag = 20078;
inline constexpr int kLastTransfer = 20094;
inline constexpr int kTest = 20049;
inline constexpr int kGetHistory = 20093;

// Start date and time.
inline constexpr int kStartIndicator = 20060;
inline constexpr int kStartDate = 20030;
inline constexpr int kStartDaysBack = 20012;
inline constexpr int kStartTime = 20059;

// End date and time.
inline constexpr int kEndIndicator = 20062;
inline constexpr int kEndDate = 20031;
inline constexpr int kEndDaysBack = 20007;
inline constexpr int kEndTime = 20061;

} // namespace dmqctl::history
