// The restart of code 6 on real services: a pelorix on the default table of
// a new installation in a network namespace of the test's own, and the
// runtime's stand-in service where a service must hang in stop pending.
#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "library_state.h"
#include "plx_netns.h"
#include "plx_prompt_doubles.h"
#include "plx_service_control.h"
#include "plx_testenv.h"
#include "plxconfig.h"
#include "plxconfig_fixture.h"

namespace fs = std::filesystem;

namespace {

using plxprompt::Answer;

// A run directory and store for a service the library restarts; the
// library's boxes go to box.
class Restart : public ::testing::Test {
protected:
    // Call it once per test, as copy_file throws when the registry file is already there. The
    // library's unique_ptr owns the box, and box_ only looks into it to script answers and read
    // what was asked.
    void Use(const std::string& program) {
        fs::copy_file(PLX_DEFAULT_TABLE, env_.registry());
        options_.rundir = env_.rundir();
        options_.program = program;
        options_.log_file = env_.file("service.log");
        options_.systemd_dir = env_.file("no-systemd");
        plxcfg::Library& library = plxcfg::Library::Instance();
        library.UseService(options_);
        library.UsePrompt(
            std::unique_ptr<plxprompt::MessageBox>(box_ = new plxprompt::ScriptedMessageBox));
    }
    void TearDown() override {
        // Only a service of the test's own run directory.
        if (options_.rundir.empty())
            return;
        plxsvc::ServiceInfo info;
        // The pid must be above 0, since kill with 0 would signal the test's own process group and
        // with -1 every process it may signal.
        if (plxsvc::QueryService(options_, info) && info.running && info.status.pid > 0)
            kill(info.status.pid, SIGKILL);
    }
    // Gives 0 for a service that is absent or in another state than Running, such as stop pending,
    // so tests can compare plain pids.
    pid_t running_pid() {
        plxsvc::ServiceInfo info;
        if (!plxsvc::QueryService(options_, info) || !info.running ||
            info.status.state != plxsvc::State::Running)
            return 0;
        return info.status.pid;
    }
    // Texts of the boxes asked so far, oldest first. The list grows over the whole test, and each
    // caption is checked on the way.
    std::vector<std::string> boxes() const {
        std::vector<std::string> texts;
        for (const auto& asked : box_->asked()) {
            EXPECT_EQ(asked.caption, "Pelorix Message");
            texts.push_back(asked.text);
        }
        return texts;
    }

    plxtest::StackEnv env_;
    plxsvc::ControlOptions options_;
    plxprompt::ScriptedMessageBox* box_ = nullptr;
};

// Whether the process still runs: one that ended may stay a zombie until
// whoever adopted the detached service reaps it.
bool runs(pid_t pid) {
    const std::string stat = plxtest::slurp("/proc/" + std::to_string(pid) + "/stat");
    // The program name stands in parentheses and may itself hold spaces or ')', so the last ')'
    // ends it. In "412 (pelorix) S 1" it is at index 12 and the state letter at 14. A process
    // already reaped has no stat file and counts as ended.
    const size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

std::string pelorix() {
    return (plxtest::build_dir() / "bin/pelorix").string();
}

TEST_F(Restart, AStoppedServiceIsStartedAndARunningOneReplaced) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_TRUE(cfgtest::use_class_c_network());
    Use(pelorix());
    ASSERT_EQ(running_pid(), 0);
    // A pointer that is not null restarts without asking, which is why no box is expected below.
    ASSERT_EQ(PelorixPropertiesIoctl(PLXCONFIG_RESTART, this), 1);
    const pid_t first = running_pid();
    ASSERT_NE(first, 0) << plxtest::slurp(options_.log_file);
    EXPECT_TRUE(boxes().empty());

    ASSERT_EQ(PelorixPropertiesIoctl(PLXCONFIG_RESTART, this), 1);
    const pid_t second = running_pid();
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_FALSE(runs(first));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Restart, WithoutArgumentTheUserIsAskedAndNoLeavesTheService) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_TRUE(cfgtest::use_class_c_network());
    Use(pelorix());
    ASSERT_TRUE(plxsvc::StartService(options_));
    const pid_t before = running_pid();
    box_->Script({Answer::No});
    ASSERT_EQ(PelorixPropertiesIoctl(PLXCONFIG_RESTART, nullptr), 1);
    EXPECT_EQ(running_pid(), before);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("until the Pelorix service or the computer is restarted."),
              std::string::npos);
    EXPECT_EQ(box_->asked()[0].buttons, plxprompt::Buttons::YesNo);

    // The first box stays in the list, so this second question brings the count to 2.
    box_->Script({Answer::Yes});
    ASSERT_EQ(PelorixPropertiesIoctl(PLXCONFIG_RESTART, nullptr), 1);
    EXPECT_NE(running_pid(), before);
    EXPECT_EQ(boxes().size(), 2u);
}

TEST_F(Restart, AServiceHeldInStopPendingIsReported) {
    // Set before StartService, because a process gets its environment when it is started. The 12
    // seconds outlast the 10 the call is expected to wait, so the stop is still pending when the
    // library gives up.
    setenv("STANDIN_STOP_DELAY_MS", "12000", 1);
    Use((plxtest::build_dir() / "tests/service_standin").string());
    ASSERT_TRUE(plxsvc::StartService(options_));
    const auto started = std::chrono::steady_clock::now();
    // The call gives 1 even when the restart fails; the failure shows only in the box.
    ASSERT_EQ(PelorixPropertiesIoctl(PLXCONFIG_RESTART, this), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Couldn't stop the Pelorix service"});
    EXPECT_EQ(box_->asked()[0].icon, plxprompt::Icon::Stop);
}

TEST_F(Restart, AServiceThatCannotStartIsReported) {
    // No service runs here, so the one box is about the start and none is about a stop.
    Use(env_.file("missing-program"));
    ASSERT_EQ(PelorixPropertiesIoctl(PLXCONFIG_RESTART, this), 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Couldn't start the Pelorix service"});
}

} // namespace
