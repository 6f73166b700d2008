// The client layer's own numbers: its result codes and the client library it
// is written for. BACnet numbers have their names in plxenums.h.
#pragma once

#include <cstdint>

#include "plxclient.h"
#include "plxenums.h"

namespace brxlink {

// A property read without an array index.
inline constexpr int32_t kWholeValue = -1;
// A write without a priority.
inline constexpr int32_t kNoPriority = -1;
// Who-Is without an instance range.
inline constexpr int32_t kNoLimit = -1;

// What a notification hook answers once it has taken the notification.
inline constexpr DWORD kHookDone = 0;

// Result codes of this layer beside PELORIX_STATUS.
inline constexpr PELORIX_STATUS kStatusNoCalendarEntry = 278;
inline constexpr PELORIX_STATUS kStatusIndexBeyondList = 279;
inline constexpr PELORIX_STATUS kStatusAlarmQueue = 280;

// Version of the client library this layer is written for.
inline constexpr BYTE kLibraryMajor = 4;
inline constexpr BYTE kLibraryMinor = 2;
// Device images of the client library and objects per image.
inline constexpr uint32_t kDeviceImages = 1024;
inline constexpr uint16_t kObjectsPerImage = 1;

} // namespace brxlink
