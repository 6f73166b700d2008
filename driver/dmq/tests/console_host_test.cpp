// The configuration console in the host process brxhost: its end through the
// host's shutdown with both jobs running, and with the login dialog open
// after a request on the launcher's socket; a failed login that leaves the
// console waiting hidden for the next request.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "launcher_client.h"
#include "plx_process.h"
#include "plx_testenv.h"

namespace {

// Longer than the 60 seconds that the scripts and Launch wait at most, so a wait that runs out is
// over before the host is given up.
constexpr auto kHostBound = std::chrono::seconds(90);

// Each test writes a script for the host, starts it as a child process and judges it by what it
// leaves behind: exit code, trace, error log and files. The launcher's part is played from the
// test process over the socket. The host runs apart from the test, so the steps on both sides are
// ordered only by the script's wait commands and by the launcher's answers.
class ConsoleInHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir_.file("run"));
        std::filesystem::create_directory(dir_.file("work"));
        // The text is not that of a settings file, so a console that saved its settings at the end
        // would visibly replace it.
        std::ofstream(Work("dmq.ini"), std::ios::binary) << kIni;
        std::ofstream(dir_.file("config.txt")) << "user operator\n";
    }
    std::string Work(const std::string& name) const { return dir_.file("work/" + name); }
    // passwords: what the login dialogs are answered with, one per opening.
    std::string Command(const std::string& script, const std::string& passwords = "") const {
        // Building the command also writes the script file, so a second call would replace the
        // script of the first.
        std::ofstream(dir_.file("script.txt")) << script;
        std::string host = (plxtest::build_dir() / "bin" / "brxhost").string();
        std::string plugin = (plxtest::build_dir() / "tests" / "libdmqconsoleplugin.so").string();
        // The line is run by /bin/sh, which does the redirections. The quotes keep several
        // passwords, such as wrong and secret, together in one variable.
        return "env QT_QPA_PLATFORM=offscreen PELORIX_RUNDIR=" + dir_.file("run") +
               " DMQ_TEST_PASSWORDS='" + passwords + "' " + host + " --workdir " +
               dir_.file("work") + " --plugin " + plugin + " --config " + dir_.file("config.txt") +
               " --script " + dir_.file("script.txt") + " --reply " + dir_.file("replies.txt") +
               " > " + dir_.file("trace.txt") + " 2> " + dir_.file("stderr.txt");
    }
    std::string Trace() const { return plxtest::slurp(dir_.file("trace.txt")); }
    void ExpectPagesDestroyedInOrder(const std::string& trace) const {
        size_t at = 0;
        for (const char* page : {"Alarm rules", "Backup", "History", "Object browser",
                                 "Other alarms", "Time synchronization", "Log file", "General"}) {
            // Each search starts where the previous page was found, so a page destroyed too early
            // is not found and fails the test. The line end in the pattern keeps a name from
            // matching the start of a longer one.
            size_t found = trace.find(std::string("page destroyed ") + page + "\n", at);
            ASSERT_NE(found, std::string::npos) << page << "\n" << trace;
            at = found;
        }
    }

    static constexpr char kIni[] = "not rewritten at the end\n";
    plxtest::TempDir dir_;
};

TEST_F(ConsoleInHost, ShutdownEndsBothJobsAndThePagesInOrder) {
    // Nothing connects to the socket in this test, so the console runs both jobs without ever
    // showing a page.
    plxtest::ChildProcess host({"/bin/sh", "-c", Command("coldstart\nshutdown\nquit\n")});
    ASSERT_EQ(host.wait_exit(kHostBound), 0)
        << plxtest::slurp(dir_.file("stderr.txt")) << plxtest::slurp(dir_.file("replies.txt"));
    std::string trace = Trace();
    EXPECT_NE(trace.find("backup started\nhistory started\nstarted running=1\n"), std::string::npos)
        << trace;
    // Both threads were joined before the first page went.
    size_t backupJoined = trace.find("backup joined\n");
    size_t historyJoined = trace.find("history joined\n");
    // If no page had been destroyed this would be npos and both comparisons below would hold, but
    // the check of the page order then fails.
    size_t firstPage = trace.find("page destroyed");
    ASSERT_NE(backupJoined, std::string::npos) << trace;
    ASSERT_NE(historyJoined, std::string::npos) << trace;
    EXPECT_LT(backupJoined, firstPage);
    EXPECT_LT(historyJoined, firstPage);
    ExpectPagesDestroyedInOrder(trace);
    EXPECT_NE(trace.find("stopped running=0 backup=0 history=0\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("page shown"), std::string::npos) << trace;
    EXPECT_EQ(plxtest::slurp(Work("dmq.ini")), kIni);
    EXPECT_NE(plxtest::slurp(Work("BACnet.log")).find("Backup thread: stopping"),
              std::string::npos);
    // The socket must be gone after the shutdown.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("run/dmq-console")));
}

// Sends the launcher's record once the socket is there; reads the answer.
std::vector<uint8_t> Launch(const std::string& path) {
    // The host creates the socket some time after its start, so a connection made at once could
    // come too early.
    bool present = plxtest::wait_until([&] { return std::filesystem::exists(path); },
                                       std::chrono::seconds(60));
    if (!present) {
        // An empty answer differs from the four zero bytes the tests expect, so a missing socket
        // shows up in their comparison.
        return {};
    }
    return ExchangeWithConsole(path, kLauncherRecordBytes, 60).answer;
}

TEST_F(ConsoleInHost, ShutdownWhileTheLoginIsOpenClosesItAndCompletes) {
    // The script waits until the login has been logged as open, and only then shuts down. The
    // shutdown is thus sure to meet the open dialog.
    plxtest::ChildProcess host(
        {"/bin/sh", "-c",
         Command("coldstart\nwait errlog login-open:operator 60000\nshutdown\nquit\n")});
    // The call blocks until the console answers, so it has to come before the wait for the exit:
    // without this request no login would open, and the script would wait in vain.
    std::vector<uint8_t> answer = Launch(dir_.file("run/dmq-console"));
    ASSERT_EQ(host.wait_exit(kHostBound), 0)
        << plxtest::slurp(dir_.file("stderr.txt")) << plxtest::slurp(dir_.file("replies.txt"));
    // The login ended without a console, and the launcher got its answer.
    EXPECT_EQ(answer, (std::vector<uint8_t>{0, 0, 0, 0}));
    std::string trace = Trace();
    EXPECT_EQ(trace.find("page shown"), std::string::npos) << trace;
    ExpectPagesDestroyedInOrder(trace);
    EXPECT_NE(trace.find("stopped running=0 backup=0 history=0\n"), std::string::npos) << trace;
    EXPECT_EQ(plxtest::slurp(Work("dmq.ini")), kIni);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("run/dmq-console")));
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search goes on one character after each match, so overlapping matches count too: \"aa\"
    // is found twice in \"aaa\".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A wrong password, OK on "Login failed", and the console still answers the
// next launcher with the login; the right password then opens it.
TEST_F(ConsoleInHost, AfterAFailedLoginTheNextRequestBringsTheLoginBack) {
    // The two passwords answer the two openings of the login in turn, the wrong one first. The
    // script waits for a page to be shown, which happens only after the second login, so the
    // shutdown cannot cut the sequence short.
    plxtest::ChildProcess host({"/bin/sh", "-c",
                                Command("users add operator secret admin\ncoldstart\n"
                                        "wait errlog page-shown 60000\nshutdown\nquit\n",
                                        "wrong secret")});
    const std::string socket = dir_.file("run/dmq-console");
    // The launcher gets the same four zero bytes whether the login fails or succeeds, so the
    // outcome has to be read from the error log.
    EXPECT_EQ(Launch(socket), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Checked between the two requests, so the box is known to belong to the first login.
    EXPECT_EQ(Count(plxtest::slurp(Work("host-error.log")), "\tbox:Login failed"), 1u);
    EXPECT_EQ(Launch(socket), (std::vector<uint8_t>{0, 0, 0, 0}));
    ASSERT_EQ(host.wait_exit(kHostBound), 0)
        << plxtest::slurp(dir_.file("stderr.txt")) << plxtest::slurp(dir_.file("replies.txt"));
    const std::string errlog = plxtest::slurp(Work("host-error.log"));
    EXPECT_EQ(Count(errlog, "\tlogin-open:operator"), 2u) << errlog;
    // Counts boxes of any title over the whole run: the one from the failed login is the only one,
    // so the second login raised none.
    EXPECT_EQ(Count(errlog, "\tbox:"), 1u) << errlog;
    std::string trace = Trace();
    EXPECT_NE(trace.find("page shown General\n"), std::string::npos) << trace;
    ExpectPagesDestroyedInOrder(trace);
    EXPECT_NE(trace.find("stopped running=0 backup=0 history=0\n"), std::string::npos) << trace;
    // Every widget went on its own thread.
    const std::string errors = plxtest::slurp(dir_.file("stderr.txt"));
    // Qt's own warnings about objects used from the wrong thread name QObject, so the word must
    // not appear in the error output.
    EXPECT_EQ(errors.find("QObject"), std::string::npos) << errors;
}

} // namespace
