// One objscout per user: a second start brings the first window forward
// and ends with 0, and a socket left by a browser that died is taken over.
// Real processes on the offscreen platform, each with the test's run
// directory and working folder.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "plx_process.h"
#include "plx_testenv.h"
#include "scratch_folder.h"

namespace objscout {
namespace {

using namespace std::chrono_literals;

// Starts real browsers that share one run directory, and ends them after each test.
class Browsers : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("PELORIX_RUNDIR", folder_.Path().c_str(), 1);
        ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
    }
    void TearDown() override {
        for (pid_t pid : started_) {
            ::kill(pid, SIGKILL);
            // Reaps the process and makes sure it has ended before the folder is removed.
            waitpid(pid, nullptr, 0);
        }
        // TearDown runs before folder_ is destroyed, so the test is no longer inside the folder
        // when it is deleted.
        chdir("/");
    }

    pid_t Start() {
        const std::string program = (plxtest::build_dir() / "bin" / "objscout").string();
        const pid_t pid = plxtest::spawn_tied({program}, folder_.File("stderr.txt"));
        // Noted at once, so TearDown ends the process even when an assertion stops the test.
        started_.push_back(pid);
        return pid;
    }

    // The exit code, or -1 when it still runs after limit.
    static int ExitCode(pid_t pid, std::chrono::milliseconds limit) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the process runs and its pid once it has ended,
        // which also reaps it.
        if (!plxtest::wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit))
            return -1;
        // Death by a signal gives -1 too, the same as still running.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Socket() const {
        // The name ends in the user's id: for user 1000 it is objscout-1000.
        return folder_.File(("objscout-" + std::to_string(getuid())).c_str());
    }

    // A socket file alone is not enough: the connection succeeds only while a process listens on
    // it.
    bool Serving() const {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(Socket()));
        return socket.waitForConnected(1000);
    }

    std::string Errors() const {
        std::ostringstream out;
        out << std::ifstream(folder_.File("stderr.txt")).rdbuf();
        return out.str();
    }

    testing::ScratchFolder folder_;
    std::vector<pid_t> started_;
};

TEST_F(Browsers, SecondStartShowsTheFirstAndEnds) {
    const pid_t first = Start();
    // The first must be listening before the second starts, or the second would find nobody to
    // hand over to.
    ASSERT_TRUE(plxtest::wait_until([&] { return Serving(); }, 20s)) << Errors();
    const pid_t second = Start();
    EXPECT_EQ(ExitCode(second, 10s), 0) << Errors();
    // The first browser writes this line in its own time, possibly after the second has ended, so
    // the test waits for it.
    EXPECT_TRUE(plxtest::wait_until(
        [&] {
            return Errors().find("shown at the request of a second start") != std::string::npos;
        },
        10s))
        << Errors();
    EXPECT_EQ(ExitCode(first, 0ms), -1) << "the first keeps running";
}

TEST_F(Browsers, SocketOfADeadBrowserIsTakenOver) {
    const pid_t first = Start();
    ASSERT_TRUE(plxtest::wait_until([&] { return Serving(); }, 20s)) << Errors();
    ::kill(first, SIGKILL);
    // Once this returns the first browser is gone, so a later connection can only be answered by
    // the next one.
    waitpid(first, nullptr, 0);
    // SIGKILL leaves no chance to clean up. Without the leftover file the test would only repeat a
    // normal first start.
    ASSERT_TRUE(std::filesystem::exists(Socket())) << "the dead browser's socket stays";
    const pid_t next = Start();
    // A start that found a living browser would have ended by now. Since -1 can also mean death by
    // a signal, the check after this one shows that it serves.
    EXPECT_EQ(ExitCode(next, 1500ms), -1) << "it became the first\n" << Errors();
    EXPECT_TRUE(plxtest::wait_until([&] { return Serving(); }, 20s)) << Errors();
}

} // namespace
} // namespace objscout
