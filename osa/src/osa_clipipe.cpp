// The client end of a pipe: a blocking Unix stream socket connected to the
// server's socket in the run directory.
#include <new>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "osa_clipipe.h"
#include "osa_internal.h"

namespace {

// How long a connect waits for room when the server's backlog is full.
constexpr time_t kBacklogWaitSeconds = 60;

bool set_send_timeout(int fd, time_t seconds) {
    timeval tv{seconds, 0};
    return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

// Fails at once when no server listens (ENOENT, ECONNREFUSED); with the
// backlog full the kernel lets the connect wait for room, for a bounded time.
int connect_socket(const sockaddr_un& addr) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int rc = -1;
    if (set_send_timeout(fd, kBacklogWaitSeconds)) {
        do
            rc = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        while (rc != 0 && errno == EINTR);
    }
    if (rc == 0 && set_send_timeout(fd, 0))
        return fd;
    int err = errno;
    close(fd);
    errno = err;
    return -1;
}

bool send_all(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool write_frame(OSA_CLI_PIPE* p, void* buf) {
    if (!osa::pipebuf_sendable(buf)) {
        errno = EINVAL;
        return false;
    }
    return send_all(p->fd, osa::pipebuf_frame(buf), OSAGetDataSize(buf) + osa::kFrameHeader);
}

} // namespace

namespace osa {

void clipipe_release(OSA_CLI_PIPE* p, void* buf) {
    void* none = nullptr;
    if (buf != nullptr && OSAGetAllocSize(buf) == p->std_size &&
        OSAGetNextPipeBuffer(buf) == nullptr && p->spare.compare_exchange_strong(none, buf))
        return;
    OSAFreePipeBuf(buf);
}

} // namespace osa

extern "C" PLX_EXPORT OSA_CLI_PIPE* OSACliPipeConnect(const char* name) {
    sockaddr_un addr;
    if (name == nullptr)
        return osa::invalid_argument<OSA_CLI_PIPE*>(nullptr);
    if (!osa::pipe_socket_address(name, addr))
        return nullptr;
    int fd = connect_socket(addr);
    if (fd < 0)
        return nullptr;
    auto* p = new (std::nothrow)
        OSA_CLI_PIPE{fd, {}, {}, nullptr, 0, {nullptr}, 0, osa::kStandardData, osa::kMaxFrameData};
    if (p == nullptr) {
        close(fd);
        errno = ENOMEM;
        return nullptr;
    }
    osa::count(OSA_STAT_CLIENT_PIPES, 1);
    return p;
}

// The buffer is consumed whatever the outcome: kept as the spare or freed.
// That happens under the write lock too, since a close waiting for the lock
// deletes the pipe as soon as the lock is given up.
extern "C" PLX_EXPORT BOOLEAN OSACliPipeWrite(OSA_CLI_PIPE* p, void* buf) {
    if (p == nullptr || buf == nullptr)
        return osa::invalid_argument<BOOLEAN>(FALSE);
    std::lock_guard lock(p->write_lock);
    bool ok = write_frame(p, buf);
    int err = errno;
    osa::clipipe_release(p, buf);
    if (!ok)
        errno = err;
    return ok ? TRUE : FALSE;
}

extern "C" PLX_EXPORT BOOLEAN OSACliPipeSetMaxFrame(OSA_CLI_PIPE* p, uint32_t max_octets) {
    if (p == nullptr || max_octets > osa::kMaxFrameData)
        return osa::invalid_argument<BOOLEAN>(FALSE);
    std::lock_guard lock(p->read_lock);
    p->max_frame = max_octets;
    return TRUE;
}

// Shutting the socket down first wakes a thread blocked in a read or write on
// it; both locks are then taken so that no such call still uses the object.
extern "C" PLX_EXPORT BOOLEAN OSACliPipeClose(OSA_CLI_PIPE* p) {
    if (p == nullptr)
        return osa::invalid_argument<BOOLEAN>(FALSE);
    shutdown(p->fd, SHUT_RDWR);
    BOOLEAN closed;
    {
        std::scoped_lock lock(p->read_lock, p->write_lock);
        closed = close(p->fd) == 0 ? TRUE : FALSE;
        OSAFreePipeBuf(p->current);
        OSAFreePipeBuf(p->spare.exchange(nullptr));
    }
    delete p;
    osa::count(OSA_STAT_CLIENT_PIPES, -1);
    return closed;
}
