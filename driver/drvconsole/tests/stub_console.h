// A stand-in for the console's socket: it accepts connections one by one,
// keeps every byte each one sent, and answers each with the four octets it
// was given (none: it closes without answering).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

class StubConsole {
public:
    StubConsole(const std::string& path, std::vector<uint8_t> answer) : answer_(std::move(answer)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 4);
        thread_ = std::thread([this] { Serve(); });
    }
    ~StubConsole() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }

    // The bytes of each connection so far, in order.
    std::vector<std::vector<uint8_t>> Received() {
        std::lock_guard guard(lock_);
        return received_;
    }

private:
    // Each poll waits at most 100 ms, so the stop flag is seen in time.
    void Serve() {
        while (!stop_) {
            pollfd watch{fd_, POLLIN, 0};
            if (poll(&watch, 1, 100) <= 0)
                continue;
            int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            std::vector<uint8_t> bytes = ReadRecord(connection);
            {
                std::lock_guard guard(lock_);
                received_.push_back(bytes);
            }
            if (!answer_.empty())
                send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            close(connection);
        }
    }
    // Reads until 12 octets came, the peer closed, or two seconds passed;
    // then whatever else arrives within 100 ms, so that a second record shows.
    static std::vector<uint8_t> ReadRecord(int connection) {
        std::vector<uint8_t> bytes;
        for (int round = 0; round < 20; ++round) {
            pollfd watch{connection, POLLIN, 0};
            if (poll(&watch, 1, 100) <= 0) {
                if (bytes.size() >= 12)
                    break;
                continue;
            }
            uint8_t chunk[64];
            const ssize_t n = recv(connection, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        return bytes;
    }

    std::vector<uint8_t> answer_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::vector<uint8_t>> received_;
};
