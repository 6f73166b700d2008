// One service instance per run directory. The instance holds a record lock on
// the lock file while it lives; the tools test for it without taking it, so a
// tool's look can never make a starting instance fail, and the lock names
// its holder, so a signal never reaches a process that merely reused a pid
// from a stale status file.
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "service_files.h"

namespace plxsvc::detail {

namespace {

constexpr char kLockFileName[] = "pelorix.service.lock";
constexpr mode_t kLockFileMode = 0644;

std::string lock_path(const std::string& rundir) {
    return rundir + "/" + kLockFileName;
}

struct flock whole_file(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

} // namespace

int TakeInstanceLock(const std::string& rundir) {
    int fd =
        open(lock_path(rundir).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, kLockFileMode);
    if (fd < 0)
        return -1;
    struct flock lock = whole_file(F_WRLCK);
    if (fcntl(fd, F_SETLK, &lock) == 0)
        return fd;
    int err = (errno == EACCES || errno == EAGAIN) ? EWOULDBLOCK : errno;
    close(fd);
    errno = err;
    return -1;
}

InstanceProbe ProbeInstance(const std::string& rundir) {
    InstanceProbe probe;
    int fd = open(lock_path(rundir).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        probe.failed = errno != ENOENT;
        return probe;
    }
    struct flock lock = whole_file(F_WRLCK);
    if (fcntl(fd, F_GETLK, &lock) != 0) {
        probe.failed = true;
    } else if (lock.l_type != F_UNLCK) {
        probe.running = true;
        probe.holder = lock.l_pid > 0 ? lock.l_pid : 0;
    }
    close(fd);
    return probe;
}

} // namespace plxsvc::detail
