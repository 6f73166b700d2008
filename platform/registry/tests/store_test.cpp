// The store file: what readers see, what a change leaves behind, and writers
// in several processes at once.
#include "plx_testenv.h"
#include "plxregistry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using plxreg::Store;
using plxreg::Tree;

// Runs Store against real files in a temporary directory and checks both the codes it returns and
// what is left on disk. One helper takes a snapshot and records a test failure when that does not
// return 0; the other changes a single DWORD through update. Several tests open a second Store on
// the same path, or fork child processes, to show that writers meet through the file and not
// through shared memory. Snapshots are shared pointers to const trees, so a value looked up in one
// stays usable while the pointer lives.
std::shared_ptr<const Tree> read(Store& store) {
    std::shared_ptr<const Tree> tree;
    EXPECT_EQ(store.snapshot(tree), 0);
    return tree;
}

// update hands the callback's result back, so a refusal by set_value and a failure to write the
// file both reach the caller as a nonzero code.
int set_dword(Store& store, const std::string& key, const std::string& name, uint32_t n) {
    return store.update([&](Tree& t) { return t.set_value(key, plxreg::dword_value(name, n)); });
}

TEST(RegistryStore, AMissingFileIsAnEmptyStoreUntilTheFirstChange) {
    plxtest::TempDir dir;
    Store store(dir.file("new.reg"));
    EXPECT_TRUE(read(store)->keys().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.reg")));

    ASSERT_EQ(set_dword(store, "K", "V", 5), 0);
    Store other(dir.file("new.reg"));
    EXPECT_NE(read(other)->value("K", "V"), nullptr);
    struct stat st;
    ASSERT_EQ(stat(dir.file("new.reg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // it holds passwords: not for every user
}

TEST(RegistryStore, ReadersSeeChangesOfOtherWritersAndKeepTheModeOfTheFile) {
    plxtest::TempDir dir;
    Store a(dir.file("s.reg"));
    Store b(dir.file("s.reg"));
    ASSERT_EQ(set_dword(a, "K", "V", 1), 0);
    // The temporary snapshot lives to the end of the full expression, long enough for the pointer
    // into it. dword_value just encodes the number here; its empty name plays no part in the
    // comparison.
    ASSERT_EQ(read(b)->value("K", "V")->data, plxreg::dword_value("", 1).data);
    chmod(dir.file("s.reg").c_str(), 0640);

    ASSERT_EQ(set_dword(b, "K", "V", 2), 0);
    EXPECT_EQ(read(a)->value("K", "V")->data, plxreg::dword_value("", 2).data);
    struct stat st;
    ASSERT_EQ(stat(dir.file("s.reg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(RegistryStore, AChangeThatFailsWritesNothing) {
    plxtest::TempDir dir;
    Store store(dir.file("s.reg"));
    ASSERT_EQ(set_dword(store, "K", "V", 1), 0);
    auto before = std::filesystem::last_write_time(dir.file("s.reg"));
    // The callback edits the tree before it fails, so the edit has to be thrown away: neither the
    // file's time nor the next snapshot may show the 9.
    EXPECT_EQ(store.update([](Tree& t) {
        t.set_value("K", plxreg::dword_value("V", 9));
        return ENOENT;
    }),
              ENOENT);
    EXPECT_EQ(std::filesystem::last_write_time(dir.file("s.reg")), before);
    EXPECT_EQ(read(store)->value("K", "V")->data, plxreg::dword_value("", 1).data);
}

TEST(RegistryStore, AStoreThatCannotBeReadIsAnError) {
    plxtest::TempDir dir;
    Store store(dir.path().string()); // a directory
    std::shared_ptr<const Tree> tree;
    EXPECT_EQ(store.snapshot(tree), EISDIR);
    EXPECT_NE(set_dword(store, "K", "V", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path().string() + ".lock"));

    Store nowhere(dir.file("missing/s.reg"));
    EXPECT_EQ(set_dword(nowhere, "K", "V", 1), ENOENT);
}

TEST(RegistryStore, BadLinesOfTheFileAreReportedAndTheRestRead) {
    plxtest::TempDir dir;
    std::ofstream(dir.file("s.reg")) << "Windows Registry Editor Version 5.00\n[K]\n\"A\"=dword:1\n"
                                        "\"B\"=dword:zz\n";
    Store store(dir.file("s.reg"));
    std::shared_ptr<const Tree> tree;
    std::vector<plxreg::Problem> problems;
    ASSERT_EQ(store.snapshot(tree, &problems), 0);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 4u);
    EXPECT_NE(tree->value("K", "A"), nullptr);
}

// Each child process writes its own values, one change at a time, while the
// parent keeps reading: no value may be lost and no reader may see a torn file.
TEST(RegistryStore, WritersInSeveralProcessesLoseNothing) {
    plxtest::TempDir dir;
    const std::string file = dir.file("s.reg");
    constexpr int writers = 3;
    constexpr int values = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Opened after the fork, so no child shares a Store object with the parent or its
            // siblings.
            Store store(file);
            int rc = 0;
            for (int i = 0; i < values && rc == 0; ++i)
                rc = set_dword(store, "K\\W" + std::to_string(w), "V" + std::to_string(i), i);
            // _exit skips the destructors and exit handlers copied from the parent; rc becomes the
            // status the parent checks below.
            _exit(rc);
        }
        children.push_back(pid);
    }
    Store reader(file);
    size_t seen = 0;
    auto all_done = [&] {
        std::shared_ptr<const Tree> tree;
        std::vector<plxreg::Problem> problems;
        EXPECT_EQ(reader.snapshot(tree, &problems), 0);
        EXPECT_TRUE(problems.empty());
        size_t count = 0;
        for (const plxreg::Key* k : tree->keys())
            count += k->values.size();
        // Writers only add values, so a count lower than the last one would mean that one writer
        // had overwritten another's change. The goal is 3 * 40 = 120.
        EXPECT_GE(count, seen);
        seen = count;
        return count == writers * values;
    };
    EXPECT_TRUE(plxtest::wait_until(all_done, std::chrono::seconds(20)));
    // The last value can be visible before its writer has exited, so waitpid may still block for a
    // moment.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

} // namespace
