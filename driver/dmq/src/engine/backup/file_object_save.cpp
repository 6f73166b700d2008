// The contents of one file object into a backup or contents file.
#include <cstdio>
#include <vector>

#include "DeviceBackup.h"

namespace {

// The format may hold one or two %u; with one, the second argument is ignored.
std::string Printed(const char* format, uint32_t first, uint32_t second = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, first, second);
    return text;
}

} // namespace

// The counterpart of RestoreFileObject: the access method is stored in a backup but left out of a
// contents file, where the restore asks the device for it. A method other than kRecordAccessMethod
// is saved as a stream.
bool CDeviceBackup::SaveFileObject(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                                   CBackupFile& out, bool singleFile) {
    const std::string saving = Printed("Saving file %u", file.InstNum);
    Info(saving);
    Caption(saving);
    Status("Reading file access method", 0, 0);
    Info("Reading access method");
    uint32_t method = 0;
    if (!ReadReported(device, file, PLX_PROP_FILE_ACCESS_METHOD,
                      "ReadProperty:PROP_FILE_ACCESS_METHOD", method))
        return false;
    if (!singleFile && !out.WriteU32(method))
        return false;
    if (method != kRecordAccessMethod)
        return SaveStream(device, file, out, singleFile);
    return SaveRecords(device, file, out);
}

// Stores the size the device states, then the data, and corrects the size if the data turned out
// different. With a stated size of 1000 and a transfer size of 459, reads start at 0, 459 and 918.
// If the device signals the end with the second read, 918 is written over the 1000.
bool CDeviceBackup::SaveStream(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                               CBackupFile& out, bool singleFile) {
    Info("Access method is STREAM");
    Status("Reading file size", 0, 0);
    uint32_t size = 0;
    if (!ReadReported(device, file, PLX_PROP_FILE_SIZE, "ReadProperty:PROP_FILE_SIZE", size))
        return false;
    Info(Printed("File size is %u", size));
    // Taken before the size is written, as this is the place RewriteU32 has to go back to.
    const long sizeAt = out.Position();
    if (!singleFile && !out.WriteU32(size))
        return false;
    const uint32_t transfer = TransferSize(protocol_, device);
    std::vector<BYTE> buffer(transfer);
    uint32_t position = 0;
    while (position < size) {
        Status("Reading file stream", position, size);
        Info(Printed("Reading %u bytes at position %u", transfer, position));
        PELORIX_READ_FILE_SPEC spec{};
        spec.AccessType = PELORIX_ACCESS_STREAM;
        spec.StartPos = static_cast<int32_t>(position);
        // A full transfer is requested even when less should be left, so a file that has grown can
        // take position past size; the correction after the loop covers that too.
        spec.OctetCount = transfer;
        PELORIX_READ_FILE_RESULT result{};
        result.StreamData.Buffer = buffer.data();
        result.StreamData.BufferSize = transfer;
        PELORIX_ERROR error{};
        const PELORIX_STATUS read = protocol_.ReadFile(device, file, &spec, &result, &error);
        if (read != PELORIX_STATUS_OK) {
            Report("ReadFile", read, error);
            return false;
        }
        const uint32_t reported = result.StreamData.Count;
        // The count comes from the device; limiting it to the buffer's size keeps WriteBytes from
        // reading beyond the buffer.
        const uint32_t count = std::min(reported, transfer);
        if (!out.WriteBytes(buffer.data(), count))
            return false;
        position += count;
        // An empty answer without the end mark would otherwise repeat the same request forever.
        if (result.EndOfFile || count == 0)
            break;
    }
    // The stored size must name the octets stored, or every entry behind
    // this one is read from the wrong place on restore.
    if (!singleFile && position != size && !out.RewriteU32(sizeAt, position))
        return false;
    return true;
}

// Stores the count, then a length and the data for each record. The layout is the same for a
// backup and a contents file, since record boundaries would be lost without the lengths.
bool CDeviceBackup::SaveRecords(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                                CBackupFile& out) {
    Info("Access method is RECORD");
    Status("Reading record count", 0, 0);
    uint32_t count = 0;
    if (!ReadReported(device, file, PLX_PROP_RECORD_COUNT, "ReadProperty:PROP_RECORD_COUNT", count))
        return false;
    Info(Printed("Record count is %u", count));
    // Kept for correcting the count when the device returns fewer records.
    const long countAt = out.Position();
    if (!out.WriteU32(count))
        return false;
    const uint32_t transfer = TransferSize(protocol_, device);
    std::vector<BYTE> buffer(transfer);
    uint32_t stored = 0;
    for (; stored < count; ++stored) {
        Info(Printed("Readind record %u", stored));
        Status("Reading file records", stored, count);
        // Set up anew for each record so that the count starts at 0; the buffer behind it is
        // reused, so a record must be written out before the next read.
        PELORIX_OCTET_STRING record{buffer.data(), transfer, 0};
        PELORIX_READ_FILE_SPEC spec{};
        spec.AccessType = PELORIX_ACCESS_RECORD;
        spec.StartRecord = static_cast<int32_t>(stored);
        spec.RecordCount = 1;
        PELORIX_READ_FILE_RESULT result{};
        result.RecordData.Records = &record;
        result.RecordData.RecordsSize = sizeof record; // in octets
        PELORIX_ERROR error{};
        const PELORIX_STATUS read = protocol_.ReadFile(device, file, &spec, &result, &error);
        if (read != PELORIX_STATUS_OK) {
            Report("ReadFile", read, error);
            return false;
        }
        // A device that has fewer records than it counted ends the file.
        if (result.RecordData.RecordCount == 0)
            break;
        // Keeps the stored length and the octets written equal and within the buffer.
        const uint32_t length = std::min<uint32_t>(record.Count, transfer);
        if (!out.WriteU32(length) || !out.WriteBytes(buffer.data(), length))
            return false;
    }
    // If 10 records were counted and the request for record 7 returns none, stored is 7 and
    // replaces the 10. The result is then that of the rewrite.
    return stored == count || out.RewriteU32(countAt, stored);
}

// Reads a whole property as a number and reports a failure under the given operation name, so
// callers just return. RestoreAccessMethod uses it as well.
bool CDeviceBackup::ReadReported(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                                 PELORIX_PROPERTY_ID property, const char* operation,
                                 uint32_t& number) {
    PELORIX_ERROR error{};
    const PELORIX_STATUS status =
        ReadNumber(device, file, property, kDmqWholeProperty, number, error);
    if (status != PELORIX_STATUS_OK)
        Report(operation, status, error);
    return status == PELORIX_STATUS_OK;
}
