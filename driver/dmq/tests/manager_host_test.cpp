// The manager in the host process brxhost, which has no QApplication: the
// console's loop runs on the host's main thread and ends in the end call.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "plx_process.h"
#include "plx_testenv.h"

namespace {

TEST(ManagerInHost, ConsoleLoopRunsOnTheMainThreadUntilTheEnd) {
    plxtest::TempDir dir;
    std::ofstream(dir.file("script.txt")) << "coldstart\nendxdi\n";
    std::string host = (plxtest::build_dir() / "bin" / "brxhost").string();
    std::string plugin = (plxtest::build_dir() / "tests" / "libdmqtestplugin.so").string();
    std::string cmd = host + " --workdir " + dir.path().string() + " --plugin " + plugin +
                      " --script " + dir.file("script.txt") + " --reply " +
                      dir.file("replies.txt") + " > " + dir.file("trace.txt") + " 2> " +
                      dir.file("stderr.txt");
    plxtest::ChildProcess p({"/bin/sh", "-c", cmd});
    ASSERT_EQ(p.wait_exit(std::chrono::seconds(60)), 0) << plxtest::slurp(dir.file("stderr.txt"));
    EXPECT_EQ(plxtest::slurp(dir.file("trace.txt")),
              "console created main=1\nbackup main=1\nstarted running=1\nconsole destroyed main=1\n"
              "stopped running=0\n");
}

} // namespace
