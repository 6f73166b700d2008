// Every windowed program as a user first meets it on a machine without a
// display (a remote shell, a service account): --help and --version answer
// like the other programs, and a start says in one line on standard error
// that there is no display and ends with an exit code, instead of Qt's abort.
#include <gtest/gtest.h>

#include <filesystem>

#include "desktop_process.h"
#include "plx_testenv.h"

namespace {

constexpr auto kBound = std::chrono::seconds(30);

struct Outcome {
    int code;
    std::string out, err;
};

class WithoutDisplay : public ::testing::Test {
protected:
    // The program with no display at all in its environment, or with one
    // that names a display nobody serves.
    Outcome Run(const std::string& program, std::vector<std::string> arguments,
                const std::string& display = "") {
        const std::string out = env_.file(program + ".out"), err = env_.file(program + ".err");
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        arguments.insert(arguments.begin(), (plxtest::build_dir() / "bin" / program).string());
        desktop::Process run(
            desktop::Launch{arguments,
                            env_.dir().path().string(),
                            out,
                            err,
                            {display.empty() ? "DISPLAY" : "DISPLAY=" + display, "WAYLAND_DISPLAY",
                             "QT_QPA_PLATFORM", "PELORIX_REGISTRY=" + env_.registry(),
                             "PELORIX_RUNDIR=" + env_.rundir()}});
        return {run.WaitExit(kBound), plxtest::slurp(out), plxtest::slurp(err)};
    }

    plxtest::StackEnv env_;
};

constexpr const char* kWindowed[] = {"objscout", "plxconfig", "pcnode", "drvconsole"};

TEST_F(WithoutDisplay, HelpAndVersionAnswerBeforeADisplayIsNeeded) {
    for (const char* program : kWindowed) {
        const Outcome help = Run(program, {"--help"});
        EXPECT_EQ(help.code, 0) << program << "\n" << help.err;
        EXPECT_NE(help.out.find(std::string("usage: ") + program), std::string::npos)
            << program << "\n"
            << help.out;
        EXPECT_EQ(help.err, "") << program;

        const Outcome version = Run(program, {"--version"});
        EXPECT_EQ(version.code, 0) << program << "\n" << version.err;
        EXPECT_EQ(version.out, std::string(program) + " (Pelorix) " PLX_PROJECT_VERSION "\n")
            << program;
        EXPECT_EQ(version.err, "") << program;
    }
}

// drvconsole needs no window of its own to say that no console runs; its
// start without a display is the launcher's own test.
TEST_F(WithoutDisplay, AStartSaysSoInOneLineAndEndsWithAnExitCode) {
    const std::string nobody = ":" + std::to_string(60000 + getpid() % 5000);
    for (const char* program : {"objscout", "plxconfig", "pcnode"}) {
        for (const std::string& display : {std::string(), nobody}) {
            const Outcome start = Run(program, {}, display);
            const std::string where = std::string(program) + " DISPLAY=" + display;
            EXPECT_GT(start.code, 0) << where << ": ended by a signal or not at all\n" << start.err;
            EXPECT_EQ(start.err.find("Reinstalling"), std::string::npos) << where << start.err;
            ASSERT_FALSE(start.err.empty()) << where;
            EXPECT_EQ(start.err.find('\n'), start.err.size() - 1) << where << ": " << start.err;
            EXPECT_NE(start.err.find("display"), std::string::npos) << where << ": " << start.err;
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(env_.rundir())) << "nothing was started";
}

} // namespace
