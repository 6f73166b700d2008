/*
 * Starts a program with fork and exec and follows it until it is reaped. Arguments, environment
 * and output files are prepared before the fork, so the child only sets up its descriptors, folder
 * and process group before exec. Running() collects the exit status without blocking, and
 * WaitExit() and Stop() build on it. Once reaped_ is set, no further wait or signal goes to the
 * pid, which the kernel may have given to another process.
 */
#include "desktop_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace desktop {
namespace {

constexpr int kPassedFd = 3;
constexpr int kExecFailed = 127;
constexpr auto kProcessPoll = std::chrono::milliseconds(10);

// The test's environment with the launch's changes.
std::vector<std::string> EnvironmentOf(const Launch& launch) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry)
        result.emplace_back(*entry);
    for (const std::string& change : launch.environ) {
        // Without a '=' the whole entry is the name: "WAYLAND_DISPLAY" just removes that variable,
        // while "HOME=/x" removes the old HOME and then adds the new one.
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(result, [&](const std::string& kept) {
            return kept.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (change.find('=') != std::string::npos)
            result.push_back(change);
    }
    return result;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

int OpenOutput(const std::string& file) {
    return file.empty() ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                        : open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

} // namespace

Process::Process(const Launch& launch) : out_(launch.out), err_(launch.err) {
    std::vector<std::string> args = launch.argv;
    std::vector<std::string> env = EnvironmentOf(launch);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = OpenOutput(launch.out);
    const int err = OpenOutput(launch.err);
    // Taken before the fork: if the test dies before prctl takes effect, the child sees a
    // different parent and exits.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec. The child dies
        // with the test, so that nothing outlives a crashed test.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(kExecFailed);
        if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0)
            _exit(kExecFailed);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // This comes after the three standard descriptors, because in, out or err may itself be
        // number 3 and would be overwritten.
        if (launch.passFd >= 0)
            dup2(launch.passFd, kPassedFd);
        setpgid(0, 0);
        execvpe(argp[0], argp.data(), envp.data());
        _exit(kExecFailed);
    }
    for (int fd : {in, out, err})
        if (fd >= 0)
            close(fd);
}

Process::~Process() {
    Stop(std::chrono::milliseconds(0));
}

bool Process::Running() {
    if (pid_ <= 0 || reaped_)
        return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
        return false;
    }
    return true;
}

bool Process::Signal(int signo) const {
    return pid_ > 0 && !reaped_ && kill(pid_, signo) == 0;
}

int Process::WaitExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Running()) {
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(kProcessPoll);
    }
    if (pid_ <= 0)
        return -1;
    // A normal exit gives 0 to 255 and SIGKILL (9) gives -137, so neither can be mistaken for the
    // -1 of a timeout.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -(128 + WTERMSIG(status_));
}

void Process::Stop(std::chrono::milliseconds limit) {
    if (!Running())
        return;
    Signal(SIGTERM);
    if (WaitExit(limit) != -1 || !Running())
        return;
    // The whole group: a program's own children go with it.
    kill(-pid_, SIGKILL);
    // The child may not have reached setpgid yet; then its group does not exist and only this
    // direct signal ends it.
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    reaped_ = true;
}

} // namespace desktop
