// The ODBC logger backup files.
#include "OdbcBackup.h"

#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A text field: "NULL" when empty. The field is read up to its terminator
// or its end, whichever comes first.
template <size_t N> std::string FieldText(const char (&field)[N]) {
    const size_t length = strnlen(field, N);
    return length == 0 ? std::string("NULL") : std::string(field, length);
}

// The shortest text that reads back as the same double.
std::string ValueText(double value) {
    char text[64];
    // The shortest form of a double takes at most 24 characters, so 64 always suffice and the
    // error code needs no check. No terminator is written; the returned pointer marks the end.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

void WriteRecord(std::ostream& out, const BACKUP_REC& r) {
    BRX_HIST_REC record;
    // The fields are copied out before printing, and the last two are widened to unsigned because
    // a character-sized field would be printed as a character. A line may read "NULL Temp 21.5 7
    // 1700000000 0 250".
    std::memcpy(&record, &r.record, sizeof record);
    const double value = record.value;
    const uint32_t tagId = record.tagId;
    const uint32_t time = record.time;
    const unsigned kind = record.kind;
    const unsigned milliseconds = record.milliseconds;
    out << FieldText(r.text) << ' ' << FieldText(r.tagName) << ' ' << ValueText(value) << ' '
        << tagId << ' ' << time << ' ' << kind << ' ' << milliseconds << "\r\n";
}

} // namespace

CBackupBlock::CBackupBlock(const BACKUP_REC* records, uint32_t count)
    : records_(records, records + count) {}

void CBackupQueue::Push(std::unique_ptr<CBackupBlock> block) {
    std::lock_guard<std::mutex> hold(lock_);
    blocks_.push_back(std::move(block));
}

std::unique_ptr<CBackupBlock> CBackupQueue::Pop() {
    std::lock_guard<std::mutex> hold(lock_);
    // An empty queue gives null instead of waiting. Otherwise the oldest block leaves the queue
    // and the caller owns it.
    if (blocks_.empty())
        return nullptr;
    std::unique_ptr<CBackupBlock> first = std::move(blocks_.front());
    blocks_.pop_front();
    return first;
}

bool CBackupQueue::IsEmpty() const {
    std::lock_guard<std::mutex> hold(lock_);
    // The answer may be outdated once the lock is released; with several threads, the null from
    // Pop is the reliable test.
    return blocks_.empty();
}

bool CBackupQueue::WriteTo(std::ostream& out) {
    // The lock is held for the whole output, so the block count written first matches the blocks
    // that follow. One block of two records gives "1", then "2", then two record lines. The queue
    // is empty afterwards, also when the result is false.
    std::lock_guard<std::mutex> hold(lock_);
    out << blocks_.size() << "\r\n";
    for (const std::unique_ptr<CBackupBlock>& block : blocks_) {
        out << block->Count() << "\r\n";
        for (const BACKUP_REC& r : block->Records())
            WriteRecord(out, r);
    }
    blocks_.clear();
    return static_cast<bool>(out);
}

bool COdbcBackup::GetFolder(std::string& path) {
    path.clear();
    // Called this way, getcwd allocates the buffer itself, hence the free below.
    char* current = getcwd(nullptr, 0);
    if (current == nullptr)
        return false;
    path = std::string(current) + "/" + kFolderName;
    free(current);
    // The result is not needed: the folder usually exists already, and if it could not be made,
    // opening the file in Write fails.
    mkdir(path.c_str(), 0777);
    return true;
}

bool COdbcBackup::Write(CBackupQueue& queue) {
    std::string folder;
    // Without the current folder there is no place of the backup's own;
    // writing beside whatever relative path remains would scatter files.
    if (!GetFolder(folder))
        return false;
    const std::string name = folder + "/odbc_logger_backup_" +
                             std::to_string(static_cast<long long>(time(nullptr))) + ".txt";
    // The name changes once a second, so two backups within one second share a file. Appending
    // keeps the first one.
    std::ofstream out(name, std::ios::binary | std::ios::app);
    if (!out)
        return false;
    return queue.WriteTo(out);
}

bool BackUpHistoryRecords(const BRX_HIST_REC* records, uint32_t count, const std::string& tagName) {
    if (count == 0)
        return false;
    std::vector<BACKUP_REC> backup(count);
    for (uint32_t i = 0; i < count; ++i) {
        BACKUP_REC& b = backup[i];
        std::memset(&b, 0, sizeof b);
        std::memcpy(&b.record, &records[i], sizeof b.record);
        // One byte is held back, and the zeroing above has filled it, so a long tag name is cut
        // but stays terminated.
        tagName.copy(b.tagName, sizeof b.tagName - 1);
    }
    CBackupQueue queue;
    queue.Push(std::make_unique<CBackupBlock>(backup.data(), count));
    return COdbcBackup::Write(queue);
}
