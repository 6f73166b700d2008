// The stand-in service as a child process of a test, and what the tests
// read of a service: its status file and its worker's round count.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "plx_service.h"
#include "plx_testenv.h"

extern char** environ;

namespace svctest {

inline std::string standin_path() {
    return (plxtest::build_dir() / "tests" / "service_standin").string();
}

// Starts the stand-in with this process's environment and the extra
// "NAME=value" entries.
inline pid_t spawn_standin(const std::vector<std::string>& extra_env = {}) {
    std::vector<std::string> env(extra_env);
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = standin_path();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    return pid;
}

// The child's exit status, -1 when it did not end in time (it is killed).
inline int wait_exit(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    int status = 0;
    bool ended = plxtest::wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool read_status(const std::string& rundir, plxsvc::Status& status) {
    std::ifstream in(plxsvc::StatusFilePath(rundir));
    std::stringstream text;
    text << in.rdbuf();
    return in.is_open() && plxsvc::ParseStatus(text.str(), status);
}

inline bool wait_state(const std::string& rundir, plxsvc::State state,
                       plxsvc::Status* seen = nullptr) {
    return plxtest::wait_until([&] {
        plxsvc::Status status;
        if (!read_status(rundir, status) || status.state != state)
            return false;
        if (seen != nullptr)
            *seen = status;
        return true;
    });
}

inline unsigned long worker_rounds(const std::string& rundir) {
    std::ifstream in(rundir + "/standin.count");
    unsigned long rounds = 0;
    in >> rounds;
    return rounds;
}

} // namespace svctest
