// The status file in the run directory, written whole or not at all.
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "service_files.h"

namespace plxsvc {

namespace {

// Writes a status to a file that is replaced in one step, and reads small files back under a size
// limit. WriteStatusFile fills a temporary file and renames it over the path from StatusFilePath;
// ReadSmallFile returns raw text and leaves its meaning to the caller.
constexpr char kStatusFileName[] = "pelorix.status";
// Nothing secret is in it; the run directory's mode decides who may look.
constexpr mode_t kStatusFileMode = 0644;

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string StatusFilePath(const std::string& rundir) {
    return rundir + "/" + kStatusFileName;
}

namespace detail {

bool WriteStatusFile(const std::string& rundir, const Status& status) {
    std::string path = StatusFilePath(rundir);
    // The temporary file sits beside its target, because rename cannot cross file systems.
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // mkostemp creates the file for its owner alone; fchmod sets the mode regardless of the umask.
    bool ok = fchmod(fd, kStatusFileMode) == 0 && write_all(fd, FormatStatus(status));
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}

ReadResult ReadSmallFile(const std::string& path, size_t limit, std::string& text) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    // One octet more than allowed tells a full file from one too long. With a limit of 10, a file
    // of 10 octets ends with used at 10 and passes, while one of 11 or more reaches 11 and fails.
    text.assign(limit + 1, '\0');
    size_t used = 0;
    ReadResult result = ReadResult::Ok;
    while (used < text.size()) {
        ssize_t n = read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = ReadResult::Failed;
        if (n <= 0)
            break;
        used += static_cast<size_t>(n);
    }
    close(fd);
    if (used > limit)
        result = ReadResult::Failed;
    text.resize(result == ReadResult::Ok ? used : 0);
    return result;
}

} // namespace detail
} // namespace plxsvc
