// A program a test starts as a process of its own, killed when the test ends
// while it still runs, and waited for with a bounded wait.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plx_testenv.h"

extern char** environ;

namespace plxtest {

// Starts argv[0] with the test's environment, its standard error appended to
// err_file when one is given; -1 when it could not be started. The child is
// killed when the thread that started it ends, so that a test that crashes
// leaves no service running behind it.
inline pid_t spawn_tied(std::vector<std::string> argv, const std::string& err_file = "") {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const int err = err_file.empty()
                        ? -1
                        : open(err_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        if (err >= 0)
            dup2(err, STDERR_FILENO);
        execve(args[0], args.data(), environ);
        _exit(127);
    }
    if (err >= 0)
        close(err);
    return pid;
}

class ChildProcess {
public:
    // argv[0] is the program's path; the child inherits the test's environment.
    explicit ChildProcess(std::vector<std::string> argv) : pid_(spawn_tied(std::move(argv))) {}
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

// The process's resident memory in KiB, from /proc; 0 when unknown.
inline long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

} // namespace plxtest
