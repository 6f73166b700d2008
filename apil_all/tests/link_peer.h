// What the link tests share with their scripted service: the pipe name, the
// file the service writes what it received to, the addresses it registers and
// indicates with, and the process that runs it.
#pragma once

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "plx_testenv.h"
#include "tsml_pipelink.h"

namespace linktest {

constexpr char kPipeName[] = "plxlink";
constexpr char kReceivedFile[] = "peer.rx";
// Written once the pipe takes connections.
constexpr char kReadyFile[] = "peer.ready";
constexpr uint32_t kPortMaxApdu = 1476;
constexpr uint32_t kUserId = 3;
// The own address the service registers, and the peer of its indications.
constexpr NADDRESS kOwnAddress = {0x82, 0, 0, 6, {127, 0, 0, 1, 0xBA, 0xC0, 0}};
constexpr NADDRESS kPeerAddress = {0x82, 0, 0, 6, {127, 0, 0, 2, 0xBA, 0xC0, 0}};

inline std::string run_file(const std::string& name) {
    const char* dir = std::getenv("PELORIX_RUNDIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

// The scripted service waits for such a file before its next step.
inline void go(const std::string& name) {
    std::ofstream(run_file(name)) << "go\n";
}

// A process of the test: killed when the test ends while it still runs.
class Process {
public:
    explicit Process(std::vector<std::string> argv) {
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0)
            pid_ = -1;
    }
    ~Process() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    void kill() { ::kill(pid_, SIGKILL); }

    // The exit code; -1 when it did not end in time or a signal ended it.
    int wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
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

} // namespace linktest
