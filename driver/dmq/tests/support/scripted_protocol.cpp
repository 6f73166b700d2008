#include "scripted_protocol.h"

#include <cstring>

namespace {

PELORIX_HDEVICE const kHandle = reinterpret_cast<PELORIX_HDEVICE>(uintptr_t{0x1200});

// The file-access-method values a device reports.
constexpr uint32_t kRecordAccess = 0;
constexpr uint32_t kStreamAccess = 1;

std::string ObjectText(const PELORIX_OBJECT_ID& object) {
    return std::to_string(object.Type) + ":" + std::to_string(object.InstNum);
}

PELORIX_STATUS Put(PELORIX_PROPERTY_CONTENTS& value, PELORIX_DATA_TYPE type, const void* data,
                   size_t size) {
    if (value.Buffer == nullptr || value.BufferSize < size)
        return PELORIX_STATUS_ERROR;
    std::memcpy(value.Buffer, data, size);
    value.Type = type;
    value.ElementsNum = 1;
    return PELORIX_STATUS_OK;
}

PELORIX_STATUS PutUnsigned(PELORIX_PROPERTY_CONTENTS& value, PELORIX_DATA_TYPE type,
                           uint32_t number) {
    return Put(value, type, &number, sizeof number);
}

PELORIX_STATUS UnknownObject(PELORIX_ERROR* error) {
    if (error != nullptr)
        *error = PELORIX_ERROR{};
    return PELORIX_STATUS_BACNET_ERROR;
}

} // namespace

PELORIX_STATUS CScriptedProtocol::Enter(const std::string& call) {
    std::function<PELORIX_STATUS(const std::string&)> script;
    {
        std::lock_guard<std::mutex> hold(lock_);
        calls_.push_back(call);
        script = onCall;
    }
    return script ? script(call) : PELORIX_STATUS{PELORIX_STATUS_OK};
}

PELORIX_STATUS CScriptedProtocol::Admit(PELORIX_HDEVICE device, const std::string& call) {
    const PELORIX_STATUS status = Enter(call);
    if (status != PELORIX_STATUS_OK)
        return status;
    return device == kHandle ? PELORIX_STATUS_OK : PELORIX_STATUS_INVALID_PARAMETER;
}

ScriptedFile* CScriptedProtocol::FileOf(const PELORIX_OBJECT_ID& object) {
    const auto found = files.find(object.InstNum);
    return object.Type != PLX_OBJ_FILE || found == files.end() ? nullptr : &found->second;
}

std::vector<std::string> CScriptedProtocol::Calls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
}

std::vector<std::string> CScriptedProtocol::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& call : Calls())
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    return out;
}

std::vector<uint32_t> CScriptedProtocol::Reinits() const {
    std::lock_guard<std::mutex> hold(lock_);
    return reinits_;
}

std::vector<ScriptedSync> CScriptedProtocol::Syncs() const {
    std::lock_guard<std::mutex> hold(lock_);
    return syncs_;
}

std::vector<std::string> CScriptedProtocol::Log() const {
    std::lock_guard<std::mutex> hold(lock_);
    return log_;
}

bool CScriptedProtocol::Logged(const std::string& line) const {
    for (const std::string& entry : Log())
        if (entry == line)
            return true;
    return false;
}

PELORIX_HDEVICE CScriptedProtocol::GetDeviceHandle(uint32_t device) {
    return device == instance ? kHandle : nullptr;
}

bool CScriptedProtocol::GetBacDeviceInstNum(PELORIX_HDEVICE device, uint32_t* out) {
    if (device != kHandle || out == nullptr)
        return false;
    *out = instance;
    return true;
}

PELORIX_STATUS CScriptedProtocol::ReinitializeDevice(PELORIX_HDEVICE device,
                                                     PELORIX_REINIT_TYPE state, const char*,
                                                     PELORIX_ERROR*) {
    const PELORIX_STATUS status = Enter("ReinitializeDevice " + std::to_string(state));
    if (device != kHandle)
        return PELORIX_STATUS_INVALID_PARAMETER;
    std::lock_guard<std::mutex> hold(lock_);
    reinits_.push_back(state);
    return status;
}

PELORIX_STATUS CScriptedProtocol::ReadDeviceProperty(PELORIX_PROPERTY_ID property, int32_t index,
                                                     PELORIX_PROPERTY_CONTENTS& value) {
    std::lock_guard<std::mutex> hold(lock_);
    switch (property) {
    case PLX_PROP_CONFIGURATION_FILES:
        if (index == 0)
            return PutUnsigned(value, PELORIX_DT_UNSIGNED,
                               static_cast<uint32_t>(configurationFiles.size()));
        if (index < 0 || static_cast<size_t>(index) > configurationFiles.size())
            return PELORIX_STATUS_BACNET_ERROR;
        {
            const PELORIX_OBJECT_ID file{PLX_OBJ_FILE, configurationFiles[index - 1]};
            return Put(value, PELORIX_DT_OBJECT_ID, &file, sizeof file);
        }
    case PLX_PROP_SYSTEM_STATUS: {
        uint32_t status = 0;
        if (!systemStatus.empty()) {
            status = systemStatus.front();
            systemStatus.pop_front();
        }
        return PutUnsigned(value, PELORIX_DT_ENUMERATED, status);
    }
    case PLX_PROP_MAX_APDU_LENGTH_ACCEPTED:
        if (!maxApduReadable)
            return PELORIX_STATUS_TIMEOUT;
        return PutUnsigned(value, PELORIX_DT_UNSIGNED, maxApdu);
    default:
        return PELORIX_STATUS_BACNET_ERROR;
    }
}

PELORIX_STATUS CScriptedProtocol::ReadFileProperty(const ScriptedFile& file, uint32_t fileInstance,
                                                   PELORIX_PROPERTY_ID property,
                                                   PELORIX_PROPERTY_CONTENTS& value) {
    switch (property) {
    case PLX_PROP_FILE_ACCESS_METHOD:
        return PutUnsigned(value, PELORIX_DT_ENUMERATED,
                           file.stream ? kStreamAccess : kRecordAccess);
    case PLX_PROP_FILE_SIZE:
        return PutUnsigned(value, PELORIX_DT_UNSIGNED,
                           file.reportedSize != UINT32_MAX
                               ? file.reportedSize
                               : static_cast<uint32_t>(file.octets.size()));
    case PLX_PROP_RECORD_COUNT:
        return PutUnsigned(value, PELORIX_DT_UNSIGNED, static_cast<uint32_t>(file.records.size()));
    case PLX_PROP_OBJECT_IDENTIFIER: {
        const PELORIX_OBJECT_ID id{PLX_OBJ_FILE, fileInstance};
        return Put(value, PELORIX_DT_OBJECT_ID, &id, sizeof id);
    }
    default:
        return PELORIX_STATUS_BACNET_ERROR;
    }
}

PELORIX_STATUS CScriptedProtocol::ReadProperty(PELORIX_HDEVICE device,
                                               const PELORIX_OBJECT_ID& object,
                                               PELORIX_PROPERTY_ID property, int32_t index,
                                               PELORIX_PROPERTY_CONTENTS& value,
                                               PELORIX_ERROR* error) {
    const PELORIX_STATUS status =
        Admit(device, "ReadProperty " + ObjectText(object) + " " + std::to_string(property) + "[" +
                          std::to_string(index) + "]");
    if (status != PELORIX_STATUS_OK)
        return status;
    if (object.Type == PLX_OBJ_DEVICE && object.InstNum == instance)
        return ReadDeviceProperty(property, index, value);
    std::lock_guard<std::mutex> hold(lock_);
    const ScriptedFile* file = FileOf(object);
    if (file == nullptr)
        return UnknownObject(error);
    return ReadFileProperty(*file, object.InstNum, property, value);
}

PELORIX_STATUS CScriptedProtocol::WriteProperty(PELORIX_HDEVICE device,
                                                const PELORIX_OBJECT_ID& object,
                                                PELORIX_PROPERTY_ID property, int32_t, int,
                                                const PELORIX_PROPERTY_CONTENTS& value,
                                                PELORIX_ERROR* error) {
    uint32_t number = UINT32_MAX;
    if (value.Buffer != nullptr && value.BufferSize >= sizeof number)
        std::memcpy(&number, value.Buffer, sizeof number);
    const PELORIX_STATUS status =
        Admit(device, "WriteProperty " + ObjectText(object) + " " + std::to_string(property) + "=" +
                          std::to_string(number));
    if (status != PELORIX_STATUS_OK)
        return status;
    std::lock_guard<std::mutex> hold(lock_);
    ScriptedFile* file = FileOf(object);
    if (file == nullptr)
        return UnknownObject(error);
    if (property == PLX_PROP_FILE_SIZE && file->stream) {
        file->octets.resize(number);
        file->reportedSize = UINT32_MAX;
        return PELORIX_STATUS_OK;
    }
    if (property == PLX_PROP_RECORD_COUNT && !file->stream) {
        file->records.resize(number);
        return PELORIX_STATUS_OK;
    }
    return PELORIX_STATUS_BACNET_ERROR;
}

bool CScriptedProtocol::InitContentsToBuf(PELORIX_PROPERTY_CONTENTS* value, void* buffer,
                                          unsigned size) {
    return CBacGeneral::InitContentsToBuf(value, buffer, size) != 0;
}

PELORIX_STATUS CScriptedProtocol::ReadFile(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                           const PELORIX_READ_FILE_SPEC* spec,
                                           PELORIX_READ_FILE_RESULT* result, PELORIX_ERROR* error) {
    const bool stream = spec->AccessType == PELORIX_ACCESS_STREAM;
    const PELORIX_STATUS status =
        Admit(device, "ReadFile " + ObjectText(object) + (stream ? " stream " : " record ") +
                          std::to_string(spec->StartPos) + " " + std::to_string(spec->OctetCount));
    if (status != PELORIX_STATUS_OK)
        return status;
    std::lock_guard<std::mutex> hold(lock_);
    const ScriptedFile* found = FileOf(object);
    if (found == nullptr || spec->StartPos < 0)
        return UnknownObject(error);
    const ScriptedFile& file = *found;
    const size_t start = static_cast<size_t>(spec->StartPos);
    result->AccessType = spec->AccessType;
    result->StartPos = spec->StartPos;
    if (stream) {
        const size_t end = std::min<size_t>(file.octets.size(), file.endAfter);
        const size_t count = start >= end ? 0 : std::min<size_t>(end - start, spec->OctetCount);
        if (count > result->StreamData.BufferSize)
            return PELORIX_STATUS_ERROR;
        if (count != 0)
            std::memcpy(result->StreamData.Buffer, file.octets.data() + start, count);
        result->StreamData.Count = static_cast<DWORD>(count);
        result->EndOfFile = start + count >= end;
        return PELORIX_STATUS_OK;
    }
    // RecordsSize counts octets, as the client layer's does.
    if (result->RecordData.RecordsSize < sizeof(PELORIX_OCTET_STRING))
        return PELORIX_STATUS_ERROR;
    if (start >= file.records.size())
        return PELORIX_STATUS_BACNET_ERROR;
    const std::vector<uint8_t>& record = file.records[start];
    PELORIX_OCTET_STRING& out = result->RecordData.Records[0];
    if (record.size() > out.BufferSize)
        return PELORIX_STATUS_ERROR;
    if (!record.empty())
        std::memcpy(out.Buffer, record.data(), record.size());
    out.Count = static_cast<DWORD>(record.size());
    result->RecordData.RecordCount = 1;
    result->EndOfFile = start + 1 == file.records.size();
    return PELORIX_STATUS_OK;
}

PELORIX_STATUS CScriptedProtocol::WriteFile(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                            const PELORIX_WRITE_FILE_SPEC* spec,
                                            PELORIX_WRITE_FILE_RESULT* result,
                                            PELORIX_ERROR* error) {
    const bool stream = spec->AccessType == PELORIX_ACCESS_STREAM;
    const DWORD count = stream ? spec->StreamData.Count : spec->RecordData.RecordCount;
    const PELORIX_STATUS status =
        Admit(device, "WriteFile " + ObjectText(object) + (stream ? " stream " : " record ") +
                          std::to_string(spec->StartPos) + " " + std::to_string(count));
    if (status != PELORIX_STATUS_OK)
        return status;
    std::lock_guard<std::mutex> hold(lock_);
    ScriptedFile* found = FileOf(object);
    if (found == nullptr || spec->StartPos < 0)
        return UnknownObject(error);
    ScriptedFile& file = *found;
    const size_t start = static_cast<size_t>(spec->StartPos);
    if (stream) {
        const BYTE* data = spec->StreamData.Buffer;
        if (file.octets.size() < start + count)
            file.octets.resize(start + count);
        if (count != 0)
            std::memcpy(file.octets.data() + start, data, count);
    } else {
        if (file.records.size() < start + count)
            file.records.resize(start + count);
        for (DWORD r = 0; r < count; ++r) {
            const PELORIX_OCTET_STRING& in = spec->RecordData.Records[r];
            file.records[start + r].assign(in.Buffer, in.Buffer + in.Count);
        }
    }
    if (result != nullptr) {
        result->AccessType = spec->AccessType;
        result->StartPos = spec->StartPos;
    }
    return PELORIX_STATUS_OK;
}

PELORIX_STATUS CScriptedProtocol::CreateObject(PELORIX_HDEVICE device,
                                               const PELORIX_OBJECT_SPECIFIER* spec,
                                               const PELORIX_PROPERTY_VALUE* values, unsigned count,
                                               PELORIX_OBJECT_ID* created, PELORIX_ERROR*,
                                               uint32_t*) {
    uint32_t method = UINT32_MAX;
    if (count >= 1 && values[0].PropID == PLX_PROP_FILE_ACCESS_METHOD &&
        values[0].Value.Buffer != nullptr && values[0].Value.BufferSize >= sizeof method)
        std::memcpy(&method, values[0].Value.Buffer, sizeof method);
    const PELORIX_OBJECT_ID id = spec->ObjID;
    const PELORIX_STATUS status =
        Admit(device, "CreateObject " + ObjectText(id) + " " + std::to_string(count) + " " +
                          std::to_string(method));
    if (status != PELORIX_STATUS_OK)
        return status;
    if (device != kHandle || spec->Type != PELORIX_OBJECT_SPEC_ID || id.Type != PLX_OBJ_FILE)
        return PELORIX_STATUS_INVALID_PARAMETER;
    std::lock_guard<std::mutex> hold(lock_);
    ScriptedFile file;
    file.stream = method == kStreamAccess;
    files[id.InstNum] = file;
    if (created != nullptr)
        *created = id;
    return PELORIX_STATUS_OK;
}

void CScriptedProtocol::SynchronizeTime(bool utc, const PELORIX_DATE_TIME& time,
                                        const uint32_t* devices, int count) {
    std::lock_guard<std::mutex> hold(lock_);
    syncs_.push_back({utc, time, std::vector<uint32_t>(devices, devices + count)});
}

bool CScriptedProtocol::ReadUTCOffset(uint32_t device, int32_t& minutes) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = utcOffsets.find(device);
    if (found == utcOffsets.end())
        return false;
    minutes = found->second;
    return true;
}

bool CScriptedProtocol::ReadDeviceTime(uint32_t device, PELORIX_DATE_TIME& time) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = deviceTimes.find(device);
    if (found == deviceTimes.end())
        return false;
    time = found->second;
    return true;
}

void CScriptedProtocol::LogInf(const char* text) {
    std::lock_guard<std::mutex> hold(lock_);
    log_.push_back(std::string("I ") + text);
}

void CScriptedProtocol::LogErr(const char* text) {
    std::lock_guard<std::mutex> hold(lock_);
    log_.push_back(std::string("E ") + text);
}

PELORIX_STATUS CScriptedProtocol::ReadRange(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                            PELORIX_PROPERTY_ID property, int32_t,
                                            const PELORIX_READ_RANGE_SPEC& spec,
                                            PELORIX_BIT_STRING*, PELORIX_PROPERTY_CONTENTS&,
                                            PELORIX_ERROR* error) {
    const PELORIX_STATUS status =
        Admit(device, "ReadRange " + ObjectText(object) + " " + std::to_string(property) + " " +
                          std::to_string(spec.RangeType));
    return status != PELORIX_STATUS_OK ? status : UnknownObject(error);
}

void CScriptedProtocol::GetObjLst(uint32_t, std::vector<PELORIX_OBJECT_ID>& out) {
    out.clear();
}

bool CScriptedProtocol::GetObjName(uint32_t, const PELORIX_OBJECT_ID&, std::string&) {
    return false;
}

void CScriptedProtocol::GetBacDeviceList(std::vector<PELORIX_HDEVICE>& out) {
    out.assign(1, kHandle);
}

std::string
CScriptedProtocol::PrintDevObjPropReference(const PELORIX_DEV_OBJ_PROP_REFERENCE& reference) {
    char text[101] = {};
    CBacGeneral::PrintDevObjPropReference(text, sizeof text, &reference, 0);
    return text;
}

const char* CScriptedProtocol::GetStatusString(PELORIX_STATUS status) {
    return CBacGeneral::GetStatusString(status);
}

const char* CScriptedProtocol::GetErrorCodeString(const PELORIX_ERROR& error) {
    return CBacGeneral::GetErrorCodeString(&error);
}

const char* CScriptedProtocol::GetRejectReasonString(const PELORIX_ERROR& error) {
    return CBacGeneral::GetRejectReasonString(&error);
}

const char* CScriptedProtocol::GetAbortReasonString(const PELORIX_ERROR& error) {
    return CBacGeneral::GetAbortReasonString(&error);
}

PELORIX_STATUS CScriptedProtocol::PutValue(PELORIX_PROPERTY_CONTENTS& value, PELORIX_DATA_TYPE type,
                                           const void* data, size_t size) {
    return Put(value, type, data, size);
}

PELORIX_STATUS CScriptedProtocol::RefuseRead(PELORIX_ERROR* error) {
    return UnknownObject(error);
}
