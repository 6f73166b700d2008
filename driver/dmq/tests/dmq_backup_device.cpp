// A device of the server library that can be backed up and restored: the
// template backup_device.tpi (device 1001) with, in memory, the stream file
// 1 (1000 octets, octet i = i * 7 + 3), the record file 2 (records "ab" and
// "cde") and configuration-files naming them. Its hooks serve the file
// properties, AtomicReadFile, AtomicWriteFile, CreateObject of file objects
// (added to configuration-files) and ReinitializeDevice, which it logs
// ("Device: reinitialize <state>"). system-status is backup-in-progress
// between start-backup and end-backup, download-in-progress between
// start-restore and end-restore or abort-restore. Served until SIGTERM.
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "osa.h"
#include "plxaccess.h"
#include "plxenums.h"
#include "plxserver.h"
#include "plxserver_responses.h"
#include "test_device_support.h"

// Request hooks answer from a small file store kept in globals, which main() fills before serving
// begins. Each hook takes g_lock, looks up the object, sends one response or error through the
// library and returns 0. The property hooks instead return 1, with nothing sent, for requests they
// do not handle. Files created or written by a client change the same store, so later reads see
// them, but nothing is kept after the process ends.
extern "C" TEMPLATE_DEVICE BackupDevice;

namespace {

constexpr DWORD kInstance = 1001;
constexpr WORD kObjectCapacity = 4;
// These numbers are both reported as the file access method and compared with the value a client
// sends when it creates a file.
constexpr DWORD kRecordAccess = 0;
constexpr DWORD kStreamAccess = 1;

// The flag sets the reported access method and decides which of the two sizes a client may write.
// Both sizes can be read from either kind, so the seeded stream file reports a record count of 0.
struct File {
    bool stream = true;
    std::vector<BYTE> octets;
    std::vector<std::vector<BYTE>> records;
};

// Guards the three globals below. The hooks hold it until their answer has been sent, so a file
// cannot change while its content is being copied or described.
std::mutex g_lock;
std::map<DWORD, File> g_files;
// The order is visible to clients: element n of the array property is entry n - 1 here.
std::vector<DWORD> g_configuration;
DWORD g_status = PLX_DEVICE_STATUS_OPERATIONAL;

void Seed() {
    File stream;
    // The cast keeps the low eight bits, so the pattern wraps: octet 36 is 255 and octet 37 is 262
    // - 256 = 6.
    for (int i = 0; i < 1000; ++i)
        stream.octets.push_back(static_cast<BYTE>(i * 7 + 3));
    File records;
    records.stream = false;
    records.records = {{'a', 'b'}, {'c', 'd', 'e'}};
    g_files[1] = stream;
    g_files[2] = records;
    g_configuration = {1, 2};
}

// The contents only point at the caller's value, so it must stay alive until the response call
// returns. The callers pass locals or parameters, which do. The const_cast is there because the
// init call takes a non-const pointer.
DWORD Answer(DWORD handle, const PELORIX_READ_INFO* request, PELORIX_DATA_TYPE type,
             const void* value, DWORD size) {
    PELORIX_PROPERTY_CONTENTS contents{};
    PelorixInitContentsToVar(&contents, type, const_cast<void*>(value), size);
    PelorixReadPropResponse(handle, request, &contents);
    return 0;
}

DWORD AnswerNumber(DWORD handle, const PELORIX_READ_INFO* request, PELORIX_DATA_TYPE type,
                   DWORD number) {
    return Answer(handle, request, type, &number, sizeof number);
}

// Expects g_lock to be held by the caller.
DWORD ReadDevice(DWORD handle, const PELORIX_READ_INFO* read) {
    if (read->PropID == PLX_PROP_SYSTEM_STATUS)
        return AnswerNumber(handle, read, PELORIX_DT_ENUMERATED, g_status);
    // A negative index names no single element, so such a read is not answered here, and neither
    // is any other device property.
    if (read->PropID != PLX_PROP_CONFIGURATION_FILES || read->Index < 0)
        return 1;
    // Index 0 of an array property asks for its length, which is 2 after seeding.
    if (read->Index == 0)
        return AnswerNumber(handle, read, PELORIX_DT_UNSIGNED,
                            static_cast<DWORD>(g_configuration.size()));
    if (static_cast<size_t>(read->Index) > g_configuration.size()) {
        PelorixSrvcError(handle, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_ARRAY_INDEX);
        return 0;
    }
    // Client indexes start at 1: index 2 reads g_configuration[1]. The checks above have already
    // excluded 0, negative and too large values.
    const PELORIX_OBJECT_ID id{PLX_OBJ_FILE, g_configuration[read->Index - 1]};
    return Answer(handle, read, PELORIX_DT_OBJECT_ID, &id, sizeof id);
}

// Expects g_lock to be held by the caller. The object must exist before any property is
// considered, so an unknown file gives an object error even for an unsupported property.
DWORD ReadFileProperty(DWORD handle, const PELORIX_READ_INFO* read) {
    const auto found = g_files.find(read->ObjectID.InstNum);
    if (found == g_files.end()) {
        PelorixSrvcError(handle, PLX_ERR_CLASS_OBJECT, PLX_ERR_UNKNOWN_OBJECT);
        return 0;
    }
    const File& file = found->second;
    switch (read->PropID) {
    case PLX_PROP_OBJECT_IDENTIFIER: {
        const PELORIX_OBJECT_ID id = read->ObjectID;
        return Answer(handle, read, PELORIX_DT_OBJECT_ID, &id, sizeof id);
    }
    case PLX_PROP_FILE_ACCESS_METHOD:
        return AnswerNumber(handle, read, PELORIX_DT_ENUMERATED,
                            file.stream ? kStreamAccess : kRecordAccess);
    case PLX_PROP_FILE_SIZE:
        return AnswerNumber(handle, read, PELORIX_DT_UNSIGNED,
                            static_cast<DWORD>(file.octets.size()));
    case PLX_PROP_RECORD_COUNT:
        return AnswerNumber(handle, read, PELORIX_DT_UNSIGNED,
                            static_cast<DWORD>(file.records.size()));
    default:
        PelorixSrvcError(handle, PLX_ERR_CLASS_PROPERTY, PLX_ERR_UNKNOWN_PROPERTY);
        return 0;
    }
}

DWORD ReadHookProc(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* read = static_cast<const PELORIX_READ_INFO*>(info);
    // Locked once here for both helpers. They must not lock again, because std::mutex is not
    // recursive.
    std::lock_guard<std::mutex> hold(g_lock);
    if (read->ObjectID.Type == PLX_OBJ_FILE)
        return ReadFileProperty(handle, read);
    if (read->ObjectID.Type == PLX_OBJ_DEVICE && read->ObjectID.InstNum == kInstance)
        return ReadDevice(handle, read);
    return 1;
}

DWORD WriteHookProc(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* write = static_cast<const PELORIX_WRITE_INFO*>(info);
    if (write->ObjectID.Type != PLX_OBJ_FILE)
        return 1;
    std::lock_guard<std::mutex> hold(g_lock);
    const auto found = g_files.find(write->ObjectID.InstNum);
    DWORD number = 0;
    const PELORIX_PROPERTY_CONTENTS* value = write->Value;
    // Checking the size first keeps the memcpy below from reading past a short value. A missing or
    // short value gets the same error as an unknown file.
    if (found == g_files.end() || value == nullptr || value->Buffer == nullptr ||
        value->BufferSize < sizeof number) {
        PelorixSrvcError(handle, PLX_ERR_CLASS_OBJECT, PLX_ERR_UNKNOWN_OBJECT);
        return 0;
    }
    std::memcpy(&number, value->Buffer, sizeof number);
    // Resizing cuts off the end or pads with zeros: writing 4 to the 1000-octet file keeps its
    // first four octets, and writing 0 empties it. Record files work alike, with empty records as
    // padding. The size that does not belong to the file's kind is refused as write access denied.
    if (write->PropID == PLX_PROP_FILE_SIZE && found->second.stream)
        found->second.octets.resize(number);
    else if (write->PropID == PLX_PROP_RECORD_COUNT && !found->second.stream)
        found->second.records.resize(number);
    else {
        PelorixSrvcError(handle, PLX_ERR_CLASS_PROPERTY, PLX_ERR_WRITE_ACCESS_DENIED);
        return 0;
    }
    OSALogMessage(OSA_LOG_INFO, "Device: write 10:%u property %u = %u", write->ObjectID.InstNum,
                  write->PropID, number);
    PelorixSrvcResponse(handle);
    return 0;
}

DWORD ReadFileHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* read = static_cast<const PELORIX_READ_FILE_INFO*>(info);
    std::lock_guard<std::mutex> hold(g_lock);
    const auto found = g_files.find(read->FileID.InstNum);
    // Negative positions are refused before the cast to size_t, which would turn -1 into a huge
    // offset.
    if (found == g_files.end() || read->StartPos < 0) {
        PelorixSrvcError(handle, PLX_ERR_CLASS_OBJECT, PLX_ERR_UNKNOWN_OBJECT);
        return 0;
    }
    const File& file = found->second;
    const size_t start = static_cast<size_t>(read->StartPos);
    PELORIX_READ_FILE_RESULT result{};
    result.AccessType = read->AccessType;
    result.StartPos = read->StartPos;
    // This copy and the record descriptor below are declared outside the branches because the
    // result points into them until the response has been sent.
    std::vector<BYTE> octets;
    PELORIX_OCTET_STRING record{};
    if (read->AccessType == PELORIX_ACCESS_STREAM) {
        const size_t size = file.octets.size();
        // The comparison comes first because size - start is unsigned and would wrap past the end.
        // Reading 200 octets from 900 of 1000 gives 100 and sets EndOfFile.
        const size_t count = start >= size ? 0 : std::min<size_t>(size - start, read->OctetCount);
        // A start beyond the end is clamped to it, so the iterators stay valid and the range is
        // empty.
        octets.assign(file.octets.begin() + static_cast<long>(std::min(start, size)),
                      file.octets.begin() + static_cast<long>(std::min(start, size) + count));
        result.StreamData = {octets.data(), static_cast<DWORD>(octets.size()),
                             static_cast<DWORD>(octets.size())};
        result.EndOfFile = start + count >= size;
    } else {
        // One record at most is returned, whatever count was requested, so a client has to step
        // through the file. With the seeded records, start 0 gives "ab" with EndOfFile false and
        // start 1 gives "cde" with it true. Past the end, RecordData stays zeroed and EndOfFile is
        // true.
        if (start < file.records.size() && read->RecordCount > 0) {
            octets = file.records[start];
            record = {octets.data(), static_cast<DWORD>(octets.size()),
                      static_cast<DWORD>(octets.size())};
            result.RecordData = {1, &record, sizeof record};
        }
        result.EndOfFile = start + 1 >= file.records.size();
    }
    PelorixReadFileResponse(handle, &result);
    return 0;
}

DWORD WriteFileHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* write = static_cast<const PELORIX_WRITE_FILE_INFO*>(info);
    std::lock_guard<std::mutex> hold(g_lock);
    const auto found = g_files.find(write->FileID.InstNum);
    // A start of -1, which BACnet uses for appending, is refused here too, so clients must give
    // explicit positions.
    if (found == g_files.end() || write->StartPos < 0) {
        PelorixSrvcError(handle, PLX_ERR_CLASS_OBJECT, PLX_ERR_UNKNOWN_OBJECT);
        return 0;
    }
    File& file = found->second;
    const size_t start = static_cast<size_t>(write->StartPos);
    if (write->AccessType == PELORIX_ACCESS_STREAM) {
        const PELORIX_OCTET_STRING data = write->StreamData;
        // Writes only ever grow the file. 50 octets at 1000 make it 1050 long, while 5 octets at
        // 10 leave the length alone. A start past the end fills the gap with zeros. Shortening is
        // done by writing the file size property.
        if (file.octets.size() < start + data.Count)
            file.octets.resize(start + data.Count);
        // Empty data may come with a null buffer, which memcpy must not be given even for zero
        // octets.
        if (data.Count != 0)
            std::memcpy(file.octets.data() + start, data.Buffer, data.Count);
    } else {
        const PELORIX_WF_RECORDS records = write->RecordData;
        // Grown before the loop so that each target index exists. Skipped positions become empty
        // records.
        if (file.records.size() < start + records.RecordCount)
            file.records.resize(start + records.RecordCount);
        for (DWORD r = 0; r < records.RecordCount; ++r) {
            const PELORIX_OCTET_STRING data = records.Records[r];
            // The whole record is replaced, so a shorter one leaves no old octets behind.
            file.records[start + r].assign(data.Buffer, data.Buffer + data.Count);
        }
    }
    PELORIX_WRITE_FILE_RESULT result{};
    result.AccessType = write->AccessType;
    result.StartPos = write->StartPos;
    PelorixWriteFileResponse(handle, &result);
    return 0;
}

DWORD CreateHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* create = static_cast<const PELORIX_CREATE_OBJ_INFO*>(info);
    const PELORIX_OBJECT_ID id = create->Spec.ObjID;
    DWORD method = kStreamAccess;
    // Only the first initial value is examined. If it is absent, too short or another property,
    // the file becomes a stream file.
    if (create->ValueCount > 0 && create->Values != nullptr &&
        create->Values[0].PropID == PLX_PROP_FILE_ACCESS_METHOD &&
        create->Values[0].Value.Buffer != nullptr &&
        create->Values[0].Value.BufferSize >= sizeof method)
        std::memcpy(&method, create->Values[0].Value.Buffer, sizeof method);
    std::lock_guard<std::mutex> hold(g_lock);
    // The client must name the object identifier itself; a request giving just a type is refused.
    // So is a number already in use, which protects the existing file's content from being
    // replaced by an empty one.
    if (create->Spec.Type != PELORIX_OBJECT_SPEC_ID || id.Type != PLX_OBJ_FILE ||
        g_files.count(id.InstNum) != 0) {
        PelorixCreateObjectError(handle, PLX_ERR_CLASS_OBJECT,
                                 PLX_ERR_DYNAMIC_CREATION_NOT_SUPPORTED, 0);
        return 0;
    }
    File file;
    // Any value other than stream access makes a record file.
    file.stream = method == kStreamAccess;
    g_files[id.InstNum] = file;
    // Appending keeps the indexes of earlier files stable: the first file created after seeding
    // becomes element 3.
    g_configuration.push_back(id.InstNum);
    OSALogMessage(OSA_LOG_INFO, "Device: created 10:%u access method %u", id.InstNum, method);
    PelorixCreateObjectResponse(handle, &id);
    return 0;
}

DWORD ReinitializeHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const DWORD state = static_cast<const PELORIX_REINIT_DEV_INFO*>(info)->Type;
    std::lock_guard<std::mutex> hold(g_lock);
    switch (state) {
    case PLX_REINIT_STARTBACKUP:
        g_status = PLX_DEVICE_STATUS_BACKUP_IN_PROGRESS;
        break;
    case PLX_REINIT_STARTRESTORE:
        g_status = PLX_DEVICE_STATUS_DOWNLOAD_IN_PROGRESS;
        break;
    // Ending or aborting lands here, as does any other reinitialize state. The status is only
    // reported to clients; no hook checks it, so files can be read and written in every state.
    default:
        g_status = PLX_DEVICE_STATUS_OPERATIONAL;
        break;
    }
    OSALogMessage(OSA_LOG_INFO, "Device: reinitialize %u", state);
    PelorixSrvcResponse(handle);
    return 0;
}

void SetHooks() {
    PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, ReadHookProc);
    PelorixSetHook(PELORIX_HOOK_WRITE_PROPERTY, WriteHookProc);
    PelorixSetHook(PELORIX_HOOK_ATOMIC_READ_FILE, ReadFileHook);
    PelorixSetHook(PELORIX_HOOK_ATOMIC_WRITE_FILE, WriteFileHook);
    PelorixSetHook(PELORIX_HOOK_CREATE_OBJECT, CreateHook);
    PelorixSetHook(PELORIX_HOOK_REINITIALIZE_DEVICE, ReinitializeHook);
}

} // namespace

int main() {
    // Runs before the hooks are installed, which is why Seed() can fill the globals without taking
    // the lock.
    Seed();
    BlockStopSignal();
    return ServeTemplateDevice("Device", BackupDevice, kInstance, kObjectCapacity, SetHooks);
}
