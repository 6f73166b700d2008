// Registry text: every value type through text and back, names without case,
// key trees, exports of the registry editor, and malformed input.
#include "plxregistry.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using plxreg::Tree;
using plxreg::Value;

// Checks the registry text format from both sides: trees built in memory must come back unchanged
// through to_text and merge_text, and hand-written text must give the expected tree or the
// expected problems. The round trip goes through one helper, which merges a tree's text into an
// empty tree and expects no problems. merge_text returns its problems with line numbers and
// carries on after a bad line, so the tests on bad input look at both the list and the tree. Data
// is compared as octets, terminators included, because a value's data need not fit its type.
const std::string key = "HKEY_LOCAL_MACHINE\\SYSTEM\\Test";

std::vector<uint8_t> octets(std::string_view s) {
    return {s.begin(), s.end()};
}

// Builds a value without the typed builders, so type and data need not agree. A plain literal ends
// at its first NUL, so data with zeros inside must come as a std::string with an explicit length.
Value raw(uint32_t type, std::string_view data) {
    return Value{"V", type, octets(data)};
}

// A parse problem fails the test, but the copy is still returned, so the caller's own checks run
// too and show what was lost.
Tree reread(const Tree& tree) {
    Tree copy;
    EXPECT_TRUE(copy.merge_text(tree.to_text()).empty()) << tree.to_text();
    return copy;
}

TEST(RegistryText, EveryValueTypeSurvivesTextAndBack) {
    // The factor 7 is odd, so the first 256 elements take each octet value once, wrapping at 256:
    // element 37 is 259 - 256 = 3.
    std::vector<uint8_t> long_binary(300);
    for (size_t i = 0; i < long_binary.size(); ++i)
        long_binary[i] = static_cast<uint8_t>(i * 7);
    const Value cases[] = {
        plxreg::dword_value("V", 0),
        plxreg::dword_value("V", 0xFFFFFFFF),
        plxreg::string_value("V", "plain text"),
        plxreg::string_value("V", "C:\\dir\\\"quoted\" ;[x]=@"),
        plxreg::string_value("V", "two\r\nlines"),
        plxreg::string_value("V", "caf\xC3\xA9 \xF0\x9F\x98\x80 latin1 \xE9 end"),
        plxreg::string_value("V", ""),
        raw(plxreg::type_string, ""),              // stored with zero length
        raw(plxreg::type_string, "no terminator"), // as another writer may leave it
        raw(plxreg::type_dword, "\x01\x02"),       // a DWORD of the wrong size
        raw(plxreg::type_expand_string, std::string("%PATH%\0", 7)),
        raw(11, std::string("\x01\0\0\0\0\0\0\x80", 8)),
        plxreg::multi_string_value("V", {"one", "two words", "\xC3\xBC\xFF \xF0\x9F\x98\x80",
                                         "\xC0\x80 \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82"}),
        plxreg::multi_string_value("V", {}),
        plxreg::binary_value("V", {}),
        plxreg::binary_value("V", long_binary),
        plxreg::dword_value("", 7), // the key's default value
        plxreg::dword_value("Name \"with\" \\ and = ]", 1),
    };
    // Many cases share the name V and would replace each other in one tree, so each gets its own.
    for (const Value& v : cases) {
        Tree tree;
        ASSERT_EQ(tree.set_value(key, v), 0);
        Tree copy = reread(tree);
        const Value* back = copy.value(key, v.name);
        ASSERT_NE(back, nullptr) << tree.to_text();
        EXPECT_EQ(back->name, v.name);
        EXPECT_EQ(back->type, v.type) << tree.to_text();
        EXPECT_EQ(back->data, v.data) << tree.to_text();
    }
}

TEST(RegistryText, NamesIgnoreCaseAndKeepTheirStoredCase) {
    Tree tree;
    ASSERT_EQ(tree.set_value("HKEY_LOCAL_MACHINE\\Soft\\Port", plxreg::dword_value("Dnet", 1)), 0);
    // The same key and value in another case: the data becomes 2, while key and value keep the
    // spelling of the first call.
    ASSERT_EQ(tree.set_value("hkey_local_machine\\SOFT\\port", plxreg::dword_value("DNET", 2)), 0);
    ASSERT_EQ(tree.add_key("HKEY_LOCAL_MACHINE\\soft\\Other"), 0);

    const plxreg::Key* k = tree.key("hKeY_lOcAl_MaChInE\\sOfT\\PoRt");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->path(), "HKEY_LOCAL_MACHINE\\Soft\\Port");
    ASSERT_EQ(k->values.size(), 1u);
    EXPECT_EQ(k->values[0].name, "Dnet");
    EXPECT_EQ(k->values[0].data, plxreg::dword_value("", 2).data);
    // Port was added before Other, so this order shows that the list is sorted and not in order of
    // creation.
    EXPECT_EQ(tree.subkeys("HKEY_LOCAL_MACHINE\\SOFT"),
              (std::vector<std::string>{"Other", "Port"}));
    EXPECT_EQ(reread(tree).key("HKEY_LOCAL_MACHINE\\soft\\other")->path(),
              "HKEY_LOCAL_MACHINE\\Soft\\Other");
}

TEST(RegistryText, KeyTreesAreErasedWholeAndAlone) {
    Tree tree;
    // R\AB and R\A B begin with the text R\A but are its siblings. A space sorts before the
    // backslash, so in plain octet order R\A B even lies between R\A and R\A\B; erasing by bare
    // prefix or as one run of neighbours would take it too.
    for (const char* path : {"R\\A", "R\\A\\B\\C", "R\\A\\D", "R\\AB", "R\\A B"})
        ASSERT_EQ(tree.set_value(path, plxreg::dword_value("X", 1)), 0);
    ASSERT_EQ(tree.erase_key("r\\a"), 0);
    EXPECT_EQ(tree.key("R\\A\\B"), nullptr);
    EXPECT_EQ(tree.key("R\\A\\D"), nullptr);
    EXPECT_EQ(tree.subkeys("R"), (std::vector<std::string>{"A B", "AB"}));
    EXPECT_EQ(tree.erase_key("R\\A"), ENOENT);
    // Erasing the last value leaves the key in place, so R\AB is the empty key that the copy below
    // must still have, next to R and R\A B.
    EXPECT_EQ(tree.erase_value("R\\AB", "x"), 0);
    EXPECT_EQ(tree.erase_value("R\\AB", "x"), ENOENT);
    EXPECT_EQ(tree.erase_value("R\\none", "x"), ENOENT);
    // An empty key survives the text; keys above it are implied.
    Tree copy = reread(tree);
    EXPECT_NE(copy.key("R\\AB"), nullptr);
    EXPECT_EQ(copy.keys().size(), 3u);
}

TEST(RegistryText, BadNamesAreRefused) {
    Tree tree;
    // An empty part anywhere in the path is refused, and so is a line break, which would split the
    // section line. A leading minus would be written as [-A], which reads back as a deletion.
    for (const char* path : {"", "\\A", "A\\", "A\\\\B", "A\nB", "-A"})
        EXPECT_EQ(tree.add_key(path), EINVAL) << path;
    EXPECT_EQ(tree.set_value("A", plxreg::dword_value("line\nbreak", 1)), EINVAL);
    // The refused set_value must not leave an empty key A behind either.
    EXPECT_TRUE(tree.keys().empty());
}

// Valid for ASCII alone: the character is the low octet and the high octet is zero, so A becomes
// 41 00. FF FE in front marks little-endian order.
std::string utf16le_with_bom(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(RegistryText, ReadsExportsOfTheRegistryEditor) {
    // As the registry editor writes them: UTF-16LE, CR LF, wrapped hex, a
    // default value, keys without values.
    std::string v5 = utf16le_with_bom("Windows Registry Editor Version 5.00\r\n\r\n"
                                      "[HKEY_LOCAL_MACHINE\\SYSTEM\\Pelorix]\r\n"
                                      "@=\"default\"\r\n"
                                      "\"List\"=hex(7):41,00,42,00,00,00,43,00,00,00,\\\r\n"
                                      "  00,00\r\n"
                                      "\"Count\"=dword:0000000A\r\n"
                                      "; a comment ending in \\\r\n"
                                      "\"Lone\"=hex(1):3d,d8,41,00,00,00\r\n"
                                      "[HKEY_LOCAL_MACHINE\\SYSTEM\\Pelorix\\Empty]\r\n\r\n");
    Tree tree;
    EXPECT_TRUE(tree.merge_text(v5).empty());
    // The hex data runs on over the line that ends in a backslash. Taken in pairs it is A, B, 0,
    // C, 0, 0: two strings, then the empty one that ends the list.
    EXPECT_EQ(plxreg::multi_strings(*tree.value("HKEY_LOCAL_MACHINE\\SYSTEM\\Pelorix", "list")),
              (std::vector<std::string>{"AB", "C"}));
    // The length 8 takes in the literal's NUL, since string data is stored with its terminator.
    EXPECT_EQ(tree.value("HKEY_LOCAL_MACHINE\\SYSTEM\\Pelorix", "")->data, octets({"default", 8}));
    EXPECT_EQ(tree.value("HKEY_LOCAL_MACHINE\\SYSTEM\\Pelorix", "COUNT")->data,
              plxreg::dword_value("", 10).data);
    EXPECT_NE(tree.key("HKEY_LOCAL_MACHINE\\SYSTEM\\Pelorix\\Empty"), nullptr);
    // A lone surrogate of UTF-16 becomes the replacement character.
    ASSERT_NE(tree.value("HKEY_LOCAL_MACHINE\\SYSTEM\\Pelorix", "Lone"), nullptr);
    // D83D is the first half of a surrogate pair, but 0041 follows, so it turns into EF BF BD and
    // the A is kept; with the NUL that makes five octets. Finding this value also shows that the
    // backslash ending the comment did not join this line to it. The literal is split because the
    // A would otherwise belong to the hex escape.
    EXPECT_EQ(tree.value("HKEY_LOCAL_MACHINE\\SYSTEM\\Pelorix", "Lone")->data,
              octets({"\xEF\xBF\xBD"
                      "A",
                      5}));

    // The older format writes the string types in hex as single octets.
    Tree old;
    // As UTF-16 the octets 41,42 would be one character; under this header they are A and B.
    EXPECT_TRUE(old.merge_text("REGEDIT4\n[K]\n\"L\"=hex(7):41,42,00,00\n").empty());
    EXPECT_EQ(plxreg::multi_strings(*old.value("K", "L")), (std::vector<std::string>{"AB"}));
}

TEST(RegistryText, DeletionLinesRemoveKeysAndValues) {
    Tree tree;
    ASSERT_TRUE(tree.merge_text("Windows Registry Editor Version 5.00\n[K\\A]\n\"X\"=dword:1\n"
                                "\"Y\"=dword:2\n[K\\B]\n")
                    .empty());
    // Merged into the same tree, so the deletions act on what the first text left. Here x removes
    // X, and Y stays because naming a section does not clear it.
    EXPECT_TRUE(tree.merge_text("Windows Registry Editor Version 5.00\n[-K\\B]\n[K\\A]\n\"x\"=-\n")
                    .empty());
    EXPECT_EQ(tree.key("K\\B"), nullptr);
    EXPECT_EQ(tree.value("K\\A", "X"), nullptr);
    EXPECT_NE(tree.value("K\\A", "Y"), nullptr);
}

TEST(RegistryText, MalformedLinesAreSkippedAndReported) {
    // Some of these are near misses: nine digits are one too many for a dword, and 61,00,62 ends
    // in half a UTF-16 unit.
    const char* bad_lines[] = {
        "\"A\"=dword:xyz",
        "\"A\"=dword:123456789",
        "\"A\"=dword:",
        "\"A\"=\"unterminated",
        "\"A\"=\"bad \\q escape\"",
        "\"A\"=\"text\" trailing",
        "\"A\"=hex:1,2,zz",
        "\"A\"=hex:01 02",
        "\"A\"=hex(7):61,00,62",
        "\"A\"=hex(",
        "\"A\"=hex(7:00",
        "\"A\"=hexagon",
        "\"A\"=qword:1",
        "\"A\"",
        "\"A",
        "\"A\x01\"=dword:1",
        "junk",
        "=dword:1",
    };
    for (const char* bad : bad_lines) {
        Tree tree;
        std::string text =
            std::string("Windows Registry Editor Version 5.00\n[K]\n\"Good1\"=dword:1\n") + bad +
            "\n\"Good2\"=dword:2\n";
        auto problems = tree.merge_text(text);
        ASSERT_EQ(problems.size(), 1u) << bad;
        EXPECT_EQ(problems[0].line, 4u) << bad;
        EXPECT_NE(tree.value("K", "Good1"), nullptr) << bad;
        EXPECT_EQ(tree.value("K", "A"), nullptr) << bad;
    }
    Tree tree;
    auto problems = tree.merge_text(
        "no header\n\"Orphan\"=dword:1\n[A\\\\B]\n\"V\"=dword:1\n[Unclosed\n\"W\"=dword:1\n");
    // Line 1 is both a missing header and a value outside a key; the values
    // after a bad section belong to no key.
    ASSERT_EQ(problems.size(), 7u);
    EXPECT_EQ(problems[2].line, 2u);
    EXPECT_TRUE(tree.keys().empty());
}

TEST(RegistryText, AnyDamageToAFileIsSurvived) {
    Tree full;
    full.set_value("HKEY_LOCAL_MACHINE\\A", plxreg::multi_string_value("M", {"x", "y\xFF"}));
    full.set_value("HKEY_LOCAL_MACHINE\\A\\B", plxreg::string_value("S", "t\"\\"));
    full.set_value("HKEY_LOCAL_MACHINE\\A\\B", plxreg::binary_value("B", std::vector<uint8_t>(90)));
    full.set_value("HKEY_LOCAL_MACHINE\\C", raw(plxreg::type_string, ""));
    const std::string text = full.to_text();
    // Cuts the text at each length from 0 to one short of the whole. The view has no NUL at its
    // end, so the parser must go by its length; the test asks no more than that the call returns.
    for (size_t len = 0; len < text.size(); ++len) {
        Tree t;
        t.merge_text(std::string_view(text).substr(0, len));
    }
    // The fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = text;
        for (int k = 0; k < 4; ++k)
            damaged[random() % damaged.size()] = static_cast<char>(random());
        Tree t;
        // Problems are expected here and dropped. The strict check is in reread, where the text
        // written from t must parse without any.
        t.merge_text(damaged);
        // Whatever was taken writes out as text that reads back the same.
        EXPECT_EQ(reread(t).to_text(), t.to_text());
    }
}

} // namespace
