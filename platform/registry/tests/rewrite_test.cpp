// A change of the store rewrites only the lines it changes: what was written
// by hand, and what the reader could not take, comes back octet for octet.
#include "plx_testenv.h"
#include "plxregistry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace {

using plxreg::Store;
using plxreg::Tree;

// Comments, blank lines, CR-less layout, a continued value, a line the reader
// refuses, a value type it does not know, and string values in hex that are not
// valid UTF-16 (a lone high surrogate, a lone low one).
const std::string kHandWritten = "Windows Registry Editor Version 5.00\n"
                                 "; kept: a comment before the first key\n"
                                 "\n"
                                 "[K]\n"
                                 "; the port's number\n"
                                 "\"A\"=dword:00000001\n"
                                 "\"Typo\"=dword:0000002g\n"
                                 "\"Bin\"=hex:01,02,\\\n"
                                 "    03,04\n"
                                 "\"Odd\"=hex(b):01,00,00,00,00,00,00,00\n"
                                 "\"Sz\"=hex(1):00,d8,41,00,00,00\n"
                                 "\"Exp\"=hex(2):00,dc,00,00\n"
                                 "\"Multi\"=hex(7):41,00,00,d8,00,00,00,00\n"
                                 "\n"
                                 "[K\\Sub]   \n"
                                 "\"B\"=\"text\"\n"
                                 "junk that is no line at all\n";

std::string read_file(const std::string& name) {
    return plxtest::slurp(name);
}

class Rewrite : public ::testing::Test {
protected:
    void write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }

    int change(const std::function<int(Tree&)>& f) { return store_.update(f); }

    plxtest::TempDir dir_;
    std::string file_ = dir_.file("s.reg");
    Store store_{file_};
};

struct EditCase {
    const char* what;
    std::function<int(Tree&)> change;
    std::string before; // a piece of kHandWritten
    std::string after;  // what takes its place
};

TEST_F(Rewrite, AChangeTouchesOnlyItsOwnLines) {
    const EditCase cases[] = {
        {"a changed value", [](Tree& t) { return t.set_value("K", plxreg::dword_value("a", 7)); },
         "\"A\"=dword:00000001\n", "\"A\"=dword:00000007\n"},
        {"a deleted value", [](Tree& t) { return t.erase_value("K\\Sub", "B"); },
         "\"B\"=\"text\"\n", ""},
        {"a new value joins its key's section",
         [](Tree& t) { return t.set_value("k\\sub", plxreg::dword_value("C", 3)); },
         "\"B\"=\"text\"\n", "\"B\"=\"text\"\n\"C\"=dword:00000003\n"},
        {"a deleted key goes with its values, not with the lines around them",
         [](Tree& t) { return t.erase_key("K\\Sub"); }, "[K\\Sub]   \n\"B\"=\"text\"\n", ""},
    };
    for (const EditCase& c : cases) {
        write(kHandWritten);
        ASSERT_EQ(change(c.change), 0) << c.what;
        std::string expected = kHandWritten;
        expected.replace(expected.find(c.before), c.before.size(), c.after);
        EXPECT_EQ(read_file(file_), expected) << c.what;
    }
}

TEST_F(Rewrite, ANewKeyIsAddedAtTheEnd) {
    write(kHandWritten);
    ASSERT_EQ(change([](Tree& t) { return t.set_value("N", plxreg::dword_value("V", 1)); }), 0);
    EXPECT_EQ(read_file(file_), kHandWritten + "\n[N]\n\"V\"=dword:00000001\n");
    ASSERT_EQ(change([](Tree& t) { return t.add_key("Empty"); }), 0);
    EXPECT_EQ(read_file(file_), kHandWritten + "\n[N]\n\"V\"=dword:00000001\n\n[Empty]\n");
}

// The file's line ends, byte-order mark and dialect stay; a new string list in
// a REGEDIT4 file is written in that file's single-octet form.
TEST_F(Rewrite, TheFileKeepsItsEncodingAndLineEnds) {
    write("\xEF\xBB\xBFREGEDIT4\r\n\r\n[K]\r\n\"A\"=dword:00000001\r\n");
    ASSERT_EQ(
        change([](Tree& t) { return t.set_value("K", plxreg::multi_string_value("L", {"ab"})); }),
        0);
    EXPECT_EQ(read_file(file_), "\xEF\xBB\xBFREGEDIT4\r\n\r\n[K]\r\n\"A\"=dword:00000001\r\n"
                                "\"L\"=hex(7):61,62,00,00\r\n");
    std::shared_ptr<const Tree> tree;
    ASSERT_EQ(store_.snapshot(tree), 0);
    EXPECT_EQ(plxreg::multi_strings(*tree->value("K", "L")), std::vector<std::string>{"ab"});

    const std::string utf16("\xFF\xFE[\0K\0]\0\n\0", 10);
    write(utf16);
    ASSERT_EQ(change([](Tree& t) { return t.set_value("K", plxreg::dword_value("A", 1)); }), 0);
    std::string text = read_file(file_);
    ASSERT_GT(text.size(), utf16.size());
    EXPECT_EQ(text.substr(0, utf16.size()), utf16);
    ASSERT_EQ(store_.snapshot(tree), 0);
    EXPECT_NE(tree->value("K", "A"), nullptr);
}

// A file cut where a value was to go on is not taken as the shorter value; the
// line is reported and stays for the administrator to mend.
TEST_F(Rewrite, AValueCutShortIsReportedAndKept) {
    const std::string cut = "Windows Registry Editor Version 5.00\n[K]\n\"Bin\"=hex:01,02,\\\n";
    write(cut);
    std::shared_ptr<const Tree> tree;
    std::vector<plxreg::Problem> problems;
    ASSERT_EQ(store_.snapshot(tree, &problems), 0);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 3u);
    EXPECT_EQ(problems[0].reason, "value cut short at the end of the file");
    EXPECT_EQ(tree->value("K", "Bin"), nullptr);
    ASSERT_EQ(change([](Tree& t) { return t.set_value("K", plxreg::dword_value("A", 1)); }), 0);
    // The new value goes before the cut line, which would otherwise swallow it.
    EXPECT_EQ(read_file(file_), "Windows Registry Editor Version 5.00\n[K]\n\"A\"=dword:00000001\n"
                                "\"Bin\"=hex:01,02,\\\n");
}

// Values set before a deletion in the same file are dead; a change must not
// bring them back, nor put a new value where a deletion would undo it.
TEST_F(Rewrite, DeletionLinesInTheFileAreRespected) {
    const std::string text = "Windows Registry Editor Version 5.00\n[K]\n\"A\"=dword:1\n"
                             "[-K]\n[K\\C]\n\"X\"=dword:2\n";
    write(text);
    ASSERT_EQ(change([](Tree& t) { return t.set_value("K", plxreg::dword_value("B", 3)); }), 0);
    std::shared_ptr<const Tree> tree;
    ASSERT_EQ(store_.snapshot(tree), 0);
    EXPECT_EQ(tree->value("K", "A"), nullptr);
    EXPECT_NE(tree->value("K", "B"), nullptr);
    EXPECT_EQ(read_file(file_), text + "\n[K]\n\"B\"=dword:00000003\n");

    write(text);
    ASSERT_EQ(change([](Tree& t) { return t.erase_key("K\\C"); }), 0);
    ASSERT_EQ(store_.snapshot(tree), 0);
    EXPECT_NE(tree->key("K"), nullptr);
    EXPECT_EQ(tree->key("K\\C"), nullptr);
}

// Keys nested deeper than any configuration needs are refused line by line,
// and the memory a deep key takes does not grow with the square of its depth.
TEST(RegistryDepth, KeysDeeperThan512LevelsAreRefused) {
    auto path = [](size_t depth) {
        std::string p = "K";
        for (size_t i = 1; i < depth; ++i)
            p += "\\K";
        return p;
    };
    Tree tree;
    auto problems = tree.merge_text("Windows Registry Editor Version 5.00\n[" + path(512) +
                                    "]\n\"A\"=dword:1\n[" + path(513) + "]\n\"B\"=dword:1\n");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].line, 4u);
    EXPECT_EQ(problems[0].reason, "key deeper than 512 levels");
    EXPECT_EQ(problems[1].reason, "value outside a key");
    EXPECT_NE(tree.value(path(512), "A"), nullptr);
    EXPECT_EQ(tree.add_key(path(513)), EINVAL);
    EXPECT_EQ(tree.set_value(path(600), plxreg::dword_value("B", 1)), EINVAL);
}

} // namespace
