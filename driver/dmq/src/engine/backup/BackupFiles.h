// The files of device backup and restore: the backup file (BDB) with every
// configuration file of a device, the contents file (BFB) of one file
// object, their default names, and the size of each file transfer.
//
// Backup file, all numbers u32 little-endian: the file count N, then per
// file its object identifier (type, instance), its access method (1 stream,
// 0 record), and for a stream its size S and S octets, for records their
// count R and R times a length L and L octets. A contents file holds one
// entry without identifier and access method, and for a stream without the
// size: only the octets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "DmqProtocol.h"

inline constexpr const char* kBackupExtension = "BDB";
inline constexpr const char* kContentsExtension = "BFB";

// "<folder>/<device>-<yyyymmdd>-<hhmmss>.BDB" in local time; "." stands for
// an empty folder.
PLX_EXPORT std::string DefaultBackupName(const std::string& folder, uint32_t device,
                                         std::time_t now);
// "<folder>/*.BDB": the open dialog's start on every backup of the folder.
PLX_EXPORT std::string DefaultRestoreName(const std::string& folder);
// "<device>.<file>.BFB".
PLX_EXPORT std::string DefaultContentsName(uint32_t device, uint32_t file);
// "BDB files (*.BDB)" for the file dialogs.
PLX_EXPORT std::string BackupFileFilter(const char* extension);

// The octets of each AtomicReadFile and AtomicWriteFile: the smaller of the
// device's max-APDU-length-accepted (1476 when unknown) and the driver's own
// APDU_MAX_LENGTH (-1 when not configured, taken as unsigned), each first
// held within 50 to 1476, less 21 octets of service overhead.
PLX_EXPORT uint32_t TransferSize(uint32_t deviceMaxApdu, uint32_t ownMaxApdu);
// The same with the device's value read from the device.
PLX_EXPORT uint32_t TransferSize(IDmqProtocol& protocol, PELORIX_HDEVICE device);

// A backup or contents file (or another file of little-endian numbers)
// opened for one direction. Every read checks that
// the file still holds what is asked for.
class PLX_EXPORT CBackupFile {
public:
    CBackupFile() = default;
    ~CBackupFile();
    CBackupFile(const CBackupFile&) = delete;
    CBackupFile& operator=(const CBackupFile&) = delete;

    // Creates (replacing) or opens the file; false when that fails.
    bool Create(const std::string& path);
    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    // Closes the file; false when buffered data could not be written.
    bool Close();

    bool WriteU32(uint32_t value);
    bool WriteBytes(const void* data, size_t size);
    // Rewrites a u32 at an earlier position and returns to the end.
    bool RewriteU32(long position, uint32_t value);
    long Position() const;

    bool ReadU32(uint32_t& value);
    bool ReadBytes(void* data, size_t size);
    // The octets from the current position to the end.
    uint64_t Remaining() const;
    uint64_t Length() const;

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};
