// The console launcher's side of the socket "dmq-console": one connection
// that sends bytes and reads what comes back until the console closes it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

const std::vector<uint8_t> kLauncherRecordBytes{0xC8, 4, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0};

struct LauncherExchange {
    bool connected = false;
    std::vector<uint8_t> answer;
};

// Each read waits at most waitSeconds.
inline LauncherExchange ExchangeWithConsole(const std::string& path,
                                            const std::vector<uint8_t>& bytes, int waitSeconds) {
    LauncherExchange exchange;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    timeval limit{waitSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        exchange.connected = true;
        if (write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
            uint8_t buffer[16];
            for (int reads = 0; reads < 16; ++reads) {
                ssize_t got = read(fd, buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                exchange.answer.insert(exchange.answer.end(), buffer, buffer + got);
            }
        }
    }
    close(fd);
    return exchange;
}
