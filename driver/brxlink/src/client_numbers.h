// The BACnet numbers and the layer's own result codes that the client layer's
// rules name, beside those the texts already name (bacnet_numbers.h). Tables
// of the standard's numbers live with the texts; code that decides on a
// number uses these names.
#pragma once

#include <cstdint>

#include "plxclient.h"

namespace brxlink {

// Object types and property identifiers.
inline constexpr uint32_t kObjectTypeDevice = 8;
inline constexpr uint32_t kPropDescription = 28;
inline constexpr uint32_t kPropObjectName = 77;
inline constexpr uint32_t kPropProtocolServicesSupported = 97;

// The largest object instance number.
inline constexpr uint32_t kMaxInstance = 4194303;
// A property read without an array index.
inline constexpr int32_t kWholeValue = -1;
// Who-Is without an instance range.
inline constexpr int32_t kNoLimit = -1;

// system-status: non-operational.
inline constexpr uint32_t kNonOperational = 4;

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
