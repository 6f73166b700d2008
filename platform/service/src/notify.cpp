// Notifications to the service manager, without its client library.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "notify.h"

namespace plxsvc::detail {

namespace {

// Turns a reported state into the text of one datagram and sends it to a unix socket.
// NotifyMessage builds the text; SendNotify has the socket name turned into an address, opens a
// socket for this one send and closes it again. Nothing is kept between calls, and a failed send
// reaches the caller through the return value and errno.
bool notify_address(const std::string& name, sockaddr_un& addr, socklen_t& len) {
    if (name.size() < 2 || (name[0] != '/' && name[0] != '@'))
        return false;
    // A path needs room for its terminating NUL; an abstract name does not.
    size_t room = sizeof addr.sun_path - (name[0] == '/' ? 1 : 0);
    if (name.size() > room)
        return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.data(), name.size());
    if (name[0] == '@')
        addr.sun_path[0] = '\0';
    // The length counts the name and, for a path, its NUL. With the two octets of the family field
    // on Linux, "/run/n" gives 2 + 6 + 1 = 9 and "@ab" gives 2 + 3 = 5. An abstract name is
    // compared over its whole length, so extra zero octets would name another socket.
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() +
                                 (name[0] == '/' ? 1 : 0));
    return true;
}

const char* state_text(State state) {
    switch (state) {
    case State::Stopped:
        return "Stopped";
    case State::StartPending:
        return "Start pending";
    case State::StopPending:
        return "Stop pending";
    case State::Running:
        return "Running";
    case State::ContinuePending:
        return "Continue pending";
    case State::PausePending:
        return "Pause pending";
    case State::Paused:
        return "Paused";
    }
    return "Unknown";
}

} // namespace

bool SendNotify(const std::string& socket_name, std::string_view message) {
    sockaddr_un addr;
    socklen_t len;
    if (!notify_address(socket_name, addr, len)) {
        errno = EINVAL;
        return false;
    }
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ssize_t sent = sendto(fd, message.data(), message.size(), MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&addr), len);
    // close may overwrite errno, and the caller is to see the error of sendto.
    int err = errno;
    close(fd);
    errno = err;
    return sent == static_cast<ssize_t>(message.size());
}

std::string NotifyMessage(State state, uint32_t exit_code, pid_t pid) {
    char text[128];
    int main_pid = static_cast<int>(pid);
    switch (state) {
    case State::Running:
        std::snprintf(text, sizeof text, "READY=1\nSTATUS=%s\nMAINPID=%d", state_text(state),
                      main_pid);
        break;
    case State::StartPending:
        std::snprintf(text, sizeof text, "STATUS=%s\nMAINPID=%d", state_text(state), main_pid);
        break;
    case State::StopPending:
        std::snprintf(text, sizeof text, "STOPPING=1\nSTATUS=%s", state_text(state));
        break;
    case State::Stopped:
        std::snprintf(text, sizeof text, "STATUS=%s, exit code %u", state_text(state), exit_code);
        break;
    // Pause pending, paused and continue pending send only the status text; READY=1 goes out again
    // once running is reported.
    default:
        std::snprintf(text, sizeof text, "STATUS=%s", state_text(state));
        break;
    }
    return text;
}

} // namespace plxsvc::detail
