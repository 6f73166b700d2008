// Configuration values through the system layer: the read protocols, names,
// writes, deletes, and writers in two processes.
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "osa.h"
#include "plx_testenv.h"

namespace {

// Drives the configuration readers, writers and deletes through the C interface, on a store file
// that a test fills beforehand or leaves to the init. The fixture holds the environment that names
// the store and the log, and closes the system layer after a test that opened it. Effects are
// checked through later reads and, where the stored form or a message matters, in the text of the
// store or the log. The last test lets two peer processes write to one store and reads their
// values back here.
const std::string params_section = std::string("[") + plxtest::kParametersKey;

using plxtest::slurp;

// The search resumes one character after a hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class OsaConfig : public ::testing::Test {
protected:
    // Replaces the store as a writer does, so readers notice at once.
    void write_store(const std::string& body) { plxtest::write_store(env.registry(), log(), body); }
    std::string log() const { return env.file("osa.log"); }
    // The store is written before OSAInit, so the init already sees it. A failed ASSERT here
    // returns from start() alone; started then stays false and TearDown skips the close.
    void start(const std::string& body = "") {
        write_store(body);
        ASSERT_TRUE(OSAInit());
        started = true;
    }
    void TearDown() override {
        if (started)
            OSAClose();
    }

    plxtest::StackEnv env;
    // Tests that call OSAInit themselves must set this too, or the layer would stay initialised
    // for the next test in the process.
    bool started = false;
};

struct ReadCase {
    const char* name;
    bool list;
    bool null_buffer;
    // Passed in as the size; the size field below is what the call must leave there.
    uint32_t capacity;
    const char* def; // a list default holds its NULs
    BOOLEAN result;
    uint32_t size;
    std::string content; // "" when the buffer must stay untouched
};

// A null buffer asks for the size needed, ending NULs included: "abc" gives 4. With a buffer, a
// stored value reports its own size even when it does not fit, but a default leaves the size at
// the capacity, both when it fits (10 stays 10) and when it is refused (4 stays 4, though "dflt"
// needs 5).
TEST_F(OsaConfig, StringReadersFollowTheSizeProtocol) {
    // The section constant has no closing bracket, so each body appends its key path and the
    // bracket. The hex(7) lists hold two octets per character, low octet first: List is a, NUL, b,
    // c, NUL, NUL and reads back as 6 octets. Open lacks the NUL that ends a list; the reader adds
    // it, which makes 3.
    start(params_section + "\\Cfg]\n"
                           "\"Text\"=\"abc\"\n"
                           "\"Empty\"=hex(1):\n"
                           "\"Bare\"=hex:61,62,63\n"
                           "\"Number\"=dword:0000002a\n"
                           "\"List\"=hex(7):61,00,00,00,62,00,63,00,00,00,00,00\n"
                           "\"Open\"=hex(7):61,00,00,00\n");
    using namespace std::string_literals;
    // The s suffix keeps the NULs inside the expected contents, where a plain literal would end at
    // the first. An empty string that was really written is "\0"s, since "" stands for an
    // untouched buffer.
    const ReadCase cases[] = {
        {"Text", false, true, 0, "dflt", TRUE, 4, ""},
        {"Text", false, false, 4, "dflt", TRUE, 4, "abc\0"s},
        {"Text", false, false, 3, "dflt", FALSE, 4, ""},
        {"Empty", false, true, 0, nullptr, TRUE, 1, ""},
        {"Empty", false, false, 10, nullptr, TRUE, 1, "\0"s},
        {"Empty", false, false, 0, nullptr, FALSE, 1, ""},
        {"Bare", false, false, 10, nullptr, TRUE, 4, "abc\0"s},
        {"Bare", false, false, 3, nullptr, FALSE, 4, ""},
        {"Number", false, false, 10, "dflt", TRUE, 10, "dflt\0"s},
        {"Missing", false, true, 0, "dflt", TRUE, 5, ""},
        {"Missing", false, false, 4, "dflt", FALSE, 4, ""},
        {"Missing", false, false, 10, "dflt", TRUE, 10, "dflt\0"s},
        {"Missing", false, true, 7, nullptr, TRUE, 1, ""},
        {"Missing", false, false, 5, nullptr, TRUE, 5, "\0"s},
        {"List", true, true, 0, nullptr, TRUE, 6, ""},
        {"List", true, false, 6, nullptr, TRUE, 6, "a\0bc\0\0"s},
        {"List", true, false, 5, nullptr, FALSE, 6, ""},
        {"Open", true, false, 10, nullptr, TRUE, 3, "a\0\0"s},
        {"Text", true, false, 10, nullptr, TRUE, 5, "abc\0\0"s},
        {"Empty", true, false, 10, nullptr, TRUE, 1, "\0"s},
        {"Missing", true, true, 0, "x\0yz\0", TRUE, 6, ""},
        {"Missing", true, false, 6, "x\0yz\0", TRUE, 6, "x\0yz\0\0"s},
        {"Missing", true, false, 5, "x\0yz\0", FALSE, 5, ""},
        {"Missing", true, true, 0, nullptr, TRUE, 1, ""},
    };
    for (const ReadCase& c : cases) {
        char buf[16];
        std::memset(buf, '#', sizeof buf);
        uint32_t size = c.capacity;
        std::string path = std::string("Cfg\\") + c.name;
        char* target = c.null_buffer ? nullptr : buf;
        BOOLEAN result = c.list ? OSAReadMultiString(path.c_str(), target, &size, c.def)
                                : OSAReadString(path.c_str(), target, &size, c.def);
        std::string where = std::string(c.name) + (c.list ? " list" : "") + " capacity " +
                            std::to_string(c.capacity);
        EXPECT_EQ(result, c.result) << where;
        EXPECT_EQ(size, c.size) << where;
        // A call that writes nothing must leave all 16 fill characters. Otherwise the octet after
        // the content must still be the fill: "abc" takes octets 0 to 3, and octet 4 stays '#'.
        std::string expected = c.content.empty() ? std::string(sizeof buf, '#') : c.content;
        EXPECT_EQ(std::string(buf, expected.size()), expected) << where;
        if (!c.content.empty()) {
            EXPECT_EQ(buf[expected.size()], '#') << where;
        }
    }
    uint32_t size = 10;
    char buf[10];
    // A null path or size pointer is refused even though a default is given.
    EXPECT_FALSE(OSAReadString(nullptr, buf, &size, "d"));
    EXPECT_FALSE(OSAReadString("Cfg\\Text", buf, nullptr, "d"));
    EXPECT_FALSE(OSAReadMultiString(nullptr, buf, &size, "d"));
}

TEST_F(OsaConfig, ReadLongTakesOnlyADword) {
    start(params_section + "\\Cfg]\n"
                           "\"Dword\"=dword:fffffffe\n"
                           "\"Text\"=\"42\"\n"
                           "\"Four\"=hex:2a,00,00,00\n"
                           "\"Short\"=hex(4):2a,00\n");
    // Type and length must both fit: the text 42 and the untyped octets 2a,00,00,00 fall back to
    // the default 7, and so does hex(4) with two octets. The dword fffffffe comes back as the
    // signed -2, under either spelling of its name.
    const struct {
        const char* path;
        int32_t expected;
    } cases[] = {
        {"Cfg\\Dword", -2}, {"cfg\\DWORD", -2},  {"Cfg\\Text", 7},   {"Cfg\\Four", 7},
        {"Cfg\\Short", 7},  {"Cfg\\Missing", 7}, {"None\\Dword", 7}, {nullptr, 7},
    };
    for (const auto& c : cases) {
        int32_t value = 0;
        // The result is TRUE even for a null path, so it does not tell a stored value from the
        // default.
        EXPECT_TRUE(OSAReadLong(c.path, &value, 7));
        EXPECT_EQ(value, c.expected) << (c.path ? c.path : "NULL");
    }
    EXPECT_TRUE(OSAReadLong("Cfg\\Dword", nullptr, 7));
}

TEST_F(OsaConfig, WritesCreateKeysAndReadBack) {
    start();
    ASSERT_TRUE(OSAWriteLong("Nl\\Port_Table\\Entry3\\Dnet", -5));
    ASSERT_TRUE(OSAWriteString("Nl\\Port_Table\\Entry3\\Name", "C:\\x \"y\""));
    ASSERT_TRUE(OSAWriteMultiString("Tsml\\List", "one\0two\0"));
    ASSERT_TRUE(OSAWriteLong("TopLevel", 9));
    // The same value in other capitals: this must replace the -5 written first, not add a second
    // entry.
    ASSERT_TRUE(OSAWriteLong("NL\\PORT_TABLE\\ENTRY3\\DNET", 6));

    int32_t n = 0;
    OSAReadLong("nl\\port_table\\entry3\\dnet", &n, 0);
    EXPECT_EQ(n, 6);
    OSAReadLong("TopLevel", &n, 0);
    EXPECT_EQ(n, 9);
    char buf[32];
    uint32_t size = sizeof buf;
    ASSERT_TRUE(OSAReadString("Nl\\Port_Table\\Entry3\\Name", buf, &size, nullptr));
    EXPECT_STREQ(buf, "C:\\x \"y\"");
    size = sizeof buf;
    ASSERT_TRUE(OSAReadMultiString("Tsml\\List", buf, &size, nullptr));
    // The literal brings its own closing NUL, so the list has 4 + 4 + 1 = 9 octets, the last one
    // ending the list.
    EXPECT_EQ(std::string(buf, size), std::string("one\0two\0\0", 9));

    std::string text = slurp(env.registry());
    // The entry keeps the spelling of the first write with the number of the second. In text,
    // backslashes and quotes are escaped.
    EXPECT_NE(text.find(params_section + "\\Nl\\Port_Table\\Entry3]\n\"Dnet\"=dword:00000006\n"
                                         "\"Name\"=\"C:\\\\x \\\"y\\\"\"\n"),
              std::string::npos)
        << text;
    EXPECT_FALSE(OSAWriteString("Nl\\X", nullptr));
    EXPECT_FALSE(OSAWriteLong(nullptr, 1));
}

TEST_F(OsaConfig, LongNamesAreCutTo25CharactersWithALogLine) {
    // Both names are exactly 25 characters long, the most that passes uncut.
    start(params_section + "\\Abcdefghijklmnopqrstuvwxy]\n\"Value_name_of_25_chars_xx\"=dword:1\n");
    int32_t n = 0;
    // Key and value name are both cut here, the next read cuts nothing, and the write cuts its
    // 26-character key: 2 + 0 + 1 gives the 3 log lines expected below.
    OSAReadLong("Abcdefghijklmnopqrstuvwxy_more_chars\\Value_name_of_25_chars_xx_longer", &n, 0);
    EXPECT_EQ(n, 1);
    OSAReadLong("Abcdefghijklmnopqrstuvwxy\\Value_name_of_25_chars_xx", &n, 0);
    ASSERT_TRUE(OSAWriteLong("Abcdefghijklmnopqrstuvwxy_\\Value_name_of_25_chars_xx", 2));
    OSAReadLong("Abcdefghijklmnopqrstuvwxy\\Value_name_of_25_chars_xx", &n, 0);
    EXPECT_EQ(n, 2);
    std::string text = slurp(log());
    EXPECT_EQ(occurrences(text, "] ERROR: Internal: Configuration entry name is too long, "
                                "truncating.\r\n"),
              3u)
        << text;
}

TEST_F(OsaConfig, DeleteKeyRemovesAValueOrAKeyTree) {
    start(params_section + "\\Del]\n\"Value\"=dword:1\n\"Both\"=dword:2\n" + params_section +
          "\\Del\\Tree\\Deep]\n\"X\"=dword:3\n" + params_section + "\\Del\\Both]\n" +
          params_section + "\\Del\\Treetop]\n\"Y\"=dword:4\n");
    int32_t n = 0;
    EXPECT_TRUE(OSADeleteKey("Del\\value"));
    // The default -1 was never stored, so reading it shows that the value is gone.
    EXPECT_TRUE(OSAReadLong("Del\\Value", &n, -1) && n == -1);

    // The key goes with everything below it, but Treetop, which merely begins with the same
    // letters, must stay.
    EXPECT_TRUE(OSADeleteKey("DEL\\TREE"));
    EXPECT_TRUE(OSAReadLong("Del\\Tree\\Deep\\X", &n, -1) && n == -1);
    EXPECT_TRUE(OSAReadLong("Del\\Treetop\\Y", &n, -1) && n == 4);

    // A value and a key of the same name: the value goes first.
    EXPECT_TRUE(OSADeleteKey("Del\\Both"));
    EXPECT_EQ(slurp(env.registry()).find("\"Both\""), std::string::npos);
    EXPECT_NE(slurp(env.registry()).find("\\Del\\Both]"), std::string::npos);
    EXPECT_TRUE(OSADeleteKey("Del\\Both"));
    EXPECT_EQ(slurp(env.registry()).find("\\Del\\Both]"), std::string::npos);

    EXPECT_FALSE(OSADeleteKey("Del\\Nothing"));
    EXPECT_FALSE(OSADeleteKey("Nowhere\\Nothing"));
    // An empty path must not stand for the parameters key itself, which would take the whole
    // configuration along; the last check finds Treetop still there.
    EXPECT_FALSE(OSADeleteKey(""));
    EXPECT_FALSE(OSADeleteKey(nullptr));
    EXPECT_NE(slurp(env.registry()).find("\\Parameters\\Del\\Treetop]"), std::string::npos);
}

TEST_F(OsaConfig, AStoreThatCannotBeWrittenStillReads) {
    // Points the store into a directory that does not exist, before the init. OSAInit must still
    // succeed and reads give their defaults, while writes and deletes report failure.
    setenv("PELORIX_REGISTRY", env.file("no-such-dir/pelorix.reg").c_str(), 1);
    ASSERT_TRUE(OSAInit());
    started = true;
    int32_t n = 0;
    EXPECT_TRUE(OSAReadLong("Nl\\Value", &n, 11));
    EXPECT_EQ(n, 11);
    EXPECT_FALSE(OSAWriteLong("Nl\\Value", 1));
    EXPECT_FALSE(OSADeleteKey("Nl"));
}

// A setting the store could not take runs with its default: the start says so,
// with the line to mend.
TEST_F(OsaConfig, SkippedStoreLinesAreLoggedAtStart) {
    // The g is no hex digit, so the line is dropped whole instead of being read as 2.
    start(params_section + "\\Tsml]\n\"Max_Processes\"=dword:0000002g\n[Unclosed\n");
    int32_t n = 0;
    EXPECT_TRUE(OSAReadLong("Tsml\\Max_Processes", &n, 10));
    EXPECT_EQ(n, 10);
    std::string text = slurp(log());
    const std::string where = "WARNING: Configuration store " + env.registry() + ", line ";
    EXPECT_NE(text.find(where + "7 skipped: unexpected text after the value\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(where + "8 skipped: section not closed by ']'\r\n"), std::string::npos)
        << text;
}

TEST_F(OsaConfig, FirstInitCreatesTheConfigurationKey) {
    // No store is written beforehand, so the section found below must come from the init.
    ASSERT_TRUE(OSAInit());
    started = true;
    EXPECT_NE(slurp(env.registry()).find(params_section + "]"), std::string::npos);
}

pid_t start_peer(const std::string& prefix, int count) {
    std::string program = (plxtest::build_dir() / "tests" / "osa_config_peer").string();
    std::string n = std::to_string(count);
    pid_t pid = fork();
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), prefix.c_str(), n.c_str(), (char*)nullptr);
        // Reached only when exec fails. _exit leaves out the exit handlers and buffered output
        // copied from the parent, and 127 counts as a failure in exited_cleanly().
        _exit(127);
    }
    return pid;
}

bool exited_cleanly(pid_t pid) {
    int status = -1;
    // With WNOHANG, waitpid returns 0 while the child runs, so the wait succeeds only once the
    // child is reaped and status is filled in.
    bool ended = plxtest::wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                                     std::chrono::seconds(20));
    if (!ended)
        kill(pid, SIGKILL);
    // A peer ended by a signal has no exit code, hence WIFEXITED first; code 0 means that its
    // every write succeeded.
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each peer stores 60 values one at a time, so their writes can interleave. A writer that put back
// an outdated copy of the store would drop values of the other, and one of the 120 reads would
// then give -1.
TEST_F(OsaConfig, TwoProcessesWritingAtOnceLoseNothing) {
    start();
    constexpr int count = 60;
    pid_t a = start_peer("PeerA", count);
    pid_t b = start_peer("PeerB", count);
    EXPECT_TRUE(exited_cleanly(a));
    EXPECT_TRUE(exited_cleanly(b));
    // This process was initialised before the peers wrote, so these reads also depend on its
    // noticing changes made from outside.
    for (const char* prefix : {"PeerA", "PeerB"}) {
        for (int i = 0; i < count; ++i) {
            std::string path = std::string(prefix) + "\\V" + std::to_string(i);
            int32_t n = -1;
            OSAReadLong(path.c_str(), &n, -1);
            EXPECT_EQ(n, i) << path;
        }
    }
}

} // namespace
