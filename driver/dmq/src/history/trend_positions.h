// The stored positions of the automatic transfer's trends and the last
// transfer time, in BAC_Hist.ini.
#pragma once

#include <cstdint>
#include <string>

#include "HistoryRecords.h"

// The key of a trend: "<device instance>:<object-name>", with '%', '=',
// '[', ']', ';', control characters and blanks at either end written as
// "%XX", so that no object-name can break the file's lines or sections.
std::string TrendPositionKey(uint32_t deviceInstance, const std::string& objectName);

// The stored position of a trend; a key of the older form (the object-name
// alone) is read when the trend's own is missing. Missing or empty:
// 01/01/2000 00:00:00.00.
PELORIX_DATE_TIME ReadTrendPosition(const std::string& path, uint32_t deviceInstance,
                                    const std::string& objectName);
// Stores the position under the trend's own key (empty when its year is 0).
bool WriteTrendPosition(const std::string& path, uint32_t deviceInstance,
                        const std::string& objectName, const PELORIX_DATE_TIME& position);

// "[HistoryManager] LastTransferTime": all zero when missing or empty.
HistorySystemTime ReadLastTransferTime(const std::string& path);
bool WriteLastTransferTime(const std::string& path, const HistorySystemTime& time);
