// The contents of one file object from a backup or contents file: the
// object is created when missing and truncated before it is rewritten.
#include <cstdio>
#include <vector>

#include "DeviceBackup.h"

// Any method other than kRecordAccessMethod is handled as a stream. singleFile means a contents
// file rather than a device backup: a stream then has no stored method or size, while records have
// the same layout in both, which is why RestoreRecords does not take the flag.
bool CDeviceBackup::RestoreFileObject(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                                      CBackupFile& in, bool singleFile) {
    char restoring[64];
    std::snprintf(restoring, sizeof restoring, "Restoring file %u", file.InstNum);
    Info(restoring);
    Caption(restoring);
    Status("Reading file access method", 0, 0);
    uint32_t method = 0;
    if (!RestoreAccessMethod(device, file, in, singleFile, method))
        return false;
    if (method != kRecordAccessMethod)
        return RestoreStream(device, file, in, singleFile);
    return RestoreRecords(device, file, in);
}

// For a contents file the method comes from the device, so the object must already exist there.
// For a backup it comes from the file and must be read before the object is looked for, both to
// keep the read position right and to have a value for creating the object.
bool CDeviceBackup::RestoreAccessMethod(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                                        CBackupFile& in, bool singleFile, uint32_t& method) {
    if (singleFile)
        return ReadReported(device, file, PLX_PROP_FILE_ACCESS_METHOD,
                            "ReadProperty:PROP_FILE_ACCESS_METHOD", method);
    PELORIX_ERROR error{};
    if (!in.ReadU32(method)) {
        InputFailure("Failed to read AccessMethod");
        return false;
    }
    // Reading the object's own identifier serves as the test for existence; its value is not used.
    PELORIX_OBJECT_ID existing{};
    PELORIX_PROPERTY_CONTENTS value{};
    if (protocol_.InitContentsToBuf(&value, &existing, sizeof existing) &&
        protocol_.ReadProperty(device, file, PLX_PROP_OBJECT_IDENTIFIER, kDmqWholeProperty, value,
                               &error) == PELORIX_STATUS_OK)
        return true;

    Status("Creating file object", 0, 0);
    PELORIX_OBJECT_SPECIFIER spec{};
    spec.Type = PELORIX_OBJECT_SPEC_ID;
    spec.ObjID = file;
    // accessMethod.Value is set up over this variable, so it has to live until CreateObject has
    // returned.
    uint32_t initial = method;
    PELORIX_PROPERTY_VALUE accessMethod{};
    accessMethod.PropID = PLX_PROP_FILE_ACCESS_METHOD;
    accessMethod.Index = kDmqWholeProperty;
    accessMethod.Priority = kDmqNoPriority;
    if (!protocol_.InitContentsToBuf(&accessMethod.Value, &initial, sizeof initial))
        return false;
    // The buffer is a bare uint32_t; the type and element count mark it as one enumerated value.
    accessMethod.Value.Type = PELORIX_DT_ENUMERATED;
    accessMethod.Value.ElementsNum = 1;
    PELORIX_OBJECT_ID created{};
    uint32_t firstFailed = 0;
    error = PELORIX_ERROR{};
    // The access method goes along as the single initial value, so the new object starts with the
    // method its contents were saved under.
    const PELORIX_STATUS status =
        protocol_.CreateObject(device, &spec, &accessMethod, 1, &created, &error, &firstFailed);
    if (status != PELORIX_STATUS_OK)
        Report("CreateObject()", status, error);
    return status == PELORIX_STATUS_OK;
}

// Writes the octets in pieces of at most one transfer. With a transfer size of 459 and a size of
// 1000, the writes start at 0, 459 and 918 and carry 459, 459 and 82 octets. A failure part way
// leaves the earlier pieces on the device.
bool CDeviceBackup::RestoreStream(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                                  CBackupFile& in, bool singleFile) {
    Truncate(device, file, PLX_PROP_FILE_SIZE, "WriteProperty(PROP_FILE_SIZE)");
    Status("Reading file size", 0, 0);
    uint32_t size = 0;
    if (singleFile) {
        // A contents file has no size entry, so all that remains of it is the data. A length that
        // does not fit 32 bits is refused, since the cast would shorten it silently.
        const uint64_t length = in.Remaining();
        if (length > UINT32_MAX) {
            InputFailure("Failed to read FileSize");
            return false;
        }
        size = static_cast<uint32_t>(length);
    } else if (!in.ReadU32(size)) {
        InputFailure("Failed to read FileSize");
        return false;
    }
    const uint32_t transfer = TransferSize(protocol_, device);
    std::vector<BYTE> buffer(transfer);
    for (uint32_t position = 0; position < size;) {
        Status("Writing file stream", position, size);
        // Limiting the last piece to what is left keeps the read from running into the next file's
        // entry in a backup.
        const uint32_t count = std::min(transfer, size - position);
        if (!in.ReadBytes(buffer.data(), count)) {
            InputFailure("Failed to read data");
            return false;
        }
        PELORIX_WRITE_FILE_SPEC spec{};
        spec.AccessType = PELORIX_ACCESS_STREAM;
        spec.StartPos = static_cast<int32_t>(position);
        spec.StreamData = PELORIX_OCTET_STRING{buffer.data(), transfer, count};
        if (!WriteChunk(device, file, spec))
            return false;
        // TransferSize gives at least 50 - 21 = 29 octets, so count is never 0 here and the loop
        // advances.
        position += count;
    }
    return true;
}

// Expects a record count, then a length and the data for each record, as SaveRecords writes them.
// Each record goes out in a request of its own. With a transfer size of 459, a record of 460
// octets ends the restore of the file.
bool CDeviceBackup::RestoreRecords(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                                   CBackupFile& in) {
    Truncate(device, file, PLX_PROP_RECORD_COUNT, "WriteProperty(PROP_RECORD_COUNT)");
    Status("Reading record count", 0, 0);
    uint32_t count = 0;
    if (!in.ReadU32(count)) {
        InputFailure("Failed to read RecordCount");
        return false;
    }
    const uint32_t transfer = TransferSize(protocol_, device);
    std::vector<BYTE> buffer(transfer);
    for (uint32_t r = 0; r < count; ++r) {
        Status("Writing file records", r, count);
        uint32_t length = 0;
        if (!in.ReadU32(length)) {
            InputFailure("Failed to read RecordSize");
            return false;
        }
        // A record longer than one transfer cannot be written in one
        // request; it is refused before any of it is read.
        if (length > transfer || !in.ReadBytes(buffer.data(), length)) {
            InputFailure("Failed to read RecordData");
            return false;
        }
        PELORIX_OCTET_STRING record{buffer.data(), transfer, length};
        PELORIX_WRITE_FILE_SPEC spec{};
        spec.AccessType = PELORIX_ACCESS_RECORD;
        // Records are numbered from 0, so r is also the position on the device.
        spec.StartRecord = static_cast<int32_t>(r);
        spec.RecordData.RecordCount = 1;
        // spec only points to record and its buffer; both stay alive until WriteChunk returns.
        spec.RecordData.Records = &record;
        if (!WriteChunk(device, file, spec))
            return false;
    }
    return true;
}

// Returns nothing because a refusal is only reported and the caller goes on. The property is the
// stream's size or the record count, and 0 is written to it.
void CDeviceBackup::Truncate(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                             PELORIX_PROPERTY_ID property, const char* operation) {
    // A file that keeps its old contents is still rewritten from the start.
    Status("Truncating file", 0, 0);
    PELORIX_ERROR error{};
    const PELORIX_STATUS status = WriteNumber(device, file, property, 0, error);
    if (status != PELORIX_STATUS_OK)
        Report(operation, status, error);
}

// Shared by streams and records. The first failed request ends the file, and in a device restore
// that makes RestoreDevice send abort-restore.
bool CDeviceBackup::WriteChunk(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                               const PELORIX_WRITE_FILE_SPEC& spec) {
    PELORIX_WRITE_FILE_RESULT result{};
    PELORIX_ERROR error{};
    const PELORIX_STATUS status = protocol_.WriteFile(device, file, &spec, &result, &error);
    if (status != PELORIX_STATUS_OK)
        Report("WriteFile()", status, error);
    return status == PELORIX_STATUS_OK;
}
