// One pcnode per user and run directory: a second start shows the first
// one's hidden window and ends with 0; with --hidden it ends and leaves the
// first alone. The socket outlives descriptor exhaustion, and a start that
// can neither listen nor find a copy ends. Real processes on the offscreen
// platform, without a service (the first stays stopped, which changes
// nothing here).
#include <gtest/gtest.h>

#include <filesystem>

#include "plx_descriptors.h"
#include "plx_process.h"
#include "plx_testenv.h"

namespace {

using namespace std::chrono_literals;

constexpr char kShown[] = "pcnode: shown at the request of a second start";
constexpr char kStarved[] = "cannot accept a connection on ";

class Instances : public ::testing::Test {
protected:
    std::vector<std::string> Command(const std::string& arguments, const std::string& err,
                                     const std::string& rundir = "") {
        const std::string program = (plxtest::build_dir() / "bin" / "pcnode").string();
        return {"/bin/sh", "-c",
                "cd " + env_.file("") + " && exec env QT_QPA_PLATFORM=offscreen PELORIX_RUNDIR=" +
                    (rundir.empty() ? env_.rundir() : rundir) + " PELORIX_REGISTRY=" +
                    env_.registry() + " " + program + " " + arguments + " 2>> " + env_.file(err)};
    }
    std::string FirstErr() const { return plxtest::slurp(env_.file("first.txt")); }
    bool FirstSays(const std::string& text, std::chrono::milliseconds limit) const {
        return plxtest::wait_until([&] { return FirstErr().find(text) != std::string::npos; },
                                   limit);
    }
    // The first start, once it listens.
    std::unique_ptr<plxtest::ChildProcess> StartFirst() {
        auto first = std::make_unique<plxtest::ChildProcess>(Command("", "first.txt"));
        EXPECT_TRUE(plxtest::wait_until([&] { return std::filesystem::exists(socket_); }, 20s))
            << FirstErr();
        return first;
    }
    // A second start: it finds the first, which shows its window.
    void ExpectSecondFindsFirst() {
        plxtest::ChildProcess second(Command("", "second.txt"));
        EXPECT_EQ(second.wait_exit(20s), 0) << plxtest::slurp(env_.file("second.txt"));
        EXPECT_TRUE(FirstSays(kShown, 10s)) << FirstErr();
    }

    plxtest::StackEnv env_;
    const std::string socket_ = env_.rundir() + "/pcnode-" + std::to_string(::getuid());
};

TEST_F(Instances, ASecondStartShowsTheFirstAndAHiddenOneChangesNothing) {
    auto first = StartFirst();
    plxtest::ChildProcess hidden(Command("--hidden", "second.txt"));
    EXPECT_EQ(hidden.wait_exit(20s), 0) << plxtest::slurp(env_.file("second.txt"));
    EXPECT_FALSE(FirstSays(kShown, 500ms));
    ExpectSecondFindsFirst();
    EXPECT_EQ(waitpid(first->pid(), nullptr, WNOHANG), 0) << "the first one runs on";
}

// Idle connections take every descriptor the first has left: its socket
// stays, it says so once, a later start still finds it, and a connection
// that never asks anything is closed after its five seconds.
TEST_F(Instances, AfterDescriptorExhaustionASecondStartStillFindsTheFirst) {
    auto first = StartFirst();
    ASSERT_TRUE(plxtest::leave_descriptors(first->pid(), 4));
    {
        plxtest::IdleClients idle(socket_, 80);
        ASSERT_EQ(idle.size(), 80u);
        ASSERT_TRUE(FirstSays(kStarved, 10s)) << FirstErr();
        EXPECT_TRUE(std::filesystem::exists(socket_));
    }
    ExpectSecondFindsFirst();
    const std::string err = FirstErr();
    EXPECT_EQ(err.find(kStarved), err.rfind(kStarved)) << "said once\n" << err;
    plxtest::IdleClients silent(socket_, 1);
    ASSERT_EQ(silent.size(), 1u);
    EXPECT_TRUE(plxtest::wait_until([&] { return plxtest::closed_by_peer(silent[0]); }, 15s));
    EXPECT_EQ(waitpid(first->pid(), nullptr, WNOHANG), 0) << "the first one runs on";
}

// Without a socket a later start could not find this one, so it ends.
TEST_F(Instances, AStartThatCannotListenEndsAndSaysWhy) {
    plxtest::ChildProcess homeless(Command("", "first.txt", env_.file("missing")));
    EXPECT_EQ(homeless.wait_exit(20s), 1) << FirstErr();
    EXPECT_NE(FirstErr().find("cannot listen"), std::string::npos) << FirstErr();
}

} // namespace
