// A scripted device behind the protocol interface for the tests of the
// device procedures: one device with configuration files, file objects,
// system-status answers and a clock, and a record of every call.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "DmqProtocol.h"

struct ScriptedFile {
    bool stream = true;
    std::vector<uint8_t> octets;               // stream access
    std::vector<std::vector<uint8_t>> records; // record access
    // Stream access: the device reports the end of the file once this many
    // octets were read, whatever file-size says.
    uint32_t endAfter = UINT32_MAX;
    // file-size when it should differ from the octets held.
    uint32_t reportedSize = UINT32_MAX;
};

struct ScriptedSync {
    bool utc;
    PELORIX_DATE_TIME time;
    std::vector<uint32_t> devices;
};

// Members are set up before the procedure runs; the records are read after
// it (or through the accessors while it runs on another thread).
class CScriptedProtocol : public IDmqProtocol {
public:
    uint32_t instance = 1200;
    std::map<uint32_t, ScriptedFile> files; // by file instance
    std::vector<uint32_t> configurationFiles;
    std::deque<uint32_t> systemStatus; // answered in turn, then operational (0)
    bool maxApduReadable = true;
    uint32_t maxApdu = 1476;
    int32_t apduMaxLength = 1476;
    std::map<uint32_t, PELORIX_DATE_TIME> deviceTimes;
    std::map<uint32_t, int32_t> utcOffsets;
    // Called with each call's text (as Calls() holds it) before the call
    // runs; a status other than PELORIX_STATUS_OK fails the call with it.
    std::function<PELORIX_STATUS(const std::string&)> onCall;

    std::vector<std::string> Calls() const;
    // The calls whose text starts with prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    std::vector<uint32_t> Reinits() const;
    std::vector<ScriptedSync> Syncs() const;
    // The driver log, each line as "I text" or "E text".
    std::vector<std::string> Log() const;
    bool Logged(const std::string& line) const;

    PELORIX_HDEVICE GetDeviceHandle(uint32_t device) override;
    bool GetBacDeviceInstNum(PELORIX_HDEVICE device, uint32_t* out) override;
    PELORIX_STATUS ReinitializeDevice(PELORIX_HDEVICE device, PELORIX_REINIT_TYPE state,
                                      const char* password, PELORIX_ERROR* error) override;
    PELORIX_STATUS ReadProperty(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                PELORIX_PROPERTY_ID property, int32_t index,
                                PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error) override;
    PELORIX_STATUS WriteProperty(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                 PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                 const PELORIX_PROPERTY_CONTENTS& value,
                                 PELORIX_ERROR* error) override;
    bool InitContentsToBuf(PELORIX_PROPERTY_CONTENTS* value, void* buffer, unsigned size) override;
    PELORIX_STATUS ReadFile(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                            const PELORIX_READ_FILE_SPEC* spec, PELORIX_READ_FILE_RESULT* result,
                            PELORIX_ERROR* error) override;
    PELORIX_STATUS WriteFile(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                             const PELORIX_WRITE_FILE_SPEC* spec, PELORIX_WRITE_FILE_RESULT* result,
                             PELORIX_ERROR* error) override;
    PELORIX_STATUS CreateObject(PELORIX_HDEVICE device, const PELORIX_OBJECT_SPECIFIER* spec,
                                const PELORIX_PROPERTY_VALUE* values, unsigned count,
                                PELORIX_OBJECT_ID* created, PELORIX_ERROR* error,
                                uint32_t* firstFailed) override;
    int32_t ApduMaxLength() override { return apduMaxLength; }
    void SynchronizeTime(bool utc, const PELORIX_DATE_TIME& time, const uint32_t* devices,
                         int count) override;
    bool ReadUTCOffset(uint32_t device, int32_t& minutes) override;
    bool ReadDeviceTime(uint32_t device, PELORIX_DATE_TIME& time) override;
    void LogInf(const char* text) override;
    void LogErr(const char* text) override;
    // The history transfer's calls: the one device is listed, with no
    // objects; a ReadRange is recorded and fails as for an unknown object.
    // The texts are the client layer's.
    PELORIX_STATUS ReadRange(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                             PELORIX_PROPERTY_ID property, int32_t index,
                             const PELORIX_READ_RANGE_SPEC& spec, PELORIX_BIT_STRING* resultFlags,
                             PELORIX_PROPERTY_CONTENTS& items, PELORIX_ERROR* error) override;
    void GetObjLst(uint32_t device, std::vector<PELORIX_OBJECT_ID>& out) override;
    bool GetObjName(uint32_t device, const PELORIX_OBJECT_ID& object, std::string& out) override;
    void GetBacDeviceList(std::vector<PELORIX_HDEVICE>& out) override;
    std::string PrintDevObjPropReference(const PELORIX_DEV_OBJ_PROP_REFERENCE& reference) override;
    const char* GetStatusString(PELORIX_STATUS status) override;
    const char* GetErrorCodeString(const PELORIX_ERROR& error) override;
    const char* GetRejectReasonString(const PELORIX_ERROR& error) override;
    const char* GetAbortReasonString(const PELORIX_ERROR& error) override;

protected:
    // For derived devices: records a call and asks the script; writes a value
    // into the caller's buffer; fails a read as for an unknown object.
    PELORIX_STATUS EnterCall(const std::string& call) { return Enter(call); }
    static PELORIX_STATUS PutValue(PELORIX_PROPERTY_CONTENTS& value, PELORIX_DATA_TYPE type,
                                   const void* data, size_t size);
    static PELORIX_STATUS RefuseRead(PELORIX_ERROR* error);

private:
    // Records the call and asks the script; OK when the call may run.
    PELORIX_STATUS Enter(const std::string& call);
    // Enter, then the handle checked.
    PELORIX_STATUS Admit(PELORIX_HDEVICE device, const std::string& call);
    // The file object, or null; under the lock.
    ScriptedFile* FileOf(const PELORIX_OBJECT_ID& object);
    PELORIX_STATUS ReadDeviceProperty(PELORIX_PROPERTY_ID property, int32_t index,
                                      PELORIX_PROPERTY_CONTENTS& value);
    PELORIX_STATUS ReadFileProperty(const ScriptedFile& file, uint32_t fileInstance,
                                    PELORIX_PROPERTY_ID property, PELORIX_PROPERTY_CONTENTS& value);

    mutable std::mutex lock_;
    std::vector<std::string> calls_;
    std::vector<uint32_t> reinits_;
    std::vector<ScriptedSync> syncs_;
    std::vector<std::string> log_;
};
