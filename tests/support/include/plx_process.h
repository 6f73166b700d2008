// A program a test starts as a process of its own, killed when the test ends
// while it still runs, and waited for with a bounded wait.
#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "plx_testenv.h"

extern char** environ;

namespace plxtest {

class ChildProcess {
public:
    // argv[0] is the program's path; the child inherits the test's environment.
    explicit ChildProcess(std::vector<std::string> argv) {
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0)
            pid_ = -1;
    }
    ~ChildProcess() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void kill() { ::kill(pid_, SIGKILL); }

    // The exit code; -1 when it did not end in time or a signal ended it.
    int wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        int status = 0;
        if (!wait_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit))
            return -1;
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

} // namespace plxtest
