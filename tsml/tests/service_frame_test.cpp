// The service frame of the real program: its states in the status file and
// to the service manager, stop, pause and continue by signal, and the exit
// codes of a start that fails.
#include <filesystem>
#include <fstream>

#include <sys/prctl.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include "link_messages.h"
#include "service_process.h"

namespace {

using namespace std::chrono_literals;
using namespace tsmltest;
using plxsvc::State;

// Drives the real service through its life by signals and checks what it reports of itself at each
// step. A test writes the store, starts the process, sends SIGTERM, SIGUSR1 or SIGUSR2 and
// compares the status file, the exit status and, in one test, the datagrams sent to a notify
// socket. The fixture starts nothing itself; if a test stops early, the destructor of
// ServiceProcess kills what still runs. That object refers to env_, which is therefore declared
// before it.
class Frame : public ::testing::Test {
protected:
    void write(const Config& c) { c.write(env_.registry()); }

    void expect_stopped(uint32_t exit_code) {
        auto s = service_.status();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->state, State::Stopped);
        EXPECT_EQ(s->exit_code, exit_code);
    }

    plxtest::StackEnv env_;
    LoopbackPort port_;
    ServiceProcess service_{env_};
};

TEST_F(Frame, StopEndsTheServiceWithinItsWaitHint) {
    write(Config::standard(port_));
    ASSERT_TRUE(service_.start_running()) << service_.log();
    EXPECT_EQ(service_.status()->wait_hint, 0u);
    // A registered client stays connected across the stop, so the service has a live connection to
    // close and not just a listening socket to remove.
    RawPipe client(service_.pipe_path());
    ASSERT_TRUE(client.send_frame(bytes_of(register_request({kWhoIs}))));
    ASSERT_TRUE(client.recv_frame());
    ASSERT_TRUE(service_.signal(SIGTERM));
    EXPECT_EQ(service_.wait_exit(3000ms), 0) << service_.log();
    expect_stopped(0);
    EXPECT_TRUE(client.wait_closed());
    EXPECT_FALSE(std::filesystem::exists(service_.pipe_path()));
}

// While paused the worker takes no request; after continue it answers what
// waited; a stop while paused ends the service.
TEST_F(Frame, PauseContinueAndStopWhilePaused) {
    write(Config::standard(port_));
    ASSERT_TRUE(service_.start_running()) << service_.log();
    RawPipe client(service_.pipe_path());
    ASSERT_TRUE(client.send_frame(bytes_of(register_request({kWhoIs}))));
    ASSERT_TRUE(client.recv_frame());

    ASSERT_TRUE(service_.signal(SIGUSR1));
    ASSERT_TRUE(service_.wait_state(State::Paused));
    ASSERT_TRUE(client.send_frame(bytes_of(TSML_SHORT_MSG{HIGH_REQ_GET_DCC_VALUE, 0})));
    // 300 ms of silence show the pause. The same frame must be answered after SIGUSR2, which
    // proves that it waited in the connection and was not dropped.
    EXPECT_FALSE(client.recv_frame(300ms));
    ASSERT_TRUE(service_.signal(SIGUSR2));
    ASSERT_TRUE(service_.wait_state(State::Running));
    auto answer = client.recv_frame();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 6u);

    ASSERT_TRUE(service_.signal(SIGUSR1));
    ASSERT_TRUE(service_.wait_state(State::Paused));
    ASSERT_TRUE(service_.signal(SIGTERM));
    EXPECT_EQ(service_.wait_exit(3000ms), 0) << service_.log();
    expect_stopped(0);
}

// A start that fails ends the process with the status mapped from 1450.
TEST_F(Frame, StartFailuresEndWithNoResources) {
    struct Case {
        const char* what;
        Config config;
        // When true, an ordinary file occupies the pipe's path before the start.
        bool block_pipe_name = false;
    };
    std::vector<Case> cases;
    // This adds a second Num_Entries line after the standard 1 without dropping it, so the case
    // counts on the later line taking effect. The pool size below needs no drop, as the standard
    // configuration does not set it.
    cases.push_back({"no port", Config::standard(port_).dword("Nl\\Port_Table", "Num_Entries", 0)});
    cases.push_back({"no pipe name", Config::standard(port_).drop("Tsml", "ConnIPC")});
    cases.push_back({"pipe name outside the run directory",
                     Config::standard(port_)
                         .drop("Tsml", "ConnIPC")
                         .string("Tsml", "ConnIPC", "\\\\.\\pipe\\a/b")});
    cases.push_back({"pipe name taken by a file", Config::standard(port_), true});
    cases.push_back({"no PDUs", Config::standard(port_).dword("Tsml", "Pdu_Pool_Size", 0)});
    cases.push_back({"no slots", Config::standard(port_, 0)});
    for (const Case& c : cases) {
        // A new environment for each case keeps the status file and the blocked pipe name of one
        // case out of the next.
        plxtest::StackEnv env;
        c.config.write(env.registry());
        if (c.block_pipe_name)
            std::ofstream(env.rundir() + "/" + kPipeName) << "not a socket";
        ServiceProcess service(env);
        ASSERT_TRUE(service.start()) << c.what;
        // A process exit status holds only 8 bits, so 1450 would arrive as 170 (1450 - 5 * 256).
        // The exit status therefore carries a mapped value, and the full code is read from the
        // status file below.
        EXPECT_EQ(service.wait_exit(), plxsvc::kStatusNoSystemResources) << c.what;
        auto s = service.status();
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->state, State::Stopped) << c.what;
        EXPECT_EQ(s->exit_code, plxsvc::kErrorNoSystemResources) << c.what;
    }
}

// The service manager hears start pending, ready, stopping and stopped.
TEST_F(Frame, NotifiesTheServiceManager) {
    write(Config::standard(port_));
    std::string path = env_.file("notify");
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The structure was zeroed and the copy stops one byte short, so the path stays
    // null-terminated even if it is cut.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The variable needs to be set only while the child is created, since the child takes its
    // environment from this process. It is removed before the assertion, so that a failed start
    // does not leave it to later tests.
    setenv("NOTIFY_SOCKET", path.c_str(), 1);
    bool started = service_.start();
    unsetenv("NOTIFY_SOCKET");
    ASSERT_TRUE(started);
    std::string heard;
    auto listen_until = [&](const std::string& text) {
        return plxtest::wait_until([&] {
            char buf[256];
            ssize_t n;
            // Takes every datagram that is waiting; recv returns -1 once the queue is empty, which
            // ends the loop. The bar after each one keeps a text from matching across two
            // messages, and heard keeps them all, so STOPPING=1 is still found after the wait for
            // the stopped message.
            while ((n = recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0)
                heard.append(buf, static_cast<size_t>(n)).append("|");
            return heard.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(listen_until("READY=1")) << heard;
    ASSERT_TRUE(service_.signal(SIGTERM));
    EXPECT_TRUE(listen_until("STATUS=Stopped, exit code 0")) << heard;
    EXPECT_NE(heard.find("STOPPING=1"), std::string::npos) << heard;
    EXPECT_EQ(service_.wait_exit(), 0);
    close(fd);
}

// The name that marks a service of another version is left to such services.
TEST_F(Frame, CreatesNoVersionMarker) {
    write(Config::standard(port_));
    ASSERT_TRUE(service_.start_running()) << service_.log();
    for (const auto& entry : std::filesystem::directory_iterator(env_.rundir()))
        EXPECT_EQ(entry.path().filename().string().find("Semaphore"), std::string::npos)
            << entry.path();
    // The second process shares the store and run directory of the first. It must fail, and the
    // status file, which lies in that directory, must still say Running afterwards.
    ServiceProcess second(env_);
    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.wait_exit(), plxsvc::kStatusFailure);
    EXPECT_EQ(service_.status()->state, State::Running);
    ASSERT_TRUE(service_.signal(SIGTERM));
    EXPECT_EQ(service_.wait_exit(), 0);
}

// A test process that dies abnormally takes the service it started with it:
// no service is left running after a crashed test.
TEST_F(Frame, TheServiceEndsWithTheTestThatStartedIt) {
    write(Config::standard(port_));
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); // the orphaned service comes back here
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t starter = fork();
    if (starter == 0) {
        // The forked child uses an object of its own, so service_ in the parent holds no pid and
        // its destructor leaves this service alone.
        ServiceProcess service(env_);
        // A failed start is reported as -1, so the parent's read gets a whole pid either way and
        // the check after it tells the two apart.
        pid_t pid = service.start_running() ? service.pid() : -1;
        (void)!::write(report[1], &pid, sizeof pid);
        // SIGKILL runs no destructors, so ~ServiceProcess cannot end the service here; only the
        // tie made when it was spawned can.
        raise(SIGKILL);
    }
    pid_t service_pid = -1;
    ASSERT_EQ(::read(report[0], &service_pid, sizeof service_pid),
              static_cast<ssize_t>(sizeof service_pid));
    close(report[0]);
    close(report[1]);
    ASSERT_EQ(waitpid(starter, nullptr, 0), starter);
    ASSERT_GT(service_pid, 0) << service_.log();
    int status = 0;
    // waitpid works only on children of this process. Without the subreaper setting the orphan
    // would pass to another process and its end could not be seen here.
    const bool ended =
        plxtest::wait_until([&] { return waitpid(service_pid, &status, WNOHANG) > 0; });
    // The cleanup comes before the expectations, so a service that outlived its starter is gone
    // even when the test fails.
    if (!ended) {
        kill(service_pid, SIGKILL);
        waitpid(service_pid, nullptr, 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
