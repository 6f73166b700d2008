// A program the desktop tests start as a user does: a process of its own,
// in a folder of its choice, its standard output and error kept in files.
// The process is ended when the object goes, whatever the test's outcome.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace desktop {

struct Launch {
    std::vector<std::string> argv;    // argv[0] a path, or a name looked up in PATH
    std::string folder;               // the working folder; empty: the test's own
    std::string out, err;             // files for standard output and error
    std::vector<std::string> environ; // NAME=VALUE added, or NAME alone to remove it
    int passFd = -1;                  // a descriptor the child keeps, as 3
};

class Process {
public:
    explicit Process(const Launch& launch);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool Running();
    bool Signal(int signo) const;
    // The exit code; -1 when it did not end within the limit, -(128 + n)
    // when signal n ended it.
    int WaitExit(std::chrono::milliseconds limit);
    // Sends SIGTERM, then SIGKILL once the limit has passed; reaps it.
    void Stop(std::chrono::milliseconds limit = std::chrono::seconds(5));
    const std::string& Out() const { return out_; }
    const std::string& Err() const { return err_; }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string out_, err_;
};

} // namespace desktop
