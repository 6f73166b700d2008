// brxhost drives the plug-in: start, parse, read, write, end, options.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include "host_run.h"

using hosttest::HostRun;

namespace {

// Runs brxhost as a child process with a test plug-in and checks it from outside: the replies to
// commands, the trace of calls into the plug-in, the plug-in's own output and the exit code. Most
// tests feed a script through HostRun; the last two talk to the host over its socket. A recurring
// rule is that a cold-started plug-in is ended exactly once, however the run finishes.
constexpr char kTags[] = "tag T0 type=0 driver=1 address=1.AO.3\n"
                         "tag T1 type=3 driver=2 address=2.AI.1\n"
                         "tag T2 type=7 driver=1 address=1.AI.3.ON\n"
                         "tag T3 type=6 driver=1 address=bad\n";

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(Brxhost, ColdStartParsesTheDriversTagsAndEndsOnceAtQuit) {
    HostRun h;
    h.config(kTags);
    // These commands run inside the plug-in at "op 17" and give the two output lines checked at
    // the end.
    h.probe(1, "client\npid\n");
    int rc = h.run("coldstart\nparse T0\nread T0\nread T2\nwrite T0 12\nop 18\nop 17\nquit\n",
                   {"--driver", "1", "--comm-timeout", "7"});
    EXPECT_EQ(rc, 0) << h.errors();
    auto r = h.replies();
    ASSERT_EQ(r.size(), 8u);
    // T0 and T2 parse and T3's address is rejected. T1 belongs to driver 2 and is not counted.
    EXPECT_EQ(r[0], "OK 0 parsed=2 rejected=1");
    EXPECT_EQ(r[1], "OK 0 device=100 property=85 reference=0 kind=1");
    EXPECT_EQ(r[2], "OK 0 7");
    EXPECT_EQ(r[3], "OK 0 \"seven\"");
    EXPECT_EQ(r[4], "OK 0 12");
    EXPECT_EQ(r[5], "OK 1");
    std::string t = h.trace();
    EXPECT_NE(t.find("coldstart driver=1 timeout=7 context=1"), std::string::npos) << t;
    // Only the tags of driver 1, each parsed once at the cold start.
    EXPECT_NE(t.find("parse tag=0 address=1.AO.3 type=0"), std::string::npos);
    EXPECT_NE(t.find("parse tag=2 address=1.AI.3.ON type=7"), std::string::npos);
    // T1 must not reach the plug-in at all.
    EXPECT_EQ(t.find("address=2.AI.1"), std::string::npos);
    // Reads and writes carry the parsed address, the buffer and its capacity.
    EXPECT_NE(t.find("read address=1.AO.3 device=100 reference=0 type=0 capacity=256"),
              std::string::npos);
    EXPECT_NE(t.find("read address=1.AI.3.ON device=102 reference=2 type=7 capacity=256"),
              std::string::npos);
    // The 12 from the script is already in the buffer when the plug-in is called.
    EXPECT_NE(t.find("write address=1.AO.3 device=100 reference=0 type=0 capacity=256 low16=12"),
              std::string::npos);
    // quit ends the plug-in, and leaving the program afterwards must not do so again.
    EXPECT_EQ(count(t, "endxdi"), 1u) << t;
    EXPECT_NE(t.find("endxdi calls=1"), std::string::npos);
    auto p = h.probe_out(1);
    ASSERT_EQ(p.size(), 2u);
    int id = std::stoi(p[0]);
    // A client id lies between 1 and 254.
    EXPECT_GT(id, 0);
    EXPECT_LT(id, 255);
    EXPECT_EQ(p[1], "0 same");
}

TEST(Brxhost, ReadValueBecomesTheTagsValue) {
    HostRun h;
    h.config(kTags);
    EXPECT_EQ(h.run("coldstart\nread T0\nget T0\nread T2\nget T2\n"), 0) << h.errors();
    auto r = h.replies();
    ASSERT_EQ(r.size(), 5u);
    // get shows the value and then the tag's type: 7 of type 0 here, "seven" of type 7 below.
    EXPECT_EQ(r[2], "OK 7 0 0");
    EXPECT_EQ(r[4], "OK \"seven\" 7 0");
}

// A read that stores nothing, as of a priority tag, finds the tag's value in
// the buffer and leaves it the tag's value, whatever the tag's type; a
// written value stays the tag's value.
TEST(Brxhost, ReadThatStoresNothingKeepsTheTagsValue) {
    HostRun h;
    // The values show up a wrong width or type: 1.5 would lose its fraction as an integer, and
    // 70001 would become 4465 in 16 bits.
    h.config("tag P type=0 driver=1 address=1.AO.3.PR value=8\n"
             "tag F type=3 driver=1 address=1.AO.4.PR value=1.5\n"
             "tag W type=5 driver=1 address=1.AO.5.PR value=70001\n"
             "tag S type=7 driver=1 address=1.AO.6.PR\n");
    EXPECT_EQ(h.run("coldstart\nset S abc\nread P\nget P\nread F\nget F\nread W\nget W\n"
                    "read S\nget S\nwrite P 9\nread P\nget P\n"),
              0)
        << h.errors();
    // One reply per command, in order. The last three show that the written 9 replaces the
    // configured 8 and survives a read.
    const std::vector<std::string> expected = {"OK 0 parsed=4 rejected=0",
                                               "OK",
                                               "OK 0 8",
                                               "OK 8 0 0",
                                               "OK 0 1.5",
                                               "OK 1.5 3 0",
                                               "OK 0 70001",
                                               "OK 70001 5 0",
                                               "OK 0 \"abc\"",
                                               "OK \"abc\" 7 0",
                                               "OK 0 9",
                                               "OK 0 9",
                                               "OK 9 0 0"};
    EXPECT_EQ(h.replies(), expected);
    // Shows that the host put the tag's value 8 into the buffer before it called the plug-in.
    EXPECT_NE(h.trace().find("read address=1.AO.3.PR device=100 reference=0 type=0 capacity=256 "
                             "low16=8"),
              std::string::npos)
        << h.trace();
}

TEST(Brxhost, ForeignPidIsNotTheProcessId) {
    HostRun h;
    h.probe(1, "pid\n");
    // The call still succeeds with this option; only the process id differs, where the first test
    // expects "same".
    EXPECT_EQ(h.run("coldstart\nop 17\nquit\n", {"--foreign-pid"}), 0) << h.errors();
    auto p = h.probe_out(1);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0], "0 foreign");
}

TEST(Brxhost, EndXdiAtEndOfScriptAndNeverWithoutColdStart) {
    HostRun h;
    // Without a quit, the end of the script must end the plug-in.
    EXPECT_EQ(h.run("coldstart\n"), 0);
    EXPECT_EQ(count(h.trace(), "endxdi"), 1u);
    HostRun cold;
    // A warm start alone leaves nothing to end, so quit makes no call.
    EXPECT_EQ(cold.run("warmstart\nquit\n"), 0);
    EXPECT_EQ(count(cold.trace(), "endxdi"), 0u);
    HostRun twice;
    // After an explicit endxdi, quit must not repeat it.
    EXPECT_EQ(twice.run("coldstart\nendxdi\nquit\n"), 0);
    EXPECT_EQ(count(twice.trace(), "endxdi"), 1u);
}

TEST(Brxhost, AnswersInfoBrowseAndCrossReference) {
    HostRun h;
    h.config("tag ctl type=6 driver=1 address=x\n");
    EXPECT_EQ(h.run("info\nbrowse\nxref\n"), 0) << h.errors();
    auto r = h.replies();
    ASSERT_EQ(r.size(), 6u);
    // The line break in the banner is shown as a backslash and an n, which keeps the reply on one
    // line.
    EXPECT_EQ(r[0], "OK 0 value82=82 title=\"Test driver\" banner=\"line 1\\nline 2\" value16=16 "
                    "value2=2 value36=36");
    // The number is the count of "- " lines that follow, as with xref below, which makes six
    // replies in all.
    EXPECT_EQ(r[1], "OK 2");
    EXPECT_EQ(r[2], "- \"12.AI.1\" 3");
    EXPECT_EQ(r[3], "- \"12.BV.2\" 6");
    EXPECT_EQ(r[4], "OK 1");
    EXPECT_EQ(r[5], "- 0 \"ctl\"");
}

TEST(Brxhost, ExitCodeOneWhenACommandFails) {
    HostRun h;
    // The second command still runs after the first has failed: an unknown tag gives error 4, an
    // unknown command error 2.
    EXPECT_EQ(h.run("get nosuchtag\nbogus\n"), 1);
    auto r = h.replies();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].rfind("ERR 4 ", 0), 0u) << r[0];
    EXPECT_EQ(r[1].rfind("ERR 2 ", 0), 0u) << r[1];
}

TEST(Brxhost, RefusesUnsafePluginsAndBadOptions) {
    HostRun h;
    ::chmod(h.plugin().c_str(), 0720);
    // Mode 0720 lets the group write to the plug-in. The host refuses to start with exit code 2,
    // as opposed to 1 for a failed command.
    EXPECT_EQ(h.run("quit\n"), 2);
    EXPECT_NE(h.errors().find("others than its owner and root may write"), std::string::npos)
        << h.errors();

    HostRun relative;
    relative.write("script.txt", "quit\n");
    // Started without HostRun's run, so that the plug-in path can be relative, which is refused as
    // well.
    plxtest::ChildProcess p({(plxtest::build_dir() / "bin" / "brxhost").string(), "--plugin",
                             "plugin.so", "--workdir", relative.dir(), "--script",
                             relative.file("script.txt")});
    EXPECT_EQ(p.wait_exit(), 2);

    HostRun bad;
    EXPECT_EQ(bad.run("quit\n", {"--driver", "x"}), 2);
    // A tag line with nothing but a name is an error, and the message must give the file and the
    // line number.
    bad.config("tag broken\n");
    EXPECT_EQ(bad.run("quit\n"), 2);
    EXPECT_NE(bad.errors().find("host.cfg:1"), std::string::npos) << bad.errors();
}

TEST(Brxhost, RunsFunctionsOnTheMainThreadWithoutBlockingTheCaller) {
    HostRun h;
    h.probe(1, "mainthread\n");
    EXPECT_EQ(h.run("coldstart\nop 17\nquit\n"), 0) << h.errors();
    auto p = h.probe_out(1);
    ASSERT_EQ(p.size(), 1u);
    // Both queued functions ran, both on the main thread, and the caller did not have to wait for
    // them.
    EXPECT_EQ(p[0], "ran=2 on_main=2 fast=1");
}

TEST(Brxhost, SocketHasModeOwnerOnlyAndAnswersCommands) {
    HostRun h;
    std::string path = h.file("host.sock");
    h.write("script.txt", "");
    plxtest::ChildProcess p({(plxtest::build_dir() / "bin" / "brxhost").string(), "--plugin",
                             h.plugin(), "--workdir", h.dir(), "--socket", path});
    // The child starts in its own time, and connecting before the socket exists would fail.
    ASSERT_TRUE(plxtest::wait_until([&] { return std::filesystem::exists(path); }));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits, leaving read and write for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr is zeroed and its last byte is left out, so the path stays terminated.
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::string cmds = "warmstart\nquit\n";
    // Both commands go out in one send, so the host has to separate them by line.
    ASSERT_EQ(::send(fd, cmds.data(), cmds.size(), 0), static_cast<ssize_t>(cmds.size()));
    std::string got;
    char buf[256];
    // The replies may arrive in pieces. The loop ends when the host closes the connection after
    // quit.
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        got.append(buf, static_cast<size_t>(n));
    ::close(fd);
    EXPECT_EQ(got, "OK 0\nOK\n");
    EXPECT_EQ(p.wait_exit(), 0);
}

TEST(Brxhost, StopSignalEndsTheColdStartedPlugin) {
    HostRun h;
    std::string path = h.file("host.sock");
    // exec replaces the shell with brxhost, so p.pid() is the host itself and gets the signal. The
    // shell is there only to send the output to trace.txt.
    plxtest::ChildProcess p({"/bin/sh", "-c",
                             "exec " + (plxtest::build_dir() / "bin" / "brxhost").string() +
                                 " --plugin " + h.plugin() + " --workdir " + h.dir() +
                                 " --socket " + path + " > " + h.file("trace.txt")});
    ASSERT_TRUE(plxtest::wait_until([&] { return std::filesystem::exists(path); }));
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::send(fd, "coldstart\n", 10, 0), 10);
    char buf[64];
    // Waiting for the reply makes sure the cold start is done before the signal is sent; otherwise
    // there might be nothing to end.
    ASSERT_GT(::recv(fd, buf, sizeof buf, 0), 0);
    ::kill(p.pid(), SIGTERM);
    // A stop by signal gives exit code 1, where quit gives 0.
    EXPECT_EQ(p.wait_exit(), 1);
    ::close(fd);
    EXPECT_EQ(count(h.trace(), "endxdi"), 1u) << h.trace();
}
