// Device backup and restore, and the save and restore of one file object's
// contents, over the protocol interface. No widgets: the user interface is
// reached through the seams of BackupSeams.h and plx_prompt.h.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "BackupFiles.h"
#include "BackupSeams.h"
#include "plx_prompt.h"

struct BackupRequest {
    uint32_t device = 0;
    std::string password;
    std::string path;
};

// How a procedure reaches the user. Without a progress dialog (the
// automatic backup) failed services go to the driver log; with one they go
// to the error seam, and failures to read a restore's input file to the
// boxes.
struct BackupUi {
    IDmqProgress* progress = nullptr;
    IDmqServiceErrors* errors = nullptr;
    plxprompt::MessageBox* boxes = nullptr;
};

// One procedure at a time per object; blocking, on any thread. A set stop
// flag ends the file loop and the waits between two service calls; a device
// put into backup or restore mode is always taken out of it again.
class PLX_EXPORT CDeviceBackup {
public:
    CDeviceBackup(IDmqProtocol& protocol, BackupUi ui, const std::atomic<bool>* stop = nullptr);

    // Every configuration file of the device into one backup file; a failed
    // backup leaves the partial file.
    bool BackupDevice(const BackupRequest& request);
    // The device's files from a backup file.
    bool RestoreDevice(uint32_t device, const std::string& password, const std::string& path);
    // One file object's contents to or from a file. With singleFile the
    // access method (and a stream's size) are not stored: a contents file.
    bool SaveFileObject(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file, CBackupFile& out,
                        bool singleFile);
    bool RestoreFileObject(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file, CBackupFile& in,
                           bool singleFile);
    // Polls system-status at most 100 times, a second apart, while it is
    // busyStatus.
    void WaitForDevice(uint32_t device, uint32_t busyStatus);

    // The pause between two polls is ten of these steps (100 ms); tests
    // shorten it.
    void SetWaitStep(std::chrono::milliseconds step) { waitStep_ = step; }

private:
    bool Stopped() const;
    void Caption(const std::string& caption);
    void Status(const std::string& text, uint64_t done, uint64_t total);
    void Info(const std::string& text);
    void Error(const std::string& text);
    // A failed service: an error box with a progress dialog, else the log.
    void Report(const char* operation, PELORIX_STATUS status, const PELORIX_ERROR& error);
    // A failure of the restore's input: always an error box when a user can
    // see it.
    void InputFailure(const char* text);

    PELORIX_STATUS ReadNumber(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                              PELORIX_PROPERTY_ID property, int32_t index, uint32_t& number,
                              PELORIX_ERROR& error);
    PELORIX_STATUS WriteNumber(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                               PELORIX_PROPERTY_ID property, uint32_t number, PELORIX_ERROR& error);
    // A number read whose failure is reported under the operation text.
    bool ReadReported(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                      PELORIX_PROPERTY_ID property, const char* operation, uint32_t& number);
    void Truncate(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                  PELORIX_PROPERTY_ID property, const char* operation);
    bool WriteChunk(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file,
                    const PELORIX_WRITE_FILE_SPEC& spec);
    bool BackupFiles(PELORIX_HDEVICE device, uint32_t instance, CBackupFile& out);
    bool RestoreFiles(PELORIX_HDEVICE device, CBackupFile& in);
    bool SaveStream(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file, CBackupFile& out,
                    bool singleFile);
    bool SaveRecords(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file, CBackupFile& out);
    bool RestoreAccessMethod(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file, CBackupFile& in,
                             bool singleFile, uint32_t& method);
    bool RestoreStream(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file, CBackupFile& in,
                       bool singleFile);
    bool RestoreRecords(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& file, CBackupFile& in);

    IDmqProtocol& protocol_;
    BackupUi ui_;
    const std::atomic<bool>* stop_;
    std::chrono::milliseconds waitStep_{100};
};

// The file-access-method values of a file object.
inline constexpr uint32_t kRecordAccessMethod = 0;
inline constexpr uint32_t kStreamAccessMethod = 1;
