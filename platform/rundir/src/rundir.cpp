// The run directory and the probe of the lock files kept in it.
#include "plx_rundir.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plxrun {

std::string RunDirectory() {
    const char* dir = std::getenv("PELORIX_RUNDIR");
    if (dir != nullptr && dir[0] != '\0')
        return dir;
    return "/run/pelorix";
}

bool LockFileHeld(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd); // also drops a lock taken just now
    return held;
}

} // namespace plxrun
