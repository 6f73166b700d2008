// The log: line formats in the file and on standard error, cuts, failures of
// opening the log, several writers, and panic.
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "osa.h"
#include "plx_testenv.h"

namespace {

// Puts a configuration store in place, initialises the layer, logs through it and compares what
// reaches the log file or standard error. The fixture writes the store, which has to be done
// before OSAInit, since a test changes the destination by a new store and a new init. Standard
// error is read back through StderrCapture, the log file through lines_of or a plain search. The
// tests with several writers number their lines and leave the check to expect_intact, which
// accepts any order between writers.
const std::string osa_section =
    "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Pelorix\\Parameters\\OSA]\n";

using plxtest::slurp;

// Returns the pieces before each line end: "a\r\nb\r\n" gives "a" and "b", with start at 6, the
// size. Empty text gives no lines. An unterminated tail is not returned but fails the expectation.
std::vector<std::string> lines_of(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + end.size();
    }
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

// Wraps after 2^32 ms, about 49.7 days, so callers have to compare differences, not values.
uint32_t now_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

// Sends standard error to a file while it lives.
class StderrCapture {
public:
    explicit StderrCapture(std::string file) : file_(std::move(file)) {
        // The duplicate keeps the real standard error reachable, so it has to be taken before dup2
        // replaces the descriptor. O_TRUNC drops what an earlier capture left in the same file.
        saved_ = dup(STDERR_FILENO);
        int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrCapture() { restore(); }
    std::string text() {
        restore();
        return slurp(file_);
    }

private:
    void restore() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            // Makes a second call do nothing: the destructor runs after text() has already
            // restored, and closing the old number again could hit a descriptor opened since.
            saved_ = -1;
        }
    }
    std::string file_;
    int saved_;
};

class OsaLog : public ::testing::Test {
protected:
    // Replaces the whole store. The temporary stream ends with its statement, which flushes and
    // closes the file before the rename.
    void write_store(const std::string& body) {
        std::string temp = env.registry() + ".new";
        std::ofstream(temp) << "Windows Registry Editor Version 5.00\n\n" << body;
        std::filesystem::rename(temp, env.registry());
    }
    void use_log_file() { write_store(osa_section + "\"LogFile\"=\"" + log() + "\"\n"); }
    std::string log() const { return env.file("osa.log"); }

    plxtest::StackEnv env;
};

TEST_F(OsaLog, FileLinesCarryTickProcessAndLevel) {
    use_log_file();
    ASSERT_TRUE(OSAInit());
    uint32_t before = now_ms();
    // Level 4 is the one expected to leave no line; 7 and -1 have no word but are still written,
    // hence six expected lines for seven calls.
    const int32_t levels[] = {0, 1, 2, 3, 4, 7, -1};
    for (int32_t level : levels)
        OSALogMessage(level, "message %d at %s", static_cast<int>(level), "level");
    uint32_t after = now_ms();
    OSAClose();

    const char* words[] = {"EMERGENCY", "ERROR", "WARNING", "INFO", "", ""};
    const int32_t written[] = {0, 1, 2, 3, 7, -1};
    std::vector<std::string> lines = lines_of(slurp(log()), "\r\n");
    ASSERT_EQ(lines.size(), 6u);
    // Ten digits are enough for the largest 32-bit tick, 4294967295; the length check below adds
    // the minimum width of nine.
    std::regex form(R"(( {0,8}\d{1,10}): \[(\d+)\] ([A-Z]*): message (-?\d+) at level)");
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, form)) << lines[i];
        EXPECT_GE(m[1].length(), 9);
        uint32_t tick = static_cast<uint32_t>(std::stoul(m[1].str()));
        // Unsigned differences hold across a wrap: with before 4294967290 and after 4 the span is
        // 10, and a tick of 1 lies 7 into it. A tick earlier than before gives a huge difference
        // and fails.
        EXPECT_LE(tick - before, after - before) << "tick outside the calls";
        EXPECT_EQ(std::stoul(m[2].str()), static_cast<unsigned long>(getpid()));
        EXPECT_EQ(m[3].str(), words[i]);
        EXPECT_EQ(std::stoi(m[4].str()), written[i]);
    }
}

// A flood of one kind of line leaves a few lines, and the next line of that
// kind written later says how many were left out; other kinds are not held.
TEST_F(OsaLog, LimitedLinesOfAFloodAreCounted) {
    use_log_file();
    ASSERT_TRUE(OSAInit());
    for (int i = 0; i < 10000; ++i)
        OSALogLimited(OSA_LOG_WARNING, "flood %d", i);
    OSALogLimited(OSA_LOG_WARNING, "another kind");
    auto count_of = [&](const std::string& text) {
        std::string all = slurp(log());
        size_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_LE(count_of("flood "), 10u) << "at most a few a second";
    EXPECT_EQ(count_of("another kind"), 1u);
    size_t calls = 10000;
    // Each probe is itself one more flood call, added to calls, until one is let through and
    // brings the count of those left out.
    ASSERT_TRUE(plxtest::wait_until(
        [&] {
            ++calls;
            OSALogLimited(OSA_LOG_WARNING, "flood %d", -1);
            return count_of("more lines of the kind below were left out") > 0;
        },
        std::chrono::seconds(5)));
    std::regex counted(R"(WARNING: (\d+) more lines of the kind below were left out\r\n)"
                       R"([^\r]*WARNING: flood -1\r\n$)");
    std::smatch m;
    std::string all = slurp(log());
    ASSERT_TRUE(std::regex_search(all, m, counted)) << all;
    // With 10020 calls and 11 flood lines in the file, for example, the count has to be 10009. The
    // line with the count does not contain "flood ", so it is not taken for one of them.
    EXPECT_EQ(std::stoul(m[1].str()) + count_of("flood "), calls)
        << "every line is either written or counted";
    OSAClose();
}

TEST_F(OsaLog, WithoutAFileLinesGoToStandardError) {
    ASSERT_TRUE(OSAInit());
    StderrCapture err(env.file("stderr"));
    OSALogMessage(OSA_LOG_WARNING, "careful %s", "now");
    OSALogMessage(OSA_LOG_DEBUG, "never seen");
    OSALogMessage(7, "odd level");
    std::string text = err.text();
    OSAClose();
    // Lines here carry no tick or process and end in a bare line feed; the unknown level leaves an
    // empty word before the colon.
    EXPECT_EQ(text, "PELORIX WARNING: careful now\nPELORIX : odd level\n");
}

TEST_F(OsaLog, LongMessagesAreCutAt1023Characters) {
    const std::string long_text(2000, 'x');
    use_log_file();
    ASSERT_TRUE(OSAInit());
    OSALogMessage(OSA_LOG_INFO, "%s", long_text.c_str());
    OSAClose();
    std::string file = slurp(log());
    // The limit covers the prefix too, and the line end comes on top: 1023 + 2 = 1025 octets.
    ASSERT_EQ(file.size(), 1023u + 2);
    EXPECT_EQ(file.substr(1021), "xx\r\n");

    write_store("");
    ASSERT_TRUE(OSAInit());
    StderrCapture err(env.file("stderr"));
    OSALogMessage(OSA_LOG_INFO, "%s", long_text.c_str());
    std::string text = err.text();
    OSAClose();
    // The prefix "PELORIX INFO: " takes 14 of the 1023, leaving 1009 for the text.
    EXPECT_EQ(text, "PELORIX INFO: " + long_text.substr(0, 1023 - 14) + "\n");
}

// Two store bodies are markers, not store text: an empty one points PELORIX_REGISTRY at a
// directory, "big" at the oversized file.
struct OpenFailure {
    std::string store_body;
    std::string line;
};

// A failed first OSAInit reports why on standard error and leaves the layer
// uninitialised: the next OSAInit does the whole work again.
TEST_F(OsaLog, ALogThatCannotBeOpenedFailsInit) {
    // Types 4 and 7 are the registry's dword and multi-string; the error numbers are Linux errno
    // values, such as 2 for a missing directory. An unreadable store gives two lines, first for
    // the store, then for the value.
    const OpenFailure cases[] = {
        {osa_section + "\"LogFile\"=dword:00000001\n",
         "PELORIX ERROR: Invalid LogFile parameter. Type: 4\n"},
        {osa_section + "\"LogFile\"=hex(7):61,00,00,00,00,00\n",
         "PELORIX ERROR: Invalid LogFile parameter. Type: 7\n"},
        {osa_section + "\"LogFile\"=\"" + env.file("no/such/dir.log") + "\"\n",
         "PELORIX ERROR: Cannot open specified log file: Error=2\n"},
        {osa_section + "\"LogFile\"=\"" + env.dir().path().string() + "\"\n",
         "PELORIX ERROR: Cannot open specified log file: Error=21\n"},
        {osa_section + "\"LogFile\"=\"" + std::string(1100, 'l') + "\"\n",
         "PELORIX ERROR: Can't read LOG_FILE. error = 36\n"},
        {"", "PELORIX ERROR: Can't read the configuration store " + env.dir().path().string() +
                 ": Is a directory\nPELORIX ERROR: Can't read LOG_FILE. error = 21\n"},
        {"big", "PELORIX ERROR: Can't read the configuration store " + env.file("big.reg") +
                    ": File too large\nPELORIX ERROR: Can't read LOG_FILE. error = 27\n"},
    };
    // A store beyond 64 MiB is no store; the file is sparse, so it costs nothing.
    std::ofstream(env.file("big.reg")).close();
    std::filesystem::resize_file(env.file("big.reg"), (64u << 20) + 1);
    for (const OpenFailure& c : cases) {
        if (c.store_body.empty())
            setenv("PELORIX_REGISTRY", env.dir().path().c_str(), 1);
        else if (c.store_body == "big")
            setenv("PELORIX_REGISTRY", env.file("big.reg").c_str(), 1);
        else
            write_store(c.store_body);
        StderrCapture err(env.file("stderr"));
        EXPECT_FALSE(OSAInit());
        EXPECT_EQ(err.text(), c.line);

        // write_store writes to env.registry() whatever the variable says, so the variable has to
        // point back there before the good store can take effect.
        setenv("PELORIX_REGISTRY", env.registry().c_str(), 1);
        use_log_file();
        ASSERT_TRUE(OSAInit());
        OSALogMessage(OSA_LOG_INFO, "initialised again");
        ASSERT_TRUE(OSAClose());
        EXPECT_NE(slurp(log()).find("INFO: initialised again\r\n"), std::string::npos) << c.line;
        // Otherwise the next round could find this round's line.
        std::filesystem::remove(log());
    }
}

// Checks every line of a log written by several writers: whole, well formed,
// and each writer's lines in order.
void expect_intact(const std::string& file, int writers, int per_writer) {
    std::vector<std::string> lines = lines_of(slurp(file), "\r\n");
    ASSERT_EQ(lines.size(), static_cast<size_t>(writers * per_writer));
    std::regex form(R"( *\d+: \[\d+\] INFO: writer (\d+) line (\d+) (y+))");
    std::vector<int> next(writers, 0);
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, form)) << line;
        int writer = std::stoi(m[1].str());
        ASSERT_LT(writer, writers);
        // Each writer's numbers have to run 0, 1, 2 and so on, so a lost, repeated or swapped line
        // fails, while writers may alternate freely.
        EXPECT_EQ(std::stoi(m[2].str()), next[writer]++);
        EXPECT_EQ(m[3].length(), 300);
    }
}

TEST_F(OsaLog, LinesOfThreadsNeverInterleave) {
    use_log_file();
    ASSERT_TRUE(OSAInit());
    constexpr int writers = 4;
    constexpr int per_writer = 300;
    std::vector<std::thread> threads;
    const std::string padding(300, 'y');
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < per_writer; ++i)
                OSALogMessage(OSA_LOG_INFO, "writer %d line %d %s", w, i, padding.c_str());
        });
    for (std::thread& t : threads)
        t.join();
    OSAClose();
    expect_intact(log(), writers, per_writer);
}

TEST_F(OsaLog, ProcessesShareOneLogFile) {
    // This process does not call OSAInit; each peer does, and finds the store, and so the shared
    // file, by the environment it inherits.
    use_log_file();
    constexpr int writers = 3;
    constexpr int per_writer = 300;
    std::string program = (plxtest::build_dir() / "tests" / "osa_log_peer").string();
    std::vector<pid_t> peers;
    for (int w = 0; w < writers; ++w) {
        pid_t pid = fork();
        if (pid == 0) {
            std::string id = std::to_string(w), n = std::to_string(per_writer);
            execl(program.c_str(), program.c_str(), id.c_str(), n.c_str(), (char*)nullptr);
            _exit(127);
        }
        peers.push_back(pid);
    }
    for (pid_t pid : peers) {
        int status = -1;
        bool ended = plxtest::wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                                         std::chrono::seconds(20));
        if (!ended)
            kill(pid, SIGKILL);
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    expect_intact(log(), writers, per_writer);
}

TEST_F(OsaLog, PanicLogsAndExitsWithCodeOne) {
    use_log_file();
    ASSERT_TRUE(OSAInit());
    // The panic runs in a child process, so this process stays initialised and can go on to read
    // what the child wrote to the file.
    EXPECT_EXIT(OSAPanic("CheckPool", "pool %d broken", 3), ::testing::ExitedWithCode(1),
                "^PELORIX EMERGENCY: Assertion failed in CheckPool\\(\\): pool 3 broken\n$");
    EXPECT_NE(slurp(log()).find("] EMERGENCY: Assertion failed in CheckPool(): pool 3 broken\r\n"),
              std::string::npos);

    const std::string long_text(400, 'z');
    // 255 characters: the 25 of "Assertion failed in F(): " and 230 of the text.
    const std::string cut = "Assertion failed in F\\(\\): " + long_text.substr(0, 230);
    // The pattern is anchored at both ends, so a 231st z would fail it.
    EXPECT_EXIT(OSAPanic("F", "%s", long_text.c_str()), ::testing::ExitedWithCode(1),
                "^PELORIX EMERGENCY: " + cut + "\n$");
    OSAClose();
}

} // namespace
