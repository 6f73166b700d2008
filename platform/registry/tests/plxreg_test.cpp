// The plxreg command, run as a user runs it, on a store of its own.
#include "plx_testenv.h"
#include "plxregistry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What one run of the command left behind. A status of -1 means it did not exit normally, for
// instance because a signal ended it.
struct Result {
    int status = -1;
    long max_rss_kb = 0;
    std::string out;
    std::string err;
};

using plxtest::slurp;

// Each test gets a fixture of its own, and so a fresh env_. Several runs within one test share
// that environment, which lets one command see what an earlier one stored.
class Plxreg : public ::testing::Test {
protected:
    // Runs the command in a child process with its output sent to two files, waits for it, then
    // reads the files. They are truncated on each run, so a Result holds only that run's output.
    Result run(std::vector<std::string> args) {
        const std::string program = (plxtest::build_dir() / "bin" / "plxreg").string();
        args.insert(args.begin(), program);
        // The pointers lead into the strings of args, so args must not change from here on. execv
        // needs the closing null.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            int out = open(env_.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(env_.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            execv(program.c_str(), argv.data());
            // Reached only when execv fails. _exit ends the child without running the test
            // program's exit handlers a second time; no test expects 127, so a missing program
            // shows up as a failure.
            _exit(127);
        }
        Result r;
        int status = 0;
        struct rusage usage {};
        // wait4 reports the resource use of this one child, where getrusage would give figures
        // over all the children waited for.
        wait4(pid, &status, 0, &usage);
        r.max_rss_kb = usage.ru_maxrss;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(env_.file("out"));
        r.err = slurp(env_.file("err"));
        return r;
    }

    plxtest::StackEnv env_;
};

// The type and value arguments given to set, and the exact output get must then print.
struct TypeCase {
    std::vector<std::string> set; // TYPE VALUE...
    std::string got;
};

TEST_F(Plxreg, SetAndGetEveryValueType) {
    // Numbers come back in decimal whatever form they were given in, and -1 wraps to 4294967295.
    // An empty string still prints its line end, while an empty list prints nothing. Binary octets
    // may be split by commas or over several arguments.
    const TypeCase cases[] = {
        {{"dword", "42"}, "42\n"},
        {{"dword", "0x2a"}, "42\n"},
        {{"dword", "-1"}, "4294967295\n"},
        {{"dword", "4294967295"}, "4294967295\n"},
        {{"string", "C:\\dir \"x\""}, "C:\\dir \"x\"\n"},
        {{"string", ""}, "\n"},
        {{"multi", "one", "two words"}, "one\ntwo words\n"},
        {{"multi"}, ""},
        {{"binary", "01,02,ff"}, "01,02,ff\n"},
        {{"binary", "0a", "0B"}, "0a,0b\n"},
    };
    // The cases share one key and value name, so each set must also replace the type left by the
    // case before.
    for (const TypeCase& c : cases) {
        std::vector<std::string> args = {"set", "Nl\\Port_Table\\Entry1", "Value"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        Result set = run(args);
        ASSERT_EQ(set.status, 0) << set.err;
        // Other capitals than in the set, to show that lookup ignores case.
        Result get = run({"get", "NL\\port_table\\ENTRY1", "value"});
        EXPECT_EQ(get.status, 0) << get.err;
        EXPECT_EQ(get.out, c.got) << c.set[0];
    }
    std::shared_ptr<const plxreg::Tree> tree;
    // Reads the store through the library to show where the command put the short key: below
    // parameters_key.
    plxreg::Store store(env_.registry());
    ASSERT_EQ(store.snapshot(tree), 0);
    EXPECT_NE(
        tree->value(std::string(plxreg::parameters_key) + "\\Nl\\Port_Table\\Entry1", "Value"),
        nullptr);
}

TEST_F(Plxreg, ExportAndImportCarryEveryValueType) {
    // A path that starts at HKEY_LOCAL_MACHINE is taken as it stands, not placed below the
    // parameters key.
    const std::string full = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Other";
    const std::vector<std::vector<std::string>> sets = {
        {"set", "Osa", "LogFile", "string", "/var/log/pelorix.log"},
        {"set", "Nl", "Count", "dword", "7"},
        {"set", "Nl", "Names", "multi", "a", "b c"},
        {"set", "Nl\\Blob", "Data", "binary", "00 11 22"},
        {"set", full, "Elsewhere", "string", "yes"},
    };
    for (const auto& s : sets)
        ASSERT_EQ(run(s).status, 0);
    ASSERT_EQ(run({"export", env_.file("saved.reg")}).status, 0);
    // Without a file name the export goes to standard output, and must be the same text.
    Result to_stdout = run({"export"});
    EXPECT_EQ(to_stdout.out, slurp(env_.file("saved.reg")));

    // Deleting a whole key, with its subkey Blob, and a single value gives the import both kinds
    // of loss to restore.
    ASSERT_EQ(run({"delete", "Nl"}).status, 0);
    ASSERT_EQ(run({"delete", "Osa", "logfile"}).status, 0);
    EXPECT_EQ(run({"get", "Nl", "Count"}).status, 1);
    ASSERT_EQ(run({"import", env_.file("saved.reg")}).status, 0);
    // Comparing the complete exports also covers Blob, the log file value and the spelling of
    // names, which the single lookups below do not.
    EXPECT_EQ(run({"export"}).out, to_stdout.out);
    EXPECT_EQ(run({"get", "Nl", "Names"}).out, "a\nb c\n");
    EXPECT_EQ(run({"get", full, "elsewhere"}).out, "yes\n");
}

TEST_F(Plxreg, ListShowsSubkeysAndValues) {
    // Setting a value three levels down creates Port_Table on the way, which the listing of Nl
    // must then show.
    ASSERT_EQ(run({"set", "Nl\\Port_Table\\Entry1", "Dnet", "dword", "5"}).status, 0);
    ASSERT_EQ(run({"set", "Nl", "Name", "string", "x"}).status, 0);
    // Subkeys come first, marked by a trailing backslash, then values in registry text form.
    // Entry1 is missing because only direct subkeys are listed.
    EXPECT_EQ(run({"list", "Nl"}).out, "Port_Table\\\n\"Name\"=\"x\"\n");
    EXPECT_EQ(run({"list"}).out, "Nl\\\n");
    EXPECT_EQ(run({"list", "None"}).status, 1);
}

TEST_F(Plxreg, ErrorsEndWithAMessageAndANonZeroStatus) {
    // The first value is good and the second is not, so the check after the loop can tell a
    // refused import from a partial one.
    std::ofstream(env_.file("bad.reg")) << "Windows Registry Editor Version 5.00\n[K]\n"
                                           "\"A\"=dword:1\n\"B\"=dword:nope\n";
    // Status 2 stands for a command line of the wrong shape, 1 for a well-formed request that
    // could not be carried out. 4294967296 is one more than 32 bits hold.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"get", "Nl"}, 2},
        {{"list", "a", "b"}, 2},
        {{"get", "Nl", "Missing"}, 1},
        {{"set", "Nl", "V", "dword", "4294967296"}, 1},
        {{"set", "Nl", "V", "dword", "12abc"}, 1},
        {{"set", "Nl", "V", "string", "a", "b"}, 1},
        {{"set", "Nl", "V", "multi", "a", ""}, 1},
        {{"set", "Nl", "V", "binary", "0g"}, 1},
        {{"set", "Nl", "V", "qword", "1"}, 1},
        {{"set", "Nl\nX", "V", "dword", "1"}, 1},
        {{"delete", "Nl", "Missing"}, 1},
        {{"delete", "Missing"}, 1},
        {{"import", env_.file("none.reg")}, 1},
        {{"import", env_.file("bad.reg")}, 1},
    };
    // The cases run in order on one store, so the deletions of missing names also depend on the
    // refused sets having stored nothing.
    for (const auto& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_FALSE(r.err.empty());
    }
    // The refused import took nothing, not even its good lines.
    EXPECT_EQ(run({"get", "HKEY_LOCAL_MACHINE\\K", "A"}).status, 1);
    EXPECT_EQ(run({"--help"}).status, 0);
}

// The shipped store is written by hand: a change keeps its comments and
// layout, and touches only the line of the value it sets.
TEST_F(Plxreg, SetKeepsTheCommentsOfTheShippedStore) {
    const std::string shipped = slurp(PLX_SOURCE_DIR "/config/pelorix.reg");
    const std::string line = "\"Max_Processes\"=dword:0000000a\n";
    // Guards the replace below: if the shipped file no longer had this line, find would give npos
    // and replace would throw.
    ASSERT_NE(shipped.find(line), std::string::npos);
    std::ofstream(env_.registry(), std::ios::binary) << shipped;
    Result set = run({"set", "Tsml", "Max_Processes", "dword", "20"});
    ASSERT_EQ(set.status, 0) << set.err;
    std::string expected = shipped;
    // 20 is 14 in hex, so only the last two digits differ from the shipped line.
    expected.replace(expected.find(line), line.size(), "\"Max_Processes\"=dword:00000014\n");
    EXPECT_EQ(slurp(env_.registry()), expected);
}

// A store in UTF-16 (as the registry editor exports) with a lone surrogate
// in one value and an odd last octet: a change of another value rewrites only
// that value's line, every other octet stays as it was.
TEST_F(Plxreg, SetLeavesTheOtherOctetsOfAUtf16StoreAlone) {
    // Fits ASCII only: each character is followed by a zero octet, its high half in little-endian
    // order.
    auto utf16 = [](const std::string& ascii) {
        std::string out;
        for (char c : ascii)
            out += std::string{c, '\0'};
        return out;
    };
    // FF FE is the byte-order mark of UTF-16LE. The text stops inside the string value, so that
    // the lone surrogate lands between "a" and "b".
    const std::string head = "\xFF\xFE" + utf16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_"
                                                "LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Service"
                                                "s\\Pelorix\\Parameters\\Sample]\r\n\"Name\"=\"a");
    // The length is given because a plain literal would end at its leading zero octet. The unit is
    // D800, a high surrogate, and the "b" after it cannot complete a pair.
    const std::string lone_surrogate("\x00\xD8", 2);
    const std::string rest = utf16("b\"\r\n");
    const std::string before = utf16("\"Count\"=dword:00000001\r\n");
    const std::string odd_octet = "\x41";
    std::ofstream(env_.registry(), std::ios::binary)
        << head << lone_surrogate << rest << before << odd_octet;
    Result set = run({"set", "Sample", "Count", "dword", "2"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(slurp(env_.registry()),
              head + lone_surrogate + rest + utf16("\"Count\"=dword:00000002\r\n") + odd_octet);
}

// A 20,000-level key in 40 KB of text is refused with its line number, and
// reading the store costs memory in proportion to the file.
TEST_F(Plxreg, AVeryDeepKeyIsRefusedAndCostsLittle) {
    // 20,000 names of one letter with 19,999 backslashes make 39,999 octets.
    std::string deep = "K";
    for (int i = 1; i < 20000; ++i)
        deep += "\\K";
    plxtest::write_store(env_.registry(), "",
                         std::string("[") + plxtest::kParametersKey + "]\n\"A\"=dword:1\n[" +
                             plxtest::kParametersKey + "\\" + deep + "]\n\"B\"=dword:2\n");
    Result list = run({"list"});
    // The refused key is only a warning on standard error; the rest of the store is still listed.
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "\"A\"=dword:00000001\n");
    EXPECT_NE(list.err.find(":5: key deeper than 512 levels (line ignored)"), std::string::npos)
        << list.err;
    // The limit is 50 MB. Keeping the full path at every level would take about 400 MB: 20,000
    // paths averaging 20 KB.
    EXPECT_LT(list.max_rss_kb, 50 * 1024);
}

} // namespace
