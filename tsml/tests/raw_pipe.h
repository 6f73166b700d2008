// A pipe-link client on a plain Unix socket, with bounded waits: for tests
// that must see that nothing comes, or that send what no library would.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tsmltest {

using Bytes = std::vector<uint8_t>;

class RawPipe {
public:
    explicit RawPipe(const std::string& socket_path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
        if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~RawPipe() {
        if (fd_ >= 0)
            close(fd_);
    }
    RawPipe(const RawPipe&) = delete;
    RawPipe& operator=(const RawPipe&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Sends the octets as they are (a frame's length included).
    bool send_raw(const Bytes& octets) {
        size_t done = 0;
        while (done < octets.size()) {
            ssize_t n = send(fd_, octets.data() + done, octets.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // One frame: the little-endian length, then the message.
    bool send_frame(const Bytes& msg) {
        uint32_t len = static_cast<uint32_t>(msg.size());
        Bytes frame(reinterpret_cast<const uint8_t*>(&len),
                    reinterpret_cast<const uint8_t*>(&len) + 4);
        frame.insert(frame.end(), msg.begin(), msg.end());
        return send_raw(frame);
    }

    // The next message; nullopt when none came within the limit or the
    // connection ended (closed() tells which).
    std::optional<Bytes> recv_frame(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        uint8_t head[4];
        if (!read_exact(head, 4, limit))
            return std::nullopt;
        uint32_t len;
        std::memcpy(&len, head, 4);
        Bytes msg(len);
        if (len != 0 && !read_exact(msg.data(), len, limit))
            return std::nullopt;
        return msg;
    }

    bool closed() const { return closed_; }

    // True when the service closed the connection within the limit (anything
    // it sent before is skipped).
    bool wait_closed(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        auto end = std::chrono::steady_clock::now() + limit;
        uint8_t sink[4096];
        while (!closed_) {
            if (!wait_readable(end))
                return false;
            ssize_t n = recv(fd_, sink, sizeof sink, 0);
            if (n <= 0)
                closed_ = true;
        }
        return true;
    }

private:
    bool wait_readable(std::chrono::steady_clock::time_point end) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return false;
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, static_cast<int>(left.count())) > 0;
    }

    bool read_exact(uint8_t* at, size_t count, std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        size_t done = 0;
        while (done < count) {
            if (!wait_readable(end))
                return false;
            ssize_t n = recv(fd_, at + done, count - done, 0);
            if (n <= 0) {
                closed_ = true;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

    int fd_ = -1;
    bool closed_ = false;
};

} // namespace tsmltest
