// The detached start: fork twice so the service is reparented and never left
// a zombie of the tool, and report through a close-on-exec pipe whether the
// program was executed. Between fork and exec only async-signal-safe calls.
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "spawn.h"

// Starts a program that outlives its caller. SpawnDetached prepares arguments, environment and
// descriptors, and fork_detached forks a middle process that opens a new session, forks again and
// exits. The grandchild resets what it inherited and executes the program. Both write records to
// one pipe, and the caller reads it to the end to learn the pid or the failure.
extern char** environ;

namespace plxsvc::detail {

namespace {

struct SpawnRecord {
    pid_t pid;
    int error;
};

// Filled before the first fork, because allocating memory is not async-signal-safe. The pointers
// borrow the path copy in SpawnDetached and the caller's environ, so both must stay unchanged
// until the forks are done.
struct SpawnPlan {
    std::vector<char*> argv;
    std::vector<char*> envp;
    int stdin_fd = -1;
    int log_fd = -1;
    int report_fd = -1;
};

// The environment without NOTIFY_SOCKET: notifications of the tool's own
// service manager are not the started program's to send.
std::vector<char*> service_environment() {
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "NOTIFY_SOCKET=", 14) != 0)
            envp.push_back(*e);
    envp.push_back(nullptr);
    return envp;
}

void report(int fd, pid_t pid, int error) {
    SpawnRecord record{pid, error};
    // A record is far smaller than PIPE_BUF, so the write is atomic and the records of the two
    // processes cannot mix.
    ssize_t n = write(fd, &record, sizeof record);
    (void)n;
}

[[noreturn]] void exec_service(const SpawnPlan& plan) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored signals, like the blocked mask above, survive an exec; without the reset the program
    // would inherit them from the tool.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            sigaction(sig, &dfl, nullptr);
    if (dup2(plan.stdin_fd, 0) < 0 || dup2(plan.log_fd, 1) < 0 || dup2(plan.log_fd, 2) < 0 ||
        chdir("/") != 0) {
        report(plan.report_fd, 0, errno);
        _exit(127);
    }
    // dup2 clears close-on-exec on its copy but does nothing when both numbers are equal. If the
    // tool ran with descriptor 0 closed, stdin_fd is 0 itself and would vanish at the exec.
    for (int fd = 0; fd < 3; ++fd)
        fcntl(fd, F_SETFD, 0);
    // Marks the descriptors instead of closing them, so the report pipe still works when execve
    // fails. When it succeeds, the pipe closes and the caller's read ends.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execve(plan.argv[0], plan.argv.data(), plan.envp.data());
    report(plan.report_fd, 0, errno);
    _exit(127);
}

[[noreturn]] void detach(const SpawnPlan& plan) {
    setsid();
    pid_t pid = fork();
    if (pid == 0)
        exec_service(plan);
    report(plan.report_fd, pid, pid < 0 ? errno : 0);
    _exit(0);
}

// The middle process's record gives the pid; a second record means the
// program was not executed.
bool read_outcome(int fd, pid_t& pid) {
    SpawnRecord records[2] = {};
    size_t used = 0;
    while (used < sizeof records) {
        ssize_t n = read(fd, reinterpret_cast<char*>(records) + used, sizeof records - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += static_cast<size_t>(n);
    }
    // Success is exactly one record, read up to the end of the pipe. With 8-octet records, 8 means
    // executed, 16 means the exec failed, and 0 means nobody reported.
    if (used == sizeof records[0] && records[0].error == 0 && records[0].pid > 0) {
        pid = records[0].pid;
        return true;
    }
    int err = used == sizeof records ? records[1].error : records[0].error;
    errno = err != 0 ? err : ECHILD;
    return false;
}

int open_log(const std::string& log_file) {
    if (log_file.empty())
        return open("/dev/null", O_WRONLY | O_CLOEXEC);
    return open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0640);
}

bool fork_detached(SpawnPlan& plan, pid_t& pid) {
    int report_pipe[2];
    if (pipe2(report_pipe, O_CLOEXEC) != 0)
        return false;
    plan.report_fd = report_pipe[1];
    pid_t middle = fork();
    if (middle == 0)
        detach(plan);
    // While the caller held a write end itself, its read would never see the end of the pipe.
    close(report_pipe[1]);
    bool ok = middle > 0 && read_outcome(report_pipe[0], pid);
    int err = errno;
    close(report_pipe[0]);
    if (middle > 0)
        while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
    errno = err;
    return ok;
}

} // namespace

bool SpawnDetached(const std::string& program, const std::string& log_file, pid_t& pid) {
    if (program.empty() || program[0] != '/') {
        errno = EINVAL;
        return false;
    }
    std::string path = program;
    SpawnPlan plan;
    plan.argv = {path.data(), nullptr};
    plan.envp = service_environment();
    plan.stdin_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    plan.log_fd = open_log(log_file);
    bool ok = plan.stdin_fd >= 0 && plan.log_fd >= 0 && fork_detached(plan, pid);
    int err = errno;
    if (plan.stdin_fd >= 0)
        close(plan.stdin_fd);
    if (plan.log_fd >= 0)
        close(plan.log_fd);
    errno = err;
    return ok;
}

} // namespace plxsvc::detail
