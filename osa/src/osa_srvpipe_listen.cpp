// Listeners: a Unix stream socket in the run directory that clients connect
// to. A lock file beside the socket holds the name while its listener lives,
// so the socket file a dead server left behind can be told from a live one and
// replaced, and two servers starting at once cannot take the same name.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "osa_internal.h"
#include "osa_srvpipe.h"

using osa::SrvListener;

namespace {

constexpr char kSocketGroup[] = "pelorix";
constexpr mode_t kSocketMode = 0660;
constexpr size_t kGroupBufferLimit = 1 << 20;

void close_keeping_errno(int fd) {
    int err = errno;
    close(fd);
    errno = err;
}

// Takes the lock that holds the pipe name; EADDRINUSE while a live listener has it.
int lock_name(const sockaddr_un& addr) {
    char lock_path[sizeof addr.sun_path + 8];
    std::snprintf(lock_path, sizeof lock_path, "%s.lock", addr.sun_path);
    int fd = open(lock_path, O_RDONLY | O_CREAT | O_CLOEXEC, kSocketMode);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    if (errno == EWOULDBLOCK)
        errno = EADDRINUSE;
    close_keeping_errno(fd);
    return -1;
}

// Something still accepts on the socket: a program that holds no lock.
bool socket_answers(const sockaddr_un& addr) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ||
                   errno == EAGAIN || errno == EINPROGRESS;
    close(fd);
    return answers;
}

// Clears the way for the socket: a socket file that nobody accepts on is stale
// and goes; anything else stays and the listener is not created.
bool remove_stale_socket(const sockaddr_un& addr) {
    struct stat st;
    if (lstat(addr.sun_path, &st) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode) || socket_answers(addr)) {
        errno = EADDRINUSE;
        return false;
    }
    return unlink(addr.sun_path) == 0 || errno == ENOENT;
}

bool socket_group(gid_t& gid) {
    std::vector<char> buf(4096);
    group grp;
    group* found = nullptr;
    int rc;
    while ((rc = getgrnam_r(kSocketGroup, &grp, buf.data(), buf.size(), &found)) == ERANGE &&
           buf.size() < kGroupBufferLimit)
        buf.resize(buf.size() * 2);
    if (rc != 0 || found == nullptr)
        return false;
    gid = grp.gr_gid;
    return true;
}

// Members of the stack's group may use the pipe, nobody else. Without that
// group the socket keeps the process's own group.
bool restrict_access(const char* path) {
    gid_t gid;
    if (socket_group(gid) && chown(path, static_cast<uid_t>(-1), gid) != 0)
        OSALogMessage(OSA_LOG_WARNING, "OSACreateSrvPipe: cannot give %s to group %s: %s", path,
                      kSocketGroup, std::strerror(errno));
    return chmod(path, kSocketMode) == 0;
}

// Nobody can connect before listen(), so access is narrowed in between.
int listen_socket(const sockaddr_un& addr) {
    if (!remove_stale_socket(addr))
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close_keeping_errno(fd);
        return -1;
    }
    if (restrict_access(addr.sun_path) && listen(fd, SOMAXCONN) == 0)
        return fd;
    int err = errno;
    unlink(addr.sun_path);
    close(fd);
    errno = err;
    return -1;
}

SrvListener* new_listener(const sockaddr_un& addr, int lock_fd) {
    int fd = listen_socket(addr);
    if (fd < 0)
        return nullptr;
    auto* l = new (std::nothrow) SrvListener{
        {osa::kListenerKind, OSA_PIPE_EV_IDLE, fd, nullptr, 0, osa::kMaxFrameData}, addr, lock_fd};
    if (l == nullptr) {
        unlink(addr.sun_path);
        close(fd);
        errno = ENOMEM;
    }
    return l;
}

} // namespace

namespace osa {

BOOLEAN srvlistener_close(SrvListener* l) {
    srvpipe_leave(l);
    unlink(l->addr.sun_path);
    close(l->fd);
    close(l->lock_fd);
    l->kind = 0;
    delete l;
    count(OSA_STAT_SERVER_PIPES, -1);
    return TRUE;
}

} // namespace osa

extern "C" PLX_EXPORT OSA_SRV_PIPE* OSACreateSrvPipe(const char* name) {
    sockaddr_un addr;
    if (name == nullptr)
        return osa::invalid_argument<OSA_SRV_PIPE*>(nullptr);
    if (!osa::pipe_socket_address(name, addr))
        return nullptr;
    int lock_fd = lock_name(addr);
    if (lock_fd < 0)
        return nullptr;
    SrvListener* l = new_listener(addr, lock_fd);
    if (l == nullptr) {
        close_keeping_errno(lock_fd);
        return nullptr;
    }
    osa::count(OSA_STAT_SERVER_PIPES, 1);
    return l;
}

extern "C" PLX_EXPORT BOOLEAN OSASrvPipeSetMaxFrame(OSA_SRV_PIPE* listener, uint32_t max_octets) {
    SrvListener* l = osa::as_listener(listener);
    if (l == nullptr || max_octets > osa::kMaxFrameData)
        return osa::invalid_argument<BOOLEAN>(FALSE);
    l->max_frame = max_octets;
    return TRUE;
}

// Accepts the client the poll saw waiting; its first read starts at once.
extern "C" PLX_EXPORT OSA_SRV_PIPE* OSASrvPipeAccept(OSA_SRV_PIPE* listener) {
    SrvListener* l = osa::as_listener(listener);
    if (l == nullptr)
        return osa::invalid_argument<OSA_SRV_PIPE*>(nullptr);
    if ((l->flags & OSA_PIPE_EV_READY) == 0)
        return nullptr;
    l->flags &= ~OSA_PIPE_EV_READY;
    int fd = accept4(l->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    osa::srvpipe_update_interest(l);
    if (fd < 0)
        return nullptr;
    OSA_SRV_PIPE* c = osa::srvconn_create(fd, *l);
    if (c == nullptr) {
        close(fd);
        return nullptr;
    }
    osa::count(OSA_STAT_SERVER_PIPES, 1);
    return c;
}

extern "C" PLX_EXPORT BOOLEAN OSASrvPipeClose(OSA_SRV_PIPE* pipe) {
    if (SrvListener* l = osa::as_listener(pipe))
        return osa::srvlistener_close(l);
    if (osa::SrvConnection* c = osa::as_connection(pipe))
        return osa::srvconn_close(c);
    return osa::invalid_argument<BOOLEAN>(FALSE);
}
