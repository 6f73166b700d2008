// Every program of the system as a new user first meets it: --help prints
// the usage on standard output, --version the project's version, both with
// exit code 0; an unknown option prints the usage on standard error with
// the program's code for wrong arguments. None of them starts anything: the
// run directory stays empty (no socket, lock or status file) and no
// configuration store is written. A windowed program answers before it
// looks for a display, and where none is it says so in one line.
#include <filesystem>

#include <gtest/gtest.h>

#include "plx_testenv.h"

namespace {

struct Program {
    const char* name;
    int wrong_arguments;
};

// devtplc keeps its own code for wrong arguments, 1. The windowed programs
// answer before they look for a display.
constexpr Program kPrograms[] = {{"pelorix", 2},     {"plxreg", 2},      {"plxsample", 2},
                                 {"plxgwsample", 2}, {"plxbrowse", 2},   {"brxhost", 2},
                                 {"devtplc", 1},     {"bench_stack", 2}, {"objscout", 2},
                                 {"plxconfig", 2},   {"pcnode", 2},      {"drvconsole", 2}};

// The code every windowed program ends with where it finds no display.
constexpr int kNoDisplay = 3;

struct Outcome {
    int code;
    std::string out, err;
};

// The program with these settings before it and that option; none of the
// runs may start a window, so the environment names no display (unless the
// settings do), and a program that waits all the same is killed.
Outcome run(const plxtest::StackEnv& env, const std::string& program, const std::string& option,
            const std::string& settings = "") {
    const std::string out = env.file("out.txt"), err = env.file("err.txt");
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE " + settings +
        " timeout -s KILL 60 " + (plxtest::build_dir() / "bin" / program).string() + " " + option +
        " >" + out + " 2>" + err + "; echo $?";
    const int code = std::atoi(plxtest::command_output(command).c_str());
    return {code, plxtest::slurp(out), plxtest::slurp(err)};
}

bool nothing_started(const plxtest::StackEnv& env) {
    return std::filesystem::is_empty(env.rundir()) && !std::filesystem::exists(env.registry());
}

TEST(ProgramOptions, HelpVersionAndUnknownOptionStartNothing) {
    plxtest::StackEnv env;
    for (const Program& p : kPrograms) {
        const std::string usage = std::string("usage: ") + p.name;
        const Outcome help = run(env, p.name, "--help");
        EXPECT_EQ(help.code, 0) << p.name << "\n" << help.err;
        EXPECT_NE(help.out.find(usage), std::string::npos) << p.name << "\n" << help.out;
        EXPECT_EQ(help.err, "") << p.name;

        const Outcome version = run(env, p.name, "--version");
        EXPECT_EQ(version.code, 0) << p.name << "\n" << version.err;
        EXPECT_EQ(version.out, std::string(p.name) + " (Pelorix) " PLX_PROJECT_VERSION "\n");
        EXPECT_EQ(version.err, "") << p.name;

        const Outcome unknown = run(env, p.name, "--no-such-option");
        EXPECT_EQ(unknown.code, p.wrong_arguments) << p.name << "\n" << unknown.err;
        EXPECT_NE(unknown.err.find(usage), std::string::npos) << p.name << "\n" << unknown.err;
        EXPECT_EQ(unknown.out, "") << p.name;

        EXPECT_TRUE(nothing_started(env)) << p.name;
    }
}

} // namespace

namespace {

// Where no display is, a windowed program says so in one line and ends with
// its code for it, where the toolkit alone would abort: with DISPLAY unset,
// and with a display nobody serves. drvconsole needs no display of its own
// for its request: without one it still asks, and says on standard error
// that no console is there.
TEST(ProgramOptions, WindowedProgramsWithoutADisplaySaySoInOneLine) {
    plxtest::StackEnv env;
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X4093"));
    const std::pair<const char*, const char*> displays[] = {
        {"", "DISPLAY is not set"}, {"DISPLAY=:4093", "the X display \":4093\" does not answer"}};
    for (const char* program : {"objscout", "plxconfig", "pcnode", "drvconsole"}) {
        for (const auto& [settings, why] : displays) {
            const Outcome o = run(env, program, "", settings);
            if (std::string(program) == "drvconsole" && *settings == '\0') {
                EXPECT_EQ(o.code, 1) << o.err;
                EXPECT_EQ(o.err.rfind("Error opening DMQ: ", 0), 0u) << o.err;
                continue;
            }
            EXPECT_EQ(o.code, kNoDisplay) << program << " " << settings << "\n" << o.err;
            EXPECT_EQ(o.err,
                      std::string(program) + ": no display to open a window on (" + why + ")\n")
                << program << " " << settings;
            EXPECT_EQ(o.out, "") << program;
            EXPECT_TRUE(nothing_started(env)) << program << " " << settings;
        }
    }
}

} // namespace
