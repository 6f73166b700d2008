// The ODBC logger backup files: history records that the transfer wrote for
// a tag the host's ODBC logger also records, written a second time as text
// into "ODBC_Backup/odbc_logger_backup_<seconds>.txt" of the current folder.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "brx_host.h"
#include "plxtypes.h"

#pragma pack(push, 1)
// One record of a block, 324 bytes: the host history record, the host tag
// name (at most 31 characters, zero-terminated) and a second text the
// history transfer leaves empty.
struct BACKUP_REC {
    BRX_HIST_REC record;
    char tagName[32];
    char text[16];
};
#pragma pack(pop)
static_assert(offsetof(BACKUP_REC, tagName) == 276, "BACKUP_REC tag name");
static_assert(offsetof(BACKUP_REC, text) == 308, "BACKUP_REC text");
static_assert(sizeof(BACKUP_REC) == 324, "BACKUP_REC size");

// A block of records, an owned copy of the caller's.
class PLX_EXPORT CBackupBlock {
public:
    CBackupBlock(const BACKUP_REC* records, uint32_t count);
    uint32_t Count() const { return static_cast<uint32_t>(records_.size()); }
    const std::vector<BACKUP_REC>& Records() const { return records_; }

private:
    std::vector<BACKUP_REC> records_;
};

// An ordered queue of blocks; each operation holds the queue's lock.
class PLX_EXPORT CBackupQueue {
public:
    // The queue owns the block from now on.
    void Push(std::unique_ptr<CBackupBlock> block);
    // The first block, or null when the queue is empty.
    std::unique_ptr<CBackupBlock> Pop();
    bool IsEmpty() const;
    // Writes the queue in the file's text form (lines ended by CR LF), then
    // drops every block; false when the stream failed.
    bool WriteTo(std::ostream& out);

private:
    mutable std::mutex lock_;
    std::deque<std::unique_ptr<CBackupBlock>> blocks_;
};

class PLX_EXPORT COdbcBackup {
public:
    static constexpr const char* kFilePattern = "odbc_logger_backup_*.txt";
    static constexpr const char* kFolderName = "ODBC_Backup";

    // The current folder's "ODBC_Backup" sub-folder, created when missing.
    // False when the current folder cannot be read (path then empty).
    static bool GetFolder(std::string& path);
    // Appends the queue to "odbc_logger_backup_<seconds since 1970>.txt" in
    // that folder. False, nothing written, when the folder is unknown or the
    // file cannot be opened.
    static bool Write(CBackupQueue& queue);
};

// Writes count host records of one tag as one block of a new backup file:
// nothing when count is 0. Longer tag names are cut at 31 characters.
PLX_EXPORT bool BackUpHistoryRecords(const BRX_HIST_REC* records, uint32_t count,
                                     const std::string& tagName);
