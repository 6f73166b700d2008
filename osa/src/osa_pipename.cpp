// Pipe names map to Unix stream sockets in the run directory.
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>
#include <sys/socket.h>

#include "osa_internal.h"
#include "osa_pipe_frame.h"
#include "plx_rundir.h"

namespace {

constexpr char kLocalPrefix[] = "\\\\.\\pipe\\";

// A bare name must stay a single entry of the run directory.
bool plain_entry_name(const char* name) {
    return name[0] != '\0' && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

bool fill_path(sockaddr_un& addr, const char* name) {
    try {
        std::string dir = plxrun::RunDirectory();
        int n = std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/%s", dir.c_str(), name);
        return n > 0 && static_cast<size_t>(n) < sizeof addr.sun_path;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

namespace osa {

bool pipe_socket_address(const char* name, sockaddr_un& addr) {
    constexpr size_t prefix_len = sizeof kLocalPrefix - 1;
    if (strncasecmp(name, kLocalPrefix, prefix_len) == 0)
        name += prefix_len;
    else if (std::strncmp(name, "\\\\", 2) == 0)
        return invalid_argument(false); // a pipe of another machine
    if (!plain_entry_name(name))
        return invalid_argument(false);
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    if (!fill_path(addr, name))
        return invalid_argument(false);
    return true;
}

} // namespace osa
