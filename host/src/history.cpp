// History files: one file of raw 276-byte records per tag under history/ in
// the working folder. A write handle appends each record to its tag's file; a
// read handle holds the records its query selected.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "brx_host.h"
#include "host_internal.h"

namespace {

// Maps numeric handles to open history sessions under g_historyMutex, without keeping any file
// open between calls. Opening for reading loads the matching records into memory, and reads then
// walk that copy with position. Writing opens, appends to and closes the tag's file for each
// record. Records are stored as the bytes of BRX_HIST_REC, so a change to that structure changes
// the file format.
struct HistoryFile {
    uint32_t mode = 0;
    std::vector<BRX_HIST_REC> selected; // read handles
    size_t position = 0;
    uint32_t written = 0; // write handles
};

std::mutex g_historyMutex;
std::map<uint32_t, HistoryFile> g_files;
uint32_t g_next_handle = 1;

std::string history_dir() {
    return brxsim::work_dir() + "history/";
}

std::string tag_file(uint32_t tagId) {
    return history_dir() + std::to_string(tagId) + ".yfq";
}

bool write_all(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    // write may accept only part of the data, so the rest is sent again from where it stopped.
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool append(const BRX_HIST_REC& rec) {
    // The tag comes from the record, so one write call can feed several files. O_CREAT makes the
    // file but not its folder, which BrxYfqOpenEx has created.
    int fd = ::open(tag_file(rec.tagId).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, &rec, sizeof rec);
    // close stands first so that it runs even after a failed write.
    return ::close(fd) == 0 && ok;
}

// The whole records of the tag's file within the query's window; a torn
// record at the end of the file is left out.
bool select(const BRX_HIST_QUERY& q, std::vector<BRX_HIST_REC>* out) {
    FILE* f = std::fopen(tag_file(q.tagId).c_str(), "rbe");
    // A tag without a file has an empty history, which is a success; other open errors fail.
    if (f == nullptr)
        return errno == ENOENT;
    BRX_HIST_REC rec;
    while (std::fread(&rec, sizeof rec, 1, f) == 1)
        if (rec.tagId == q.tagId && rec.time >= q.from && rec.time <= q.to)
            out->push_back(rec);
    // fread stops alike at the end and on an error; ferror tells them apart.
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// The caller must hold g_historyMutex for as long as it uses the pointer, since BrxYfqClose
// destroys the entry.
HistoryFile* find(uint32_t handle) {
    auto it = g_files.find(handle);
    return it == g_files.end() ? nullptr : &it->second;
}

} // namespace

extern "C" {

uint16_t BrxYfqOpenEx(uint8_t id, uint32_t, uint32_t mode, uint32_t, const BRX_HIST_QUERY* query,
                      uint32_t* handle) {
    if (handle == nullptr || (mode != BRX_HIST_READ && mode != BRX_HIST_WRITE) ||
        (mode == BRX_HIST_READ && query == nullptr))
        return BRX_ERR_PARAM;
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    HistoryFile file;
    file.mode = mode;
    std::error_code ec;
    std::filesystem::create_directories(history_dir(), ec);
    if (ec)
        return BRX_ERR_IO;
    // The file is read before the lock is taken, so a long history does not hold up other handles.
    if (mode == BRX_HIST_READ && !select(*query, &file.selected))
        return BRX_ERR_IO;
    std::lock_guard lock(g_historyMutex);
    *handle = g_next_handle++;
    g_files[*handle] = std::move(file);
    return BRX_OK;
}

uint16_t BrxYfqWriteEx(uint32_t handle, uint32_t, uint32_t count, const BRX_HIST_REC* records,
                       uint32_t* written) {
    if (count != 0 && records == nullptr)
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_historyMutex);
    HistoryFile* f = find(handle);
    if (f == nullptr)
        return BRX_ERR_NOT_FOUND;
    if (f->mode != BRX_HIST_WRITE)
        return BRX_ERR_REFUSED;
    uint32_t done = 0;
    // Stops at the first failure. If the third of five records fails, written is 2, the first two
    // stay in their files and the result is BRX_ERR_IO. The lock is held throughout, so records
    // from different handles cannot mix.
    while (done < count && append(records[done]))
        ++done;
    f->written += done;
    if (written != nullptr)
        *written = done;
    return done == count ? BRX_OK : BRX_ERR_IO;
}

// count is the buffer's capacity on entry and the number read on return. Ten selected records read
// four at a time give 4, 4, 2 and then 0, still with BRX_OK.
uint16_t BrxYfqReadEx(uint32_t handle, uint32_t* count, BRX_HIST_REC* records) {
    if (count == nullptr || (*count != 0 && records == nullptr))
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_historyMutex);
    HistoryFile* f = find(handle);
    if (f == nullptr)
        return BRX_ERR_NOT_FOUND;
    if (f->mode != BRX_HIST_READ)
        return BRX_ERR_REFUSED;
    uint32_t n = 0;
    while (n < *count && f->position < f->selected.size())
        records[n++] = f->selected[f->position++];
    *count = n;
    return BRX_OK;
}

uint16_t BrxYfqClose(uint32_t handle) {
    std::lock_guard lock(g_historyMutex);
    return g_files.erase(handle) != 0 ? BRX_OK : BRX_ERR_NOT_FOUND;
}

// Records go to their file at each write; there is nothing left to flush.
uint16_t BrxYfqFlush(uint32_t handle) {
    std::lock_guard lock(g_historyMutex);
    return find(handle) != nullptr ? BRX_OK : BRX_ERR_NOT_FOUND;
}

// For reading this is the whole selection, however much was already read; for writing, the records
// appended through this handle, not the file's total.
uint16_t BrxYfqGetNumOfRecs(uint32_t handle, uint32_t* count) {
    if (count == nullptr)
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_historyMutex);
    HistoryFile* f = find(handle);
    if (f == nullptr)
        return BRX_ERR_NOT_FOUND;
    *count = f->mode == BRX_HIST_READ ? static_cast<uint32_t>(f->selected.size()) : f->written;
    return BRX_OK;
}

uint16_t BrxYfqGetRecLengthEx(uint32_t handle, uint32_t* length) {
    if (length == nullptr)
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_historyMutex);
    if (find(handle) == nullptr)
        return BRX_ERR_NOT_FOUND;
    *length = sizeof(BRX_HIST_REC);
    return BRX_OK;
}

uint16_t BrxYfqReopenEx(uint32_t handle, uint32_t) {
    std::lock_guard lock(g_historyMutex);
    HistoryFile* f = find(handle);
    if (f == nullptr)
        return BRX_ERR_NOT_FOUND;
    // Rewinds over the same selection without running the query again, so records written since
    // the open do not appear.
    f->position = 0;
    return BRX_OK;
}

} // extern "C"
