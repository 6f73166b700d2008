/*
 * Sends one click record over a Unix stream socket and turns the outcome into an exit code.
 * LaunchConsole calls SendTrayClick, which opens a Connection, writes the whole record and only
 * then waits for the answer. A failure before the connection stands gives NoConsole and the box; a
 * later one gives NotConfirmed and a line on standard error.
 */
#include "ConsoleLauncher.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "LauncherSocket.h"

namespace drvconsole {
namespace {

constexpr size_t kAnswerSize = 4;

// A connected stream socket closed on scope exit.
class Connection {
public:
    explicit Connection(const std::string& path) {
        sockaddr_un address{};
        // The terminating null must fit as well, so a path as long as sun_path is refused; fd_
        // stays -1 and the caller reports NoConsole.
        if (path.size() >= sizeof address.sun_path)
            return;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A failed connect resets fd_ to -1 after closing, so connected() is false and the
        // destructor does not close the descriptor again.
        if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Connection() {
        if (fd_ >= 0)
            close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Shifting makes the byte order independent of the host: 0x4C8 is stored as C8 04 00 00.
void PutLe32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::array<uint8_t, kLauncherRecordSize> TrayClickRecord() {
    std::array<uint8_t, kLauncherRecordSize> record{};
    PutLe32(record.data(), kDmqTrayMessage);
    PutLe32(record.data() + 4, 0);
    PutLe32(record.data() + 8, kTrayLeftButtonUp);
    return record;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE, which by default ends the process.
        const ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Reads the console's four-octet answer within the wait; false when the
// console closed the connection first or the wait ran out.
bool ReadAnswer(int fd, std::chrono::milliseconds wait, std::array<uint8_t, kAnswerSize>& answer) {
    // Fixed once, so partial reads and interrupted polls do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    size_t got = 0;
    while (got < answer.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Stopping at zero also keeps a negative timeout from poll, which would then wait without
        // limit.
        if (left.count() <= 0)
            return false;
        pollfd watch{fd, POLLIN, 0};
        const int ready = poll(&watch, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // The answer may come in pieces: after two of the four bytes, the next read starts at
        // offset 2 and asks for 2.
        const ssize_t n = recv(fd, answer.data() + got, answer.size() - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

LaunchResult SendTrayClick(const std::string& socketPath, std::chrono::milliseconds answerWait) {
    Connection console(socketPath);
    if (!console.connected())
        return LaunchResult::NoConsole;
    const auto record = TrayClickRecord();
    std::array<uint8_t, kAnswerSize> answer{};
    if (!WriteAll(console.fd(), record.data(), record.size()) ||
        !ReadAnswer(console.fd(), answerWait, answer))
        return LaunchResult::NotConfirmed;
    const uint32_t word = static_cast<uint32_t>(answer[0]) | static_cast<uint32_t>(answer[1]) << 8 |
                          static_cast<uint32_t>(answer[2]) << 16 |
                          static_cast<uint32_t>(answer[3]) << 24;
    // A complete answer with a different value is not a delivery: 1, 0, 0, 0 gives the word 1.
    return word == kLauncherAnswer ? LaunchResult::Delivered : LaunchResult::NotConfirmed;
}

int LaunchConsole(const std::string& socketPath, std::chrono::milliseconds answerWait,
                  plxprompt::MessageBox& box) {
    switch (SendTrayClick(socketPath, answerWait)) {
    case LaunchResult::Delivered:
        return 0;
    case LaunchResult::NoConsole:
        box.Ask(kNoConsoleText, kNoConsoleCaption, plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
        return 1;
    case LaunchResult::NotConfirmed:
        std::fprintf(stderr, "drvconsole: the console did not confirm the request\n");
        return 1;
    }
    return 1;
}

} // namespace drvconsole
