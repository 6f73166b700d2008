// Which process is at the other end of a server pipe connection, so that the
// service can tell one local client's connections from another's.
#include <sys/socket.h>

#include "osa_srvpipe.h"

extern "C" PLX_EXPORT int32_t OSASrvPipePeerProcess(OSA_SRV_PIPE* conn) {
    osa::SrvConnection* c = osa::as_connection(conn);
    if (c == nullptr)
        return -1;
    ucred cred{};
    socklen_t length = sizeof cred;
    if (getsockopt(c->fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return -1;
    return cred.pid;
}
