// The runtime inside this process: control signals reach the handler on the
// runtime's own thread and only when the state can take them; the pause gate.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "plx_service.h"
#include "plx_testenv.h"

using plxsvc::Control;
using plxsvc::State;

namespace {

// Runs the service runtime inside the test process and sends real signals to it. The control
// thread calls the record function, which stores each control in a recorder under its mutex, while
// the test thread reports states and later compares the list. A signal counts as sent once it is
// no longer pending, but its handler may still be running then, so tests close the runtime or wait
// before they compare. One runtime can be open at a time, so each test or case closes its own
// before the next opens. The pause gate is tested alone with a plain worker thread.
struct Recorder {
    std::mutex mutex;
    std::vector<Control> seen;
    bool on_other_thread = true;
    std::thread::id main_thread = std::this_thread::get_id();

    std::vector<Control> controls() {
        std::lock_guard lock(mutex);
        return seen;
    }
};

void record(Control control, void* context) {
    auto* r = static_cast<Recorder*>(context);
    std::lock_guard lock(r->mutex);
    r->seen.push_back(control);
    // One call on the main thread turns this false for good, whatever later calls do.
    r->on_other_thread = r->on_other_thread && std::this_thread::get_id() != r->main_thread;
}

bool pending(int signo) {
    sigset_t set;
    // The set covers signals pending for the whole process as well as for this thread, so one sent
    // with kill shows up until the control thread takes it.
    sigpending(&set);
    return sigismember(&set, signo) == 1;
}

// Sends the signal to this process and waits until the control thread took it.
void raise_control(int signo) {
    ASSERT_EQ(kill(getpid(), signo), 0);
    // Taken does not mean handled: the control may reach the recorder a moment later.
    ASSERT_TRUE(plxtest::wait_until([signo] { return !pending(signo); })) << signo;
}

std::string status_text(const plxtest::StackEnv& env) {
    std::ifstream in(plxsvc::StatusFilePath(env.rundir()));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(Runtime, ControlsReachTheHandlerOnlyWhenTheStateTakesThem) {
    struct Case {
        State state;
        std::vector<int> signals;
        std::vector<Control> delivered;
    };
    // An empty list means the signal is taken and dropped, such as a continue while running.
    // SIGTERM is left out of the start pending row because it is kept for later, which the next
    // test covers.
    const Case cases[] = {
        {State::Running, {SIGUSR1}, {Control::Pause}},
        {State::Running, {SIGUSR2}, {}},
        {State::Running, {SIGTERM}, {Control::Stop}},
        {State::Running, {SIGINT}, {Control::Stop}},
        {State::Paused, {SIGUSR2}, {Control::Continue}},
        {State::Paused, {SIGUSR1}, {}},
        {State::Paused, {SIGTERM}, {Control::Stop}},
        {State::StopPending, {SIGTERM, SIGUSR1, SIGUSR2}, {}},
        {State::Stopped, {SIGTERM, SIGUSR1, SIGUSR2}, {}},
        {State::StartPending, {SIGUSR1, SIGUSR2}, {}},
    };
    plxtest::StackEnv env;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        Recorder recorder;
        plxsvc::Runtime runtime;
        ASSERT_TRUE(runtime.Open(record, &recorder));
        ASSERT_TRUE(runtime.Report(c.state, 0, 0));
        // Each signal is taken before the next is sent, since equal pending signals merge into
        // one.
        for (int signo : c.signals)
            raise_control(signo);
        // Closing joins the control thread: every signal taken is handled.
        runtime.Close();
        EXPECT_EQ(recorder.controls(), c.delivered);
        EXPECT_TRUE(recorder.on_other_thread);
    }
}

TEST(Runtime, StopDuringStartPendingArrivesOnceRunning) {
    plxtest::StackEnv env;
    Recorder recorder;
    plxsvc::Runtime runtime;
    ASSERT_TRUE(runtime.Open(record, &recorder));
    // Before the first report the service is already starting.
    raise_control(SIGTERM);
    ASSERT_TRUE(runtime.Report(State::StartPending, 0, 3000));
    // A pause during the start is dropped rather than kept, so the final list holds the stop
    // alone.
    raise_control(SIGUSR1);
    EXPECT_TRUE(recorder.controls().empty());
    ASSERT_TRUE(runtime.Report(State::Running, 0, 0));
    // The kept stop is delivered by the control thread some time after the running report, so the
    // test has to wait for it.
    EXPECT_TRUE(plxtest::wait_until([&] { return !recorder.controls().empty(); }));
    runtime.Close();
    EXPECT_EQ(recorder.controls(), std::vector<Control>{Control::Stop});
}

TEST(Runtime, StopDuringAFailedStartIsDropped) {
    plxtest::StackEnv env;
    Recorder recorder;
    plxsvc::Runtime runtime;
    ASSERT_TRUE(runtime.Open(record, &recorder));
    ASSERT_TRUE(runtime.Report(State::StartPending, 0, 3000));
    raise_control(SIGTERM);
    // Going from start pending straight to stopped discards the kept stop, as there is no running
    // service left to end.
    ASSERT_TRUE(runtime.Report(State::Stopped, plxsvc::kErrorNoSystemResources, 0));
    runtime.Close();
    EXPECT_TRUE(recorder.controls().empty());
    EXPECT_EQ(status_text(env),
              "state=1\nexit_code=1450\nwait_hint=0\npid=" + std::to_string(getpid()) + "\n");
}

// A control handler that runs while the program ends must not undo the
// stopped state it reported last.
TEST(Runtime, NothingIsReportedAfterStopped) {
    plxtest::StackEnv env;
    Recorder recorder;
    plxsvc::Runtime runtime;
    ASSERT_TRUE(runtime.Open(record, &recorder));
    ASSERT_TRUE(runtime.Report(State::Running, 0, 0));
    ASSERT_TRUE(runtime.Report(State::Stopped, 0, 0));
    // Once stopped is reported, later reports return false and leave the file alone; the text
    // below still says state=1.
    EXPECT_FALSE(runtime.Report(State::Paused, 0, 0));
    EXPECT_FALSE(runtime.Report(State::StopPending, 0, 3000));
    runtime.Close();
    EXPECT_EQ(status_text(env),
              "state=1\nexit_code=0\nwait_hint=0\npid=" + std::to_string(getpid()) + "\n");
}

TEST(Runtime, OneRuntimePerProcess) {
    plxtest::StackEnv env;
    Recorder recorder;
    plxsvc::Runtime first;
    plxsvc::Runtime second;
    ASSERT_TRUE(first.Open(record, &recorder));
    EXPECT_FALSE(first.Open(record, &recorder));
    EXPECT_FALSE(second.Open(record, &recorder));
    // Closing a runtime that never opened must not free the place held by the first one, which can
    // still report afterwards.
    second.Close();
    EXPECT_TRUE(first.Report(State::Running, 0, 0));
    first.Close();
    EXPECT_FALSE(first.Report(State::Running, 0, 0));
    // The first runtime's close frees the place, so another object can take it within the same
    // process.
    EXPECT_TRUE(second.Open(record, &recorder));
}

TEST(Runtime, StatusFileIsWrittenWhateverTheNotifySocket) {
    struct Case {
        const char* socket;
        bool reported;
    };
    // The slash and 108 letters make 109 characters, one more than the 108 bytes Linux has for a
    // socket path.
    const std::string too_long = "/" + std::string(108, 'x');
    const Case cases[] = {
        {nullptr, true},
        {"relative/name", false},
        {"@", false},
        {too_long.c_str(), false},
        {"/nonexistent-directory/notify", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.socket != nullptr ? c.socket : "unset");
        plxtest::StackEnv env;
        if (c.socket != nullptr)
            setenv("NOTIFY_SOCKET", c.socket, 1);
        Recorder recorder;
        plxsvc::Runtime runtime;
        ASSERT_TRUE(runtime.Open(record, &recorder));
        // The variable is gone before the report, so a bad name can still make the report fail
        // only if Open has already read it.
        unsetenv("NOTIFY_SOCKET");
        // False here means that the service manager was not told. The status file is written all
        // the same, as the next check shows.
        EXPECT_EQ(runtime.Report(State::Running, 0, 0), c.reported);
        EXPECT_EQ(status_text(env),
                  "state=4\nexit_code=0\nwait_hint=0\npid=" + std::to_string(getpid()) + "\n");
        runtime.Close();
    }
}

TEST(Runtime, ReportFailsWithoutARunDirectory) {
    plxtest::StackEnv env;
    // The directory is never created, so Open fails, and a report on the unopened runtime fails as
    // well.
    setenv("PELORIX_RUNDIR", env.file("missing").c_str(), 1);
    Recorder recorder;
    plxsvc::Runtime runtime;
    EXPECT_FALSE(runtime.Open(record, &recorder));
    EXPECT_FALSE(runtime.Report(State::StartPending, 0, 3000));
}

TEST(PauseGate, PausesTheWorkerAndAStopReleasesIt) {
    plxsvc::PauseGate gate;
    std::atomic<int> rounds{0};
    std::atomic<bool> waiting{false};
    std::atomic<bool> left{false};
    EXPECT_TRUE(gate.Pass());
    // Pausing before the thread exists makes sure that its first pass already has to wait.
    gate.Pause();
    std::thread worker([&] {
        waiting = true;
        // The worker pauses the gate itself in round one, so its second pass waits without a race
        // against the test thread. Release then makes that pass return false, and rounds stays at
        // 1.
        while (gate.Pass())
            if (++rounds == 1)
                gate.Pause();
        left = true;
    });
    ASSERT_TRUE(plxtest::wait_until([&] { return waiting.load(); }));
    EXPECT_EQ(rounds, 0);
    gate.Resume();
    ASSERT_TRUE(plxtest::wait_until([&] { return rounds == 1; }));
    gate.Release();
    ASSERT_TRUE(plxtest::wait_until([&] { return left.load(); }));
    worker.join();
    EXPECT_EQ(rounds, 1);
    // The release lasts: a later pass returns false at once instead of waiting.
    EXPECT_FALSE(gate.Pass());
}
