// One history transfer, run on the manager's thread: the devices and their
// objects, the host connection and history file, and the read loop of each
// trend.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HistoryFile.h"
#include "HistoryManager.h"
#include "HostClient.h"
#include "trend_positions.h"

class CHistoryTransfer {
public:
    CHistoryTransfer(CHistoryManager& manager, bool manual,
                     const PELORIX_DEV_OBJ_REFERENCE* reference);
    void Run();

private:
    // One device's run: its entry, its limit and what it read so far.
    struct DeviceRun {
        const HistoryDeviceItem* entry = nullptr;
        CHistoryDevice* device = nullptr;
        uint32_t records = 0;
        bool stop = false;
        std::chrono::steady_clock::time_point start;
    };
    // The host tag that receives a trend's records.
    struct HostTag {
        uint32_t id = 0;
        std::string name;
        bool odbc = false;
    };

    bool Active() const;
    bool OpenHost();
    void CloseHost();
    void BuildDevices();
    void TransferDevice(const HistoryDeviceItem& entry);
    void BuildObjects(CHistoryDevice& device);
    void TransferObject(DeviceRun& run, const std::string& name);
    CHistoryTrend* FindTrend(const DeviceRun& run, const std::string& name);
    std::optional<HostTag> FindHostTag(const std::string& address,
                                       const PELORIX_DEV_OBJ_PROP_REFERENCE& logged);
    bool AlreadyInHistory(const HostTag& tag);
    void ReadTrend(DeviceRun& run, const CHistoryTrend& trend, const HostTag& tag,
                   PELORIX_DATE_TIME& position);
    // Writes the records newer than position; false when the write failed.
    bool WriteRecords(uint32_t count, const HostTag& tag, const PELORIX_DATE_TIME& position);
    void CheckLimits(DeviceRun& run, uint32_t count);

    CHistoryManager& manager_;
    IDmqProtocol& protocol_;
    const HistorySettings& settings_;
    const bool manual_;
    const PELORIX_DEV_OBJ_REFERENCE* reference_;
    PELORIX_DATE_TIME start_{};
    PELORIX_DATE_TIME end_{};

    // Read when the host is open, saved when the transfer ends.
    std::optional<CTrendPositions> positions_;
    std::unique_ptr<CHostClient> client_;
    CHistoryFile file_;
    std::string stationName_;

    std::vector<std::unique_ptr<CHistoryDevice>> devices_;
    std::vector<std::unique_ptr<CHistoryObject>> objects_;
    std::vector<std::unique_ptr<CHistoryTrend>> trends_;
    std::vector<PELORIX_LOG_RECORD> logRecords_;
    std::vector<BRX_HIST_REC> hostRecords_;
};
