// The command socket of a running brxhost (--socket), as its operator
// drives it: one command a line, one answer line "OK ..." or "ERR ..." back.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace desktop {

class HostConnection {
public:
    explicit HostConnection(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path)
            return;
        path.copy(address.sun_path, path.size());
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~HostConnection() {
        if (fd_ >= 0)
            close(fd_);
    }
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;

    bool Connected() const { return fd_ >= 0; }

    // The command's answer line, without its line end; empty when none came
    // within the limit.
    std::string Ask(const std::string& command, std::chrono::milliseconds limit) {
        const std::string line = command + "\n";
        if (fd_ < 0 ||
            send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return "";
        std::string answer;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, kPollMs) != 1)
                continue;
            char c = 0;
            if (read(fd_, &c, 1) != 1)
                return answer;
            if (c == '\n')
                return answer;
            answer += c;
        }
        return "";
    }

private:
    static constexpr int kPollMs = 50;
    int fd_ = -1;
};

} // namespace desktop
