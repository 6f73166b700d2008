// Restore of a device's configuration files from a backup file, between
// start-restore and end-restore (abort-restore when a file failed).
#include "DeviceBackup.h"

bool CDeviceBackup::RestoreDevice(uint32_t device, const std::string& password,
                                  const std::string& path) {
    const PELORIX_HDEVICE handle = protocol_.GetDeviceHandle(device);
    Caption("Starting restore procedure");
    PELORIX_ERROR error{};
    PELORIX_STATUS status =
        protocol_.ReinitializeDevice(handle, PLX_REINIT_STARTRESTORE, password.c_str(), &error);
    if (status != PELORIX_STATUS_OK) {
        Report("ReinitializeDevice(REINIT_STARTRESTORE)", status, error);
        return false;
    }
    CBackupFile in;
    bool restored = false;
    if (in.Open(path))
        restored = RestoreFiles(handle, in);
    else
        Error("Cannot open backup file " + path);

    Caption("Ending restore procedure");
    error = PELORIX_ERROR{};
    status = protocol_.ReinitializeDevice(
        handle, restored ? PLX_REINIT_ENDRESTORE : PLX_REINIT_ABORTRESTORE, password.c_str(),
        &error);
    if (status != PELORIX_STATUS_OK) {
        // A device that did not take end-restore may not have applied the
        // files: the restore is not reported as done.
        Report("ReinitializeDevice(REINIT_ENDRESTORE)", status, error);
        return false;
    }
    WaitForDevice(device, PLX_DEVICE_STATUS_DOWNLOAD_IN_PROGRESS);
    return restored;
}

bool CDeviceBackup::RestoreFiles(PELORIX_HDEVICE device, CBackupFile& in) {
    Caption("Reading file count");
    uint32_t count = 0;
    if (!in.ReadU32(count)) {
        InputFailure("Failed to read FileCount");
        return false;
    }
    for (uint32_t i = 1; i <= count; ++i) {
        if (Stopped())
            return false;
        Caption("Reading file id");
        PELORIX_OBJECT_ID file{};
        uint32_t type = 0;
        uint32_t instance = 0;
        // Only file objects are backed up; any other type in the file is
        // refused rather than created on the device.
        if (!in.ReadU32(type) || !in.ReadU32(instance) || type != PLX_OBJ_FILE) {
            InputFailure("Failed to read FileId");
            return false;
        }
        file.Type = type;
        file.InstNum = instance;
        if (!RestoreFileObject(device, file, in, false))
            return false;
    }
    return true;
}
