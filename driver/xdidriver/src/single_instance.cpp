/*
 * Holds the installation's single-instance lock as an open, flocked descriptor in g_fd, where -1
 * means this process does not have it. A mutex guards g_fd, so taking and releasing cannot
 * overlap.
 */
#include "single_instance.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "plx_rundir.h"

namespace xdi {

namespace {
constexpr char kLockName[] = "XdiDriverStarted";
// The group may share the run directory with the service (mode 1770).
constexpr mode_t kLockMode = 0660;

std::mutex g_instanceLock;
int g_fd = -1;
} // namespace

InstanceLock TakeInstanceLock(std::string* reason) {
    std::lock_guard hold(g_instanceLock);
    if (g_fd >= 0)
        return InstanceLock::kHeldElsewhere;
    const std::string path = plxrun::RunDirectory() + "/" + kLockName;
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, which would keep
    // the lock alive after this process ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockMode);
    if (fd < 0) {
        *reason = path + ": " + std::strerror(errno);
        return InstanceLock::kUnavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return InstanceLock::kHeldElsewhere;
        *reason = path + ": " + std::strerror(error);
        return InstanceLock::kUnavailable;
    }
    g_fd = fd;
    return InstanceLock::kTaken;
}

void ReleaseInstanceLock() {
    std::lock_guard hold(g_instanceLock);
    if (g_fd < 0)
        return;
    ::flock(g_fd, LOCK_UN);
    ::close(g_fd);
    g_fd = -1;
}

} // namespace xdi
