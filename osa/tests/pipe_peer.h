// What the pipe tests share with their peer program: the octets every test
// frame carries, and the peer started as a process of its own.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "osa.h"
#include "plx_testenv.h"

namespace pipetest {

// Octet i of a test frame of `size` data octets.
inline uint8_t pattern(uint32_t size, uint32_t i) {
    return static_cast<uint8_t>(i * 31 + size);
}

// A pipe buffer holding the test frame of `size` octets.
inline void* make_frame(uint32_t size) {
    void* buf = OSAAllocPipeBuf(size);
    if (buf == nullptr)
        return nullptr;
    auto* data = static_cast<uint8_t*>(buf);
    for (uint32_t i = 0; i < size; ++i)
        data[i] = pattern(size, i);
    OSASetDataSize(buf, size);
    return buf;
}

// The buffer holds exactly the test frame of `size` octets.
inline bool holds_frame(void* buf, uint32_t size) {
    if (buf == nullptr || OSAGetDataSize(buf) != size)
        return false;
    auto* data = static_cast<uint8_t*>(buf);
    for (uint32_t i = 0; i < size; ++i)
        if (data[i] != pattern(size, i))
            return false;
    return true;
}

// The peer program (osa_pipe_peer) with the given arguments; killed when the
// test ends while it still runs. It inherits the test's run directory.
class Peer {
public:
    explicit Peer(std::vector<std::string> args) {
        std::string path = (plxtest::build_dir() / "tests" / "osa_pipe_peer").string();
        args.insert(args.begin(), path);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
    }
    ~Peer() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool started() const { return pid_ > 0; }
    void kill() { ::kill(pid_, SIGKILL); }

    // The exit code; -1 when it did not end in time or was killed.
    int wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        int status = 0;
        if (!plxtest::wait_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit))
            return -1;
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

} // namespace pipetest
