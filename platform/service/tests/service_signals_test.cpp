// The stand-in service as a real process driven by real signals: what it
// tells the service manager and its status file, how it pauses, stops and
// ends, and that one run directory holds one instance.
#include <atomic>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "standin_process.h"

using namespace std::chrono_literals;
using plxsvc::State;
using plxsvc::Status;

namespace {

// The service manager's end of the notification protocol.
class NotifyReceiver {
public:
    // The constructor cannot return a failure, so it keeps the outcome in bound_, which the test
    // checks before it spawns a service.
    explicit NotifyReceiver(const std::string& name) : name_(name) {
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, name.data(), name.size());
        // A leading @ stands for the zero byte that marks a Linux abstract socket name, so it is
        // replaced after the copy.
        if (name[0] == '@')
            addr.sun_path[0] = '\0';
        // The length covers just the bytes of the name. In an abstract name each counted byte
        // matters, so counting the zeros behind it would bind a different address.
        socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        int on = 1;
        // Credentials are switched on before the bind, so even the first message that can arrive
        // carries its sender's pid.
        bound_ = fd_ >= 0 && setsockopt(fd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0 &&
                 bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0;
    }
    ~NotifyReceiver() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool bound() const { return bound_; }

    // The next message and the pid the kernel vouches sent it.
    std::optional<std::string> next(pid_t& sender) {
        pollfd p{fd_, POLLIN, 0};
        // After five seconds without a message the result is empty. It equals no expected text, so
        // the test fails instead of hanging.
        if (poll(&p, 1, 5000) != 1)
            return std::nullopt;
        char data[512];
        // The buffer holds one credentials record and is aligned for the header that the macros
        // read from it.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec iov{data, sizeof data};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n = recvmsg(fd_, &msg, 0);
        if (n < 0)
            return std::nullopt;
        // The sender stays 0 when no credentials came along, and the comparison with the service's
        // pid then fails.
        sender = 0;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred cred;
                // Copied out because the data behind a control header need not be aligned for the
                // struct.
                std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
                sender = cred.pid;
            }
        // A datagram socket keeps message borders, so one call returns one whole state message.
        return std::string(data, static_cast<size_t>(n));
    }

private:
    std::string name_;
    int fd_ = -1;
    bool bound_ = false;
};

std::string abstract_name() {
    // The pid keeps names apart between test processes running at once, and the serial does so
    // within one process.
    static std::atomic<int> serial{0};
    return "@plxtest-notify-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
}

} // namespace

TEST(ServiceProcess, TellsTheServiceManagerEachState) {
    plxtest::StackEnv env;
    // Both kinds of socket address are tried: a path in the file system and an abstract name.
    for (const std::string& name : {env.file("notify"), abstract_name()}) {
        SCOPED_TRACE(name);
        NotifyReceiver receiver(name);
        ASSERT_TRUE(receiver.bound());
        pid_t pid = svctest::spawn_standin({"NOTIFY_SOCKET=" + name});
        ASSERT_GT(pid, 0);
        std::string main_pid = "MAINPID=" + std::to_string(pid);
        const std::string before_stop[] = {"STATUS=Start pending\n" + main_pid,
                                           "READY=1\nSTATUS=Running\n" + main_pid};
        const std::string after_stop[] = {"STOPPING=1\nSTATUS=Stop pending",
                                          "STATUS=Stopped, exit code 0"};
        // Messages are read in the order sent, so a state that was skipped, repeated or swapped
        // shows up as a wrong text.
        pid_t sender = 0;
        for (const std::string& expected : before_stop) {
            EXPECT_EQ(receiver.next(sender), expected);
            EXPECT_EQ(sender, pid);
        }
        // The stop is sent only after the running message was read, so the messages before and
        // after it cannot mix.
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        for (const std::string& expected : after_stop) {
            EXPECT_EQ(receiver.next(sender), expected);
            EXPECT_EQ(sender, pid);
        }
        EXPECT_EQ(svctest::wait_exit(pid), 0);
    }
}

TEST(ServiceProcess, StatusFileFollowsEachState) {
    plxtest::StackEnv env;
    // The two delays hold the pending states for half a second each, long enough for polling the
    // status file to see them.
    pid_t pid = svctest::spawn_standin(
        {"STANDIN_START_DELAY_MS=500", "STANDIN_STOP_DELAY_MS=500", "STANDIN_EXIT=1359"});
    ASSERT_GT(pid, 0);
    struct Step {
        int signo; // sent before the state is awaited; 0 sends nothing
        State state;
        uint32_t exit_code;
        uint32_t wait_hint;
    };
    const Step steps[] = {
        {0, State::StartPending, 0, 3000},      {0, State::Running, 0, 0},
        {SIGUSR1, State::Paused, 0, 0},         {SIGUSR2, State::Running, 0, 0},
        {SIGTERM, State::StopPending, 0, 3000}, {0, State::Stopped, 1359, 0},
    };
    // Each state is awaited before the next signal goes out. Sent too early, a SIGUSR2 would find
    // the service still running and be dropped, and the paused step would never be left.
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.state));
        if (step.signo != 0) {
            ASSERT_EQ(kill(pid, step.signo), 0);
        }
        Status seen;
        ASSERT_TRUE(svctest::wait_state(env.rundir(), step.state, &seen));
        EXPECT_EQ(seen.exit_code, step.exit_code);
        EXPECT_EQ(seen.wait_hint, step.wait_hint);
        EXPECT_EQ(seen.pid, pid);
    }
    // Exit code 1359 appears unchanged in the status file, while the process ends with the small
    // status that it maps to.
    EXPECT_EQ(svctest::wait_exit(pid), plxsvc::kStatusFatalProtocol);
}

TEST(ServiceProcess, WorkerHoldsWhilePausedAndAStopEndsIt) {
    plxtest::StackEnv env;
    pid_t pid = svctest::spawn_standin();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(svctest::wait_state(env.rundir(), State::Running));
    // Waiting for the first round makes sure that there is a working worker to pause.
    ASSERT_TRUE(plxtest::wait_until([&] { return svctest::worker_rounds(env.rundir()) > 0; }));
    ASSERT_EQ(kill(pid, SIGUSR1), 0);
    ASSERT_TRUE(svctest::wait_state(env.rundir(), State::Paused));
    unsigned long at_pause = svctest::worker_rounds(env.rundir());
    // The worker may finish the round it was in, then holds.
    std::this_thread::sleep_for(100ms);
    // A worker that kept going would count up to about 20 rounds in 100 ms at 5 ms each, so one
    // more at most shows that it held.
    EXPECT_LE(svctest::worker_rounds(env.rundir()), at_pause + 1);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    // The stop comes while the worker waits at the gate, so a clean exit shows that the wait was
    // released.
    EXPECT_EQ(svctest::wait_exit(pid), 0);
    Status last;
    ASSERT_TRUE(svctest::read_status(env.rundir(), last));
    EXPECT_EQ(last.state, State::Stopped);
    EXPECT_EQ(last.exit_code, 0u);
}

TEST(ServiceProcess, StopDuringStartPendingEndsTheService) {
    plxtest::StackEnv env;
    pid_t pid = svctest::spawn_standin({"STANDIN_START_DELAY_MS=300"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(svctest::wait_state(env.rundir(), State::StartPending));
    // The signal arrives during the 300 ms start delay. It is kept until the service reports
    // running and then ends it, so the exit status is 0 and not that of a process killed by
    // SIGTERM.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(svctest::wait_exit(pid), 0);
    EXPECT_TRUE(svctest::wait_state(env.rundir(), State::Stopped));
}

TEST(ServiceProcess, ExitCodesBecomeTheirProcessExitStatus) {
    struct Case {
        const char* setting;
        bool runs;
        uint32_t exit_code;
        int status;
    };
    // A code without a status of its own, such as 87, becomes 1. The STANDIN_FAIL rows never reach
    // running and end by themselves, so they are sent no signal.
    const Case cases[] = {
        {"STANDIN_EXIT=0", true, 0, 0},         {"STANDIN_EXIT=1450", true, 1450, 10},
        {"STANDIN_EXIT=1359", true, 1359, 12},  {"STANDIN_EXIT=87", true, 87, 1},
        {"STANDIN_FAIL=1150", false, 1150, 11}, {"STANDIN_FAIL=1450", false, 1450, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        plxtest::StackEnv env;
        pid_t pid = svctest::spawn_standin({c.setting});
        ASSERT_GT(pid, 0);
        if (c.runs) {
            ASSERT_TRUE(svctest::wait_state(env.rundir(), State::Running));
            ASSERT_EQ(kill(pid, SIGTERM), 0);
        }
        EXPECT_EQ(svctest::wait_exit(pid), c.status);
        Status last;
        // The file outlives the process, so the last report can be read after the exit and holds
        // the full code, not the process status.
        ASSERT_TRUE(svctest::read_status(env.rundir(), last));
        EXPECT_EQ(last.state, State::Stopped);
        EXPECT_EQ(last.exit_code, c.exit_code);
    }
}

TEST(ServiceProcess, ARunDirectoryHoldsOneInstance) {
    plxtest::StackEnv env;
    pid_t first = svctest::spawn_standin();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(svctest::wait_state(env.rundir(), State::Running));
    pid_t second = svctest::spawn_standin();
    ASSERT_GT(second, 0);
    // The second instance cannot open the runtime while the first holds the directory, so it ends
    // with this status before it reports any state.
    EXPECT_EQ(svctest::wait_exit(second), plxsvc::kStatusNoSystemResources);
    Status now;
    ASSERT_TRUE(svctest::read_status(env.rundir(), now));
    EXPECT_EQ(now.state, State::Running);
    // The file must still name the first instance, or the tools would lose track of the service
    // that runs.
    EXPECT_EQ(now.pid, first);
    ASSERT_EQ(kill(first, SIGTERM), 0);
    EXPECT_EQ(svctest::wait_exit(first), 0);
}
