/*
 * Writes everything to a ".tmp" file, flushes it to disk and only then renames it over the target,
 * so a reader finds either the old content or the new.
 */
#include "replace_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

bool ReplaceFile(const char* path, const void* data, size_t size) {
    std::string temp = std::string(path) + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    bool ok = true;
    while (ok && done < size) {
        ssize_t n = write(fd, p + done, size - done);
        // A signal came before any byte was written, so the same piece is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    // The call stands before "&& ok" so that it runs after a failed write too; likewise close
    // below, which must free the descriptor.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path) == 0;
    if (!ok) {
        unlink(temp.c_str());
    }
    return ok;
}
