#include "command_source.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Longest command line; a longer one ends the connection.
constexpr size_t kMaxLine = 65536;

bool send_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Answers the lines of one connection; true when a command said stop.
bool serve(int fd, const CommandHandler& handle) {
    std::string pending;
    char chunk[4096];
    for (;;) {
        size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            bool stop = false;
            std::string answer = handle(pending.substr(0, eol), &stop);
            pending.erase(0, eol + 1);
            if ((!answer.empty() && !send_all(fd, answer + "\n")) || stop)
                return stop;
        }
        if (pending.size() > kMaxLine) {
            send_all(fd, "ERR 2 line too long\n");
            return false;
        }
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        pending.append(chunk, static_cast<size_t>(n));
    }
}

} // namespace

bool run_script(const std::string& script, const std::string& reply, const CommandHandler& handle,
                std::string* error) {
    std::ifstream file;
    if (!script.empty()) {
        file.open(script);
        if (!file) {
            *error = "cannot read the script " + script;
            return false;
        }
    }
    std::ofstream replies;
    if (!reply.empty()) {
        replies.open(reply, std::ios::trunc);
        if (!replies) {
            *error = "cannot write the replies to " + reply;
            return false;
        }
    }
    std::istream& in = script.empty() ? std::cin : file;
    std::ostream& out = reply.empty() ? std::cout : replies;
    bool stop = false;
    for (std::string line; !stop && std::getline(in, line);) {
        std::string answer = handle(line, &stop);
        if (!answer.empty())
            out << answer << std::endl;
    }
    return true;
}

bool run_socket(const std::string& path, const CommandHandler& handle, std::string* error) {
    sockaddr_un addr{};
    // The socket is bound and listening under a temporary name and only then
    // renamed into place, so that whoever sees the path can connect at once.
    std::string pending = path + ".new";
    if (pending.size() >= sizeof addr.sun_path) {
        *error = "socket path too long: " + path;
        return false;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    addr.sun_family = AF_UNIX;
    pending.copy(addr.sun_path, pending.size());
    ::unlink(pending.c_str());
    // Only the host's own user may drive it: the socket is created without
    // group and other access and set to 0600 before anyone may connect.
    mode_t old = ::umask(0177);
    bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(old);
    if (!bound || ::chmod(pending.c_str(), 0600) != 0 || ::listen(fd, 4) != 0 ||
        ::rename(pending.c_str(), path.c_str()) != 0) {
        *error = "cannot listen on " + path;
        if (fd >= 0)
            ::close(fd);
        ::unlink(pending.c_str());
        return false;
    }
    bool stop = false;
    while (!stop) {
        int conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0)
            break;
        stop = serve(conn, handle);
        ::close(conn);
    }
    ::close(fd);
    ::unlink(path.c_str());
    return true;
}
