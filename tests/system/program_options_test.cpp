// Every program of the system as a new user first meets it: --help prints
// the usage on standard output, --version the project's version, both with
// exit code 0; an unknown option prints the usage on standard error with
// the program's code for wrong arguments. None of them starts anything: the
// run directory stays empty (no socket, lock or status file) and no
// configuration store is written.
#include <filesystem>

#include <gtest/gtest.h>

#include "plx_testenv.h"

namespace {

struct Program {
    const char* name;
    int wrong_arguments;
};

// devtplc keeps its own code for wrong arguments, 1.
constexpr Program kPrograms[] = {{"pelorix", 2},     {"plxreg", 2},     {"plxsample", 2},
                                 {"plxgwsample", 2}, {"plxbrowse", 2},  {"brxhost", 2},
                                 {"devtplc", 1},     {"bench_stack", 2}};

struct Outcome {
    int code;
    std::string out, err;
};

Outcome run(const plxtest::StackEnv& env, const std::string& program, const std::string& option) {
    const std::string out = env.file("out.txt"), err = env.file("err.txt");
    const std::string command = (plxtest::build_dir() / "bin" / program).string() + " " + option +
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
