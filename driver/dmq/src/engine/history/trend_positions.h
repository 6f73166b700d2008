// The stored positions of the automatic transfer's trends and the last
// transfer time, in BAC_Hist.ini.
#pragma once

#include <cstdint>
#include <string>

#include "HistoryRecords.h"
#include "ProfileFile.h"

// The key of a trend: "<device instance>:<object-name>", with '%', '=',
// '[', ']', ';', control characters and blanks at either end written as
// "%XX", so that no object-name can break the file's lines or sections.
std::string TrendPositionKey(uint32_t deviceInstance, const std::string& objectName);

// "[HistoryManager] LastTransferTime": all zero when missing or empty.
HistorySystemTime ReadLastTransferTime(const std::string& path);

// BAC_Hist.ini during one transfer: read once when the transfer starts,
// its positions looked up and changed in memory, and written once when it
// ends, so that a transfer over thousands of trends never reads or writes
// the whole file per trend.
class CTrendPositions {
public:
    // Reads the file; a missing one holds no position.
    explicit CTrendPositions(std::string path);

    // The stored position of a trend; a key of the older form (the
    // object-name alone) is read when the trend's own is missing. Missing
    // or empty: 01/01/2000 00:00:00.00.
    PELORIX_DATE_TIME Read(uint32_t deviceInstance, const std::string& objectName) const;
    // Keeps the position under the trend's own key (empty when its year is
    // 0) until Save.
    void Write(uint32_t deviceInstance, const std::string& objectName,
               const PELORIX_DATE_TIME& position);
    void WriteLastTransferTime(const HistorySystemTime& time);
    // Replaces the file whole; false (the file untouched) on any error.
    bool Save() const;

private:
    std::string path_;
    CProfileFile file_;
};
