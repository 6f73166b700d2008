// plxbrowse's command line: wrong arguments are refused before anything
// starts, and without a running service it says so and fails.
#include <gtest/gtest.h>

#include "plx_testenv.h"

namespace {

// The exit status and the printed lines of one run in the environment.
std::pair<int, std::string> browse(const std::string& args) {
    const std::string out = plxtest::command_output(
        (plxtest::build_dir() / "bin" / "plxbrowse").string() + " " + args + " 2>&1; echo $?");
    const size_t last = out.find_last_of('\n', out.size() - 2);
    const std::string code = out.substr(last == std::string::npos ? 0 : last + 1);
    return {std::atoi(code.c_str()), out};
}

TEST(BrowseArguments, WrongArgumentsAreRefusedWithTheUsage) {
    for (const char* args :
         {"", "list", "list x", "list 1 2", "list 4194304", "read 1 2 3", "read 1 2 3 4 5 6",
          "read 1 1024 1 85", "read 1 2 3 4 -1", "read 1 2 3 4 2147483648", "write 1 2 3 4",
          "write 1 2 3 4 real:1 0", "write 1 2 3 4 real:1 17", "erase 1 2 3 4"}) {
        const auto [code, out] = browse(args);
        EXPECT_EQ(code, 2) << args << "\n" << out;
        EXPECT_NE(out.find("usage: plxbrowse list DEVICE"), std::string::npos) << args;
    }
}

TEST(BrowseArguments, WithoutAServiceTheLibraryDoesNotStart) {
    plxtest::StackEnv env;
    for (const char* args : {"list 1234", "write 1234 2 1 85 real:1.5 8"}) {
        const auto [code, out] = browse(args);
        EXPECT_EQ(code, 1) << args << "\n" << out;
        EXPECT_NE(out.find("plxbrowse: the client library did not start"), std::string::npos)
            << out;
    }
}

} // namespace
