// Backup of every configuration file of a device into one backup file,
// between start-backup and end-backup.
#include <cstdio>

#include "DeviceBackup.h"

namespace {

// The format must hold exactly one %u; text beyond 95 characters is cut off by snprintf.
std::string PrintedNumber(const char* format, uint32_t number) {
    char text[96];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

} // namespace

// Once the device has accepted STARTBACKUP, every path runs through ENDBACKUP, even when the
// backup file cannot be created or a read fails. The result depends on the files being read and
// written; a refused ENDBACKUP is reported but does not change it.
bool CDeviceBackup::BackupDevice(const BackupRequest& request) {
    const PELORIX_HDEVICE device = protocol_.GetDeviceHandle(request.device);
    Caption("Starting backup procedure");
    Info(PrintedNumber("Backup of device %u", request.device));
    Info("Calling STARTBACKUP");
    PELORIX_ERROR error{};
    PELORIX_STATUS status = protocol_.ReinitializeDevice(device, PLX_REINIT_STARTBACKUP,
                                                         request.password.c_str(), &error);
    // Nothing has been started on the device and no file created yet, so this is the one exit
    // without ENDBACKUP.
    if (status != PELORIX_STATUS_OK) {
        Report("ReinitializeDevice:REINIT_STARTBACKUP", status, error);
        Error("Backup failed");
        return false;
    }

    CBackupFile out;
    bool succeeded = false;
    if (out.Create(request.path))
        succeeded = BackupFiles(device, request.device, out);
    else
        Error("Cannot create backup file " + request.path);

    Caption("Ending backup procedure");
    Info("Calling ENDBACKUP");
    // Cleared so that a report on ENDBACKUP cannot show details left by the earlier request.
    error = PELORIX_ERROR{};
    status = protocol_.ReinitializeDevice(device, PLX_REINIT_ENDBACKUP, request.password.c_str(),
                                          &error);
    if (status != PELORIX_STATUS_OK) {
        Report("ReinitializeDevice:REINIT_ENDBACKUP", status, error);
    } else {
        Info("Waiting for device to leave BACKUP_IN_PROGRESS");
        WaitForDevice(request.device, PLX_DEVICE_STATUS_BACKUP_IN_PROGRESS);
    }
    // Closing can still fail after every write succeeded, and that turns the backup into a failed
    // one.
    if (out.IsOpen() && !out.Close()) {
        Error("Cannot write backup file " + request.path);
        succeeded = false;
    }
    if (succeeded)
        Info("Backup succeeded");
    else
        Error("Backup failed");
    return succeeded;
}

// Writes the count, then for each file its type, its instance and what SaveFileObject adds.
// RestoreFiles reads the same order, so the two must change together. With a count of 0 the backup
// holds just that number and succeeds.
bool CDeviceBackup::BackupFiles(PELORIX_HDEVICE device, uint32_t instance, CBackupFile& out) {
    const PELORIX_OBJECT_ID self{PLX_OBJ_DEVICE, instance};
    Caption("Reading file count");
    Info("Reading count of files to backup");
    uint32_t count = 0;
    PELORIX_ERROR error{};
    // Index 0 of a BACnet array gives its length; the elements start at 1, hence the loop from 1
    // to count inclusive.
    PELORIX_STATUS status = ReadNumber(device, self, PLX_PROP_CONFIGURATION_FILES, 0, count, error);
    if (status != PELORIX_STATUS_OK) {
        Report("ReadProperty:PROP_CONFIGURATION_FILES", status, error);
        return false;
    }
    if (!out.WriteU32(count))
        return false;
    Info(PrintedNumber("%u files to backup", count));
    for (uint32_t i = 1; i <= count; ++i) {
        // Leaving here still lets BackupDevice send ENDBACKUP.
        if (Stopped())
            return false;
        Caption("Reading file id");
        Info(PrintedNumber("Reading object id of file number %u", i));
        PELORIX_OBJECT_ID file{};
        PELORIX_PROPERTY_CONTENTS value{};
        error = PELORIX_ERROR{};
        // value is set up over file, so a successful read fills file directly. A failed setup
        // becomes an error status and shares the report below.
        status = protocol_.InitContentsToBuf(&value, &file, sizeof file)
                     ? protocol_.ReadProperty(device, self, PLX_PROP_CONFIGURATION_FILES,
                                              static_cast<int32_t>(i), value, &error)
                     : PELORIX_STATUS{PELORIX_STATUS_INVALID_PARAMETER};
        if (status != PELORIX_STATUS_OK) {
            Report("ReadProperty:PROP_CONFIGURATION_FILES", status, error);
            return false;
        }
        Info(PrintedNumber("Id of file is %u", file.InstNum));
        if (!out.WriteU32(file.Type) || !out.WriteU32(file.InstNum) ||
            !SaveFileObject(device, file, out, false))
            return false;
    }
    return true;
}
