// Scripted devices with trend logs behind the protocol interface, for the
// tests of the history transfer: each device answers its protocol version
// and revision, lists its trend logs and data objects, and serves each trend
// log's buffer to ReadRange by time.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "scripted_protocol.h"

struct ScriptedTrend {
    std::string name;
    PELORIX_DEV_OBJ_PROP_REFERENCE logged{};
    bool loggedReadable = true;
    std::vector<PELORIX_LOG_RECORD> records; // oldest first
};

struct ScriptedTrendDevice {
    uint32_t version = 1;
    uint32_t revision = 4;
    bool versionReadable = true;
    std::map<uint32_t, ScriptedTrend> trends; // by instance
    // Data objects by identifier, with their names.
    std::vector<std::pair<PELORIX_OBJECT_ID, std::string>> dataObjects;
};

// One ReadRange as the device saw it.
struct ScriptedRange {
    uint32_t device;
    uint32_t trend;
    uint32_t rangeType;
    PELORIX_DATE_TIME reference;
    int32_t count;
};

class CScriptedTrendDevices : public CScriptedProtocol {
public:
    // Which records a by-time request gets, up to its count.
    enum class Serve {
        kNewer,         // stamped after the reference time
        kFromReference, // stamped at or after it
        kFirst,         // the buffer's first records, whatever the reference
    };

    // Set up before the transfer runs.
    std::map<uint32_t, ScriptedTrendDevice> devices; // by instance
    Serve serve = Serve::kNewer;
    std::chrono::milliseconds rangeDelay{0};
    // A ReadRange that fails with rangeStatus and rangeError.
    PELORIX_STATUS rangeStatus = PELORIX_STATUS_OK;
    PELORIX_ERROR rangeError{};

    static PELORIX_HDEVICE HandleOf(uint32_t instance);
    std::vector<ScriptedRange> Ranges() const;
    // The calls that read a device's protocol version.
    size_t VersionReads(uint32_t device) const;

    PELORIX_HDEVICE GetDeviceHandle(uint32_t instance) override;
    bool GetBacDeviceInstNum(PELORIX_HDEVICE device, uint32_t* out) override;
    PELORIX_STATUS ReadProperty(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                PELORIX_PROPERTY_ID property, int32_t index,
                                PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error) override;
    PELORIX_STATUS ReadRange(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                             PELORIX_PROPERTY_ID property, int32_t index,
                             const PELORIX_READ_RANGE_SPEC& spec, PELORIX_BIT_STRING* resultFlags,
                             PELORIX_PROPERTY_CONTENTS& items, PELORIX_ERROR* error) override;
    void GetObjLst(uint32_t device, std::vector<PELORIX_OBJECT_ID>& out) override;
    bool GetObjName(uint32_t device, const PELORIX_OBJECT_ID& object, std::string& out) override;
    void GetBacDeviceList(std::vector<PELORIX_HDEVICE>& out) override;

private:
    const ScriptedTrendDevice* DeviceOf(PELORIX_HDEVICE handle, uint32_t& instance) const;

    mutable std::mutex rangeLock_;
    std::vector<ScriptedRange> ranges_;
};

// A trend log's record of a real value, or of another datum with its raw
// 32-bit value, at a time stamp.
PELORIX_LOG_RECORD ScriptedRealRecord(const PELORIX_DATE_TIME& stamp, double value);
PELORIX_LOG_RECORD ScriptedRecord(const PELORIX_DATE_TIME& stamp, uint32_t type, uint32_t raw);
PELORIX_DATE_TIME ScriptedStamp(uint16_t year, uint32_t month, uint8_t day, uint8_t hour,
                                uint8_t minute, uint8_t second, uint8_t hundredths = 0);
