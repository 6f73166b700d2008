// Descriptor exhaustion from outside a process: its open descriptors, a
// lower limit set on it while it runs, and idle connections to a local socket
// that hold the descriptors it accepts.
#pragma once

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace plxtest {

// A connection to the local socket at path; -1 when it failed.
inline int connect_local(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once the other end has closed the connection.
inline bool closed_by_peer(int fd) {
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

inline int open_descriptors(pid_t pid) {
    const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

// Sets the running process's limit (the soft one, so that it can be raised
// again) to spare more descriptors than it holds.
inline bool leave_descriptors(pid_t pid, int spare) {
    rlimit limit{};
    if (::prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) != 0)
        return false;
    limit.rlim_cur = static_cast<rlim_t>(open_descriptors(pid) + spare);
    return ::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) == 0;
}

// Connections that send nothing, closed when the object goes.
class IdleClients {
public:
    IdleClients(const std::string& path, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = connect_local(path);
            if (fd >= 0)
                fds_.push_back(fd);
        }
    }
    ~IdleClients() { Close(); }
    IdleClients(const IdleClients&) = delete;
    IdleClients& operator=(const IdleClients&) = delete;

    size_t size() const { return fds_.size(); }
    int operator[](size_t i) const { return fds_[i]; }
    void Close() {
        for (int fd : fds_)
            ::close(fd);
        fds_.clear();
    }

private:
    std::vector<int> fds_;
};

} // namespace plxtest
