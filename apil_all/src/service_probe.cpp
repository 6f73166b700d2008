// Telling a missing service from one of another version: such a service holds
// a lock on "Pelorix Semaphore 1004" in the run directory while it lives. No
// program of this system takes it.
#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "link_ops.h"

namespace {

std::string probe_path() {
    const char* dir = std::getenv("PELORIX_RUNDIR");
    std::string path = dir != nullptr && dir[0] != '\0' ? dir : "/run/pelorix";
    return path + "/Pelorix Semaphore 1004";
}

// A lock someone holds; a file nobody holds was left behind by a dead owner.
bool held_by_owner(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd); // also drops a lock taken just now
    return held;
}

} // namespace

namespace apil {

APIL_RV probe_service() {
    try {
        return held_by_owner(probe_path()) ? APIL_RV_INCONSISTENT_VERSIONS : APIL_RV_NO_LINK;
    } catch (const std::bad_alloc&) {
        return APIL_RV_NO_LINK;
    }
}

} // namespace apil
