// Short commands a tool waits for, bounded in time.
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "spawn.h"

// Runs a program with its three standard streams on /dev/null and turns its end into one number.
// RunCommand spawns it with the caller's environment, then reap polls for its end and kills it
// once the limit has passed.
extern char** environ;

namespace plxsvc::detail {

namespace {

constexpr std::chrono::milliseconds kPoll{5};

int exit_status(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

// Waits for the child until the limit; kills and reaps it when it is late.
int reap(pid_t pid, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return exit_status(status);
        if (done < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(kPoll);
    }
    // The child has not been reaped, so its pid cannot belong to another process yet. SIGKILL
    // cannot be caught or ignored, so the blocking wait below needs no cooperation from the child.
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
}

} // namespace

int RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/')
        return -1;
    // The pointers borrow the strings of argv, which outlive the spawn; the array has to end in a
    // null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? reap(pid, limit) : -1;
}

} // namespace plxsvc::detail
