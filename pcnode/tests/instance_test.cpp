// One pcnode per run directory: a second start shows the first one's hidden
// window and ends with 0; with --hidden it ends and leaves the first alone.
// Real processes on the offscreen platform, without a service (the first
// stays stopped, which changes nothing here).
#include <gtest/gtest.h>

#include <filesystem>

#include "plx_process.h"
#include "plx_testenv.h"

namespace {

using namespace std::chrono_literals;

constexpr char kShown[] = "pcnode: shown at the request of a second start";

class Instances : public ::testing::Test {
protected:
    std::vector<std::string> Command(const std::string& arguments, const std::string& err) {
        const std::string program = (plxtest::build_dir() / "bin" / "pcnode").string();
        return {"/bin/sh", "-c",
                "cd " + env_.file("") + " && exec env QT_QPA_PLATFORM=offscreen PELORIX_RUNDIR=" +
                    env_.rundir() + " PELORIX_REGISTRY=" + env_.registry() + " " + program + " " +
                    arguments + " 2>> " + env_.file(err)};
    }
    std::string FirstErr() const { return plxtest::slurp(env_.file("first.txt")); }

    plxtest::StackEnv env_;
};

TEST_F(Instances, ASecondStartShowsTheFirstAndAHiddenOneChangesNothing) {
    plxtest::ChildProcess first(Command("", "first.txt"));
    ASSERT_TRUE(plxtest::wait_until(
        [&] { return std::filesystem::exists(env_.rundir() + "/pcnode"); }, 20s))
        << FirstErr();
    plxtest::ChildProcess hidden(Command("--hidden", "second.txt"));
    EXPECT_EQ(hidden.wait_exit(20s), 0) << plxtest::slurp(env_.file("second.txt"));
    EXPECT_FALSE(
        plxtest::wait_until([&] { return FirstErr().find(kShown) != std::string::npos; }, 500ms));
    plxtest::ChildProcess second(Command("", "second.txt"));
    EXPECT_EQ(second.wait_exit(20s), 0) << plxtest::slurp(env_.file("second.txt"));
    EXPECT_TRUE(
        plxtest::wait_until([&] { return FirstErr().find(kShown) != std::string::npos; }, 10s))
        << FirstErr();
    EXPECT_EQ(waitpid(first.pid(), nullptr, WNOHANG), 0) << "the first one runs on";
}

} // namespace
