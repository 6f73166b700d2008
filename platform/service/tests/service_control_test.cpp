// The tools' service control driving the stand-in service as a real,
// detached process: start, query, pause, continue and stop, what each
// refuses, and the start through systemd when it manages the unit.
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plx_service_control.h"
#include "standin_process.h"

using namespace std::chrono_literals;
using plxsvc::ServiceInfo;
using plxsvc::State;
using plxsvc::Status;

namespace {

class ServiceControl : public ::testing::Test {
protected:
    void SetUp() override {
        options.rundir = env.rundir();
        options.program = svctest::standin_path();
        options.log_file = env.file("service.log");
        options.systemd_dir = env.file("no-systemd");
    }

    // Whatever instance a test left behind is killed.
    void TearDown() override {
        // The environment belongs to the whole process, so a setting left behind would reach
        // services started by later tests.
        for (const char* name : {"STANDIN_FAIL", "STANDIN_START_DELAY_MS", "FAKE_SYSTEMCTL_LOG",
                                 "FAKE_UNIT_MISSING", "FAKE_SERVICE"})
            unsetenv(name);
        ServiceInfo info;
        // The pid must be above 0, because kill with pid 0 would signal the test's own process
        // group.
        if (plxsvc::QueryService(options, info) && info.running && info.status.pid > 0) {
            kill(info.status.pid, SIGKILL);
            // SIGKILL returns before the process is gone, so this waits until a query no longer
            // finds it running.
            EXPECT_TRUE(plxtest::wait_until(
                [&] { return plxsvc::QueryService(options, info) && !info.running; }));
        }
    }

    ServiceInfo query() {
        ServiceInfo info;
        EXPECT_TRUE(plxsvc::QueryService(options, info));
        return info;
    }

    Status file_status() {
        Status status;
        EXPECT_TRUE(svctest::read_status(env.rundir(), status));
        return status;
    }

    std::string read_file(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    plxtest::StackEnv env;
    plxsvc::ControlOptions options;
};

} // namespace

TEST_F(ServiceControl, StartPauseContinueStopRoundTrip) {
    ASSERT_TRUE(plxsvc::StartService(options));
    ServiceInfo info = query();
    EXPECT_TRUE(info.running);
    EXPECT_EQ(info.status.state, State::Running);
    pid_t pid = info.status.pid;
    ASSERT_GT(pid, 0);
    // A session of its own shows the service is detached from the test's session.
    EXPECT_NE(getsid(pid), getsid(0));
    EXPECT_EQ(file_status().state, State::Running);
    // A second start is refused while one instance runs, and so is a continue of a service that is
    // not paused.
    EXPECT_FALSE(plxsvc::StartService(options));
    EXPECT_FALSE(plxsvc::ContinueService(options));

    ASSERT_TRUE(plxsvc::PauseService(options));
    EXPECT_EQ(query().status.state, State::Paused);
    EXPECT_EQ(file_status().state, State::Paused);
    EXPECT_FALSE(plxsvc::PauseService(options));
    EXPECT_FALSE(plxsvc::StartService(options));

    ASSERT_TRUE(plxsvc::ContinueService(options));
    EXPECT_EQ(file_status().state, State::Running);
    // The worker counts rounds in a file. Asking for at least three more than the count read here
    // shows that it really loops again, not just that it finished one round.
    unsigned long rounds = svctest::worker_rounds(env.rundir());
    EXPECT_TRUE(
        plxtest::wait_until([&] { return svctest::worker_rounds(env.rundir()) > rounds + 2; }));

    ASSERT_TRUE(plxsvc::StopService(options));
    info = query();
    EXPECT_FALSE(info.running);
    EXPECT_EQ(info.status.state, State::Stopped);
    // The pid of the ended process stays in the answer, so callers must look at running before
    // they signal it.
    EXPECT_EQ(info.status.pid, pid);
    EXPECT_EQ(info.status.exit_code, 0u);
    EXPECT_EQ(file_status().state, State::Stopped);
    EXPECT_NE(read_file(options.log_file).find("service_standin: running"), std::string::npos);

    EXPECT_FALSE(plxsvc::StopService(options));
    EXPECT_FALSE(plxsvc::PauseService(options));
    EXPECT_FALSE(plxsvc::ContinueService(options));
}

TEST_F(ServiceControl, StopOfAPausedServiceEndsIt) {
    ASSERT_TRUE(plxsvc::StartService(options));
    ASSERT_TRUE(plxsvc::PauseService(options));
    // The paused worker waits at the gate, so the stop has to release it before the process can
    // end.
    EXPECT_TRUE(plxsvc::StopService(options));
    EXPECT_FALSE(query().running);
}

TEST_F(ServiceControl, NothingButStartActsOnAServiceThatNeverRan) {
    // With no status file the query still succeeds and answers stopped with pid 0.
    ServiceInfo info = query();
    EXPECT_FALSE(info.running);
    EXPECT_EQ(info.status.state, State::Stopped);
    EXPECT_EQ(info.status.pid, 0);
    EXPECT_FALSE(plxsvc::StopService(options));
    EXPECT_FALSE(plxsvc::PauseService(options));
    EXPECT_FALSE(plxsvc::ContinueService(options));
}

// A status file left behind names a process that is not the service (here
// this test): nothing may signal it.
TEST_F(ServiceControl, StaleStatusFileIsNotAService) {
    {
        std::ofstream out(plxsvc::StatusFilePath(env.rundir()));
        out << plxsvc::FormatStatus({State::Running, 0, 0, getpid()});
    }
    // The file is well formed and its pid is alive, yet the answer must be stopped: a live pid
    // alone does not prove a service. If the stop trusted it, the signal would hit this test.
    ServiceInfo info = query();
    EXPECT_FALSE(info.running);
    EXPECT_EQ(info.status.state, State::Stopped);
    EXPECT_FALSE(plxsvc::StopService(options));
    EXPECT_FALSE(plxsvc::PauseService(options));
}

TEST_F(ServiceControl, MalformedStatusOfALiveServiceFailsTheQuery) {
    pid_t pid = svctest::spawn_standin();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(svctest::wait_state(env.rundir(), State::Running));
    // Between the service's reports, a bad file appears.
    {
        std::ofstream out(plxsvc::StatusFilePath(env.rundir()));
        // Two of the four fields are absent, so the parser refuses the text. The query then fails
        // instead of answering stopped, and the stop fails with it.
        out << "state=4\npid=" << pid << "\n";
    }
    ServiceInfo info;
    EXPECT_FALSE(plxsvc::QueryService(options, info));
    EXPECT_FALSE(plxsvc::StopService(options));
    // The control refused to act, so the test ends the process itself with the pid it got from the
    // spawn.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(svctest::wait_exit(pid), 0);
}

TEST_F(ServiceControl, StartFailsUnlessTheServiceRuns) {
    struct Case {
        const char* what;
        std::string program;
        const char* setting;
        const char* value;
        std::optional<Status> reported; // the status file it leaves, none when it never ran
    };
    const Case cases[] = {
        {"a program not named by an absolute path", "service_standin", nullptr, nullptr, {}},
        {"a program that is not there", env.file("missing"), nullptr, nullptr, {}},
        {"a service that fails its start", svctest::standin_path(), "STANDIN_FAIL", "1150",
         Status{State::Stopped, 1150, 0, 0}},
        {"a service that never gets running", svctest::standin_path(), "STANDIN_START_DELAY_MS",
         "5000", Status{State::StartPending, 0, 3000, 0}},
    };
    // The limit is far below the 5000 ms start delay of the last case, so that start ends by the
    // limit while the service is still start pending.
    options.limit = 300ms;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the file of the case before could pass for one left by this case.
        std::filesystem::remove(plxsvc::StatusFilePath(env.rundir()));
        options.program = c.program;
        if (c.setting != nullptr)
            setenv(c.setting, c.value, 1);
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(plxsvc::StartService(options));
        // Two seconds leave room for a slow machine but still catch a start that waits out the
        // 5000 ms delay.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        Status last;
        // Reading must succeed exactly when the case expects a file. The pid in the table is a
        // filler and is not compared.
        EXPECT_EQ(svctest::read_status(env.rundir(), last), c.reported.has_value());
        if (c.reported) {
            EXPECT_EQ(last.state, c.reported->state);
            EXPECT_EQ(last.exit_code, c.reported->exit_code);
            EXPECT_EQ(last.wait_hint, c.reported->wait_hint);
        }
        if (c.setting != nullptr)
            unsetenv(c.setting);
        // The last case leaves a service still starting, which must not live on into another case.
        // The framework calls this again after the test, when nothing is left to kill.
        TearDown();
    }
}

namespace {

// systemctl as far as the start needs it: "cat" knows the unit unless told
// otherwise, "start" runs the service and returns once it is running.
constexpr char kFakeSystemctl[] = R"(#!/bin/sh
echo "$*" >>"$FAKE_SYSTEMCTL_LOG"
case "$*" in
"--no-pager cat -- pelorix.service") exit "${FAKE_UNIT_MISSING:-0}" ;;
"start -- pelorix.service")
    "$FAKE_SERVICE" </dev/null >/dev/null 2>&1 &
    i=0
    while [ $i -lt 250 ]; do
        grep -qx state=4 "$PELORIX_RUNDIR/pelorix.status" 2>/dev/null && exit 0
        sleep 0.02
        i=$((i + 1))
    done
    exit 1 ;;
esac
exit 2
)";

} // namespace

TEST_F(ServiceControl, StartGoesThroughSystemdWhenItKnowsTheUnit) {
    struct Case {
        const char* unit_missing;
        std::string calls;
    };
    // With 0 the unit is known, so the log shows "cat" and then "start". With 1 "cat" fails, and
    // the service must still come up without a "start" call.
    const Case cases[] = {
        {"0", "--no-pager cat -- pelorix.service\nstart -- pelorix.service\n"},
        {"1", "--no-pager cat -- pelorix.service\n"},
    };
    std::filesystem::create_directories(env.file("systemd"));
    options.systemd_dir = env.file("systemd");
    options.systemctl = env.file("systemctl");
    {
        // The block closes the file before it is run; Linux refuses to execute a file that is open
        // for writing.
        std::ofstream out(options.systemctl);
        out << kFakeSystemctl;
    }
    ASSERT_EQ(chmod(options.systemctl.c_str(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit_missing);
        // The script appends to its log, so each case gets a file of its own to compare from
        // empty.
        std::string calls = env.file(std::string("calls") + c.unit_missing);
        setenv("FAKE_SYSTEMCTL_LOG", calls.c_str(), 1);
        setenv("FAKE_UNIT_MISSING", c.unit_missing, 1);
        setenv("FAKE_SERVICE", svctest::standin_path().c_str(), 1);
        EXPECT_TRUE(plxsvc::StartService(options));
        EXPECT_EQ(query().status.state, State::Running);
        EXPECT_EQ(read_file(calls), c.calls);
        // The stop also clears the way for the next case, since a start is refused while a service
        // runs.
        EXPECT_TRUE(plxsvc::StopService(options));
    }
}
